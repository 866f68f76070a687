#pragma once

#include "client/page.h"

#include <QPointer>

namespace dovrek {

class Tbakiyesiparisler;

// The tab "Bakiyeler": the balances window of the current account embedded in the sheet, built
// afresh and loaded each time the tab is shown and freed when another tab is chosen.
class BalancesPage final : public TabPage {
    Q_OBJECT

public:
    explicit BalancesPage(PageContext context);
    ~BalancesPage() override;

    void shown() override { sTabbakiyelerShow(); }
    void hidden() override { sTabbakiyelerHide(); }
    void customerChanged() override;

    void sTabbakiyelerShow();
    void sTabbakiyelerHide();

    // The embedded window while the tab is shown; null otherwise.
    QPointer<Tbakiyesiparisler> benimbakiyesiparisler;
};

} // namespace dovrek
