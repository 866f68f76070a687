#pragma once

#include "client/page.h"
#include "client/tabload.h"
#include "data/dataset.h"

class QMenu;

namespace dovrek {

class GridView;

// The tab "Cari Ekstre": the statement of the current account in `EKSTRE` (grid cxGrid5), loaded
// as a tab job each time the tab is shown, with the running balance written into BAKIYE and D in
// the server's order (sorting by header is off). "Hareket İncele" or a double click opens the
// document behind a movement: an invoice in Tayrinti_fatura, a collection in Tayrinti_tahsilat.
class StatementPage final : public TabPage {
    Q_OBJECT

public:
    explicit StatementPage(PageContext context);
    ~StatementPage() override;

    Dataset EKSTRE;

    void shown() override { sccariekstreShow(); }
    void customerChanged() override { m_loader.discard(&EKSTRE); }

    void sccariekstreShow();
    void H1Click();
    void cxGridDBTableView4DblClick() { H1Click(); }
    // The invoice window for movement i; c (the row's account) is not used: the invoice is asked
    // for the current account.
    void FaturaAyrintiGoster(int i, int c);
    void TahsilatAyrintiGoster(int i, int c);

    GridView *grid() const { return m_grid; }

signals:
    // A load has ended (also a failed one) and the grid shows its result.
    void loaded();

private:
    GridView *m_grid;
    QMenu *m_menu;
    TabLoader m_loader;
};

} // namespace dovrek
