#pragma once

#include "client/page.h"

#include <QString>

namespace dovrek {

// The address of the distributor's card-payment page for an account: the site's address, then
// "//morkelkart.html" and the query keys carino, sube, firmasi and bakiye, each value
// percent-encoded whole, so an account named "ŞEN & OĞULLARI #2" reaches the page as it is.
QString cardPageAddress(const QString &site, int carino, const QString &firmasi, const QString &bakiye);

// The tab "Sanal Pos": each time it is shown, the account's balance from the server
// (CariDurumVer), then the card-payment page in the embedded browser `sitem`; where this build
// has no embedded browser, in the system's browser; where there is none either, a warning. The
// embedded browser carries the session to the application server's own pages only, so the page
// shows the server's balance for the signed-in account, whatever the address says.
class SanalPosPage final : public TabPage {
    Q_OBJECT

public:
    SanalPosPage(PageContext context, QString site);
    ~SanalPosPage() override;

    void shown() override { ssShow(); }

    void ssShow();
    QString CariBakiyeNerdir(); // empty on any failure

    QString lastAddress() const { return m_lastAddress; } // what was opened last (tests)
    QWidget *browser() const;                              // sitem; nullptr until first shown, or without the module

private:
    void ensureBrowser();
    struct Browser;
    QString m_site;
    QString m_lastAddress;
    Browser *m_browser = nullptr;
};

} // namespace dovrek
