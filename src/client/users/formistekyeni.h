#pragma once

#include <QDialog>
#include <QUrl>

class QPushButton;

namespace dovrek {

// The access request page's address: the site (ending in "/"), "formmailgonder.aspx" and its
// query, every value percent-encoded ("carino=0&kullanici=%20&id=…").
QString requestPageAddress(const QString &site, const QString &id);

// The access request window: the distributor's request page in the embedded browser `sitem`
// (a private profile in memory), or, without one, a link that opens it in the system browser.
class Tformistekyeni final : public QDialog {
    Q_OBJECT

public:
    explicit Tformistekyeni(QWidget *parent = nullptr);
    ~Tformistekyeni() override;

    void Navigate(const QUrl &address);
    QUrl address() const { return m_address; }

    QWidget *sitem = nullptr; // the browser, or the link
    QPushButton *Button1 = nullptr;

private:
    QUrl m_address;
    QObject *m_profile = nullptr;
};

} // namespace dovrek
