#pragma once

#include "client/page.h"
#include "client/tabload.h"
#include "data/dataset.h"
#include "widgets/grid/gridview.h"

#include <functional>

namespace dovrek {

class TServerMethods1Client;

// A list of parts the tab fetches whole each time it is shown, priced for the current account:
// the grid, its background load on a clone of the connection, the caption "<rows>=<title>", the
// width rule that follows the screen and the opening of a row through the context's door.
class ProductListPage : public TabPage {
    Q_OBJECT

public:
    ~ProductListPage() override;

    GridView *grid() const { return m_grid; }
    bool loading() const { return m_loader.loading(&m_rows); }

signals:
    // The completion step of a load has run.
    void loadFinished(bool hata);

protected:
    // Answers the list for the sign-in record's copy, on the worker's proxy.
    using Fetch = std::function<const TableData *(TServerMethods1Client &, const TSonucBilgisi &)>;

    ProductListPage(PageContext context, GridOptions options, std::vector<GridColumn> columns, QString title,
        Fetch fetch, DialogFill fill, UserGrid userGrid);

    void load();        // a running load of this list makes it do nothing
    void openFocused(); // the focused row through StokAc
    void widthRule(int ekranGenisligi);
    void widthRule() { widthRule(screenWidthOf(sheet())); }
    void signedIn() override;
    void customerChanged() override;

    Dataset m_rows;

private:
    GridView *m_grid;
    QString m_title;
    Fetch m_fetch;
    DialogFill m_fill;
    UserGrid m_userGrid;
    TabLoader m_loader;
};

// "Yeni Stoklar": the distributor's new parts in `YENILER`, grid `cxGrid6`.
class NewProductsPage final : public ProductListPage {
    Q_OBJECT

public:
    explicit NewProductsPage(PageContext context);

    Dataset &YENILER = m_rows;

    void shown() override { syenilerShow(); }
    void syenilerShow() { load(); }
    void cxGridDBTableView5DblClick() { openFocused(); }
    void cxGrid6Resize() { YeniGridDuzenle(); }
    void YeniGridDuzenle() { widthRule(); }
    void YeniGridDuzenle(int ekranGenisligi) { widthRule(ekranGenisligi); }
};

// "Kampanyalı Stoklar": the parts of the running campaigns in `kampstok`, grid `cxkampanyali`.
// Customers without campaigns never see the tab, and it never asks the server for them.
class CampaignPage final : public ProductListPage {
    Q_OBJECT

public:
    explicit CampaignPage(PageContext context);

    Dataset &kampstok = m_rows;

    void shown() override { skampanyaliShow(); }
    void skampanyaliShow();
    void cxGridDBTableViewkampanyaliDblClick() { openFocused(); }
    void cxkampanyaliResize();
    void KampanyaliGridDuzenle() { widthRule(); }
    void KampanyaliGridDuzenle(int ekranGenisligi) { widthRule(ekranGenisligi); }
};

} // namespace dovrek
