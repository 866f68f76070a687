/*
 * Shows a server-fetched product list in a tab. The base page owns the grid and its dataset,
 * starts a TabLoader job that fills m_rows through the Fetch function on a proxy, and after a good
 * load sets the caption to the row count and title. Two subclasses supply the new-products and
 * campaign grids, their fetch calls and record fill functions. The campaign page skips loading for
 * customers without campaigns.
 */
#include "client/stock/productlistpage.h"

#include "client/product/stokayarinti.h"
#include "client/stock/productlistgrids.h"
#include "rpc/proxy.h"
#include "widgets/grid/gridvisibilitystore.h"
#include "wire/records.h"

#include <QVBoxLayout>

namespace dovrek {

ProductListPage::ProductListPage(PageContext context, GridOptions options, std::vector<GridColumn> columns,
    QString title, Fetch fetch, DialogFill fill, UserGrid userGrid)
    : TabPage(std::move(context))
    , m_grid(new GridView(std::move(options), std::move(columns), sheet()))
    , m_title(std::move(title))
    , m_fetch(std::move(fetch))
    , m_fill(std::move(fill))
    , m_userGrid(userGrid)
    , m_loader(m_ctx.bagc, this)
{
    auto *column = new QVBoxLayout(sheet());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_grid);
    m_grid->setDataset(&m_rows);
    m_grid->setVisibilityStore(std::make_shared<GridVisibilityStore>(GridVisibilityStore::defaultFileName()));
    connect(m_grid, &GridView::recordDoubleClicked, this, &ProductListPage::openFocused);
}

ProductListPage::~ProductListPage()
{
    // It is deleted here, before m_rows is destroyed as a member, and not later with its parent
    // sheet.
    delete m_grid; // it reads m_rows
}

void ProductListPage::load()
{
    if (loading())
        return;
    // The worker's own copy: a salesperson may switch customer while the list loads.
    auto bilgi = std::make_shared<const TSonucBilgisi>(m_ctx.sbilgi);
    GridView *grid = m_grid;
    TabLoad load;
    load.dataset = &m_rows;
    load.grid = grid;
    load.indicator = showBusy(m_ctx.indicator);
    load.detachView = [grid] { grid->detach(); };
    load.attachView = [grid] { grid->attach(); };
    // fetch and the record copy are captured by value, so the worker reads neither m_fetch nor
    // m_ctx.sbilgi.
    load.fill = [fetch = m_fetch, bilgi](TServerMethods1Client &proxy, Dataset &rows) { rows.load(*fetch(proxy, *bilgi)); };
    // For example, 120 rows for "Yeni Stoklar" give the caption "120=Yeni Stoklar"; after an error
    // the caption stays as it was.
    load.finished = [this](bool hata) {
        if (!hata)
            m_ctx.setCaption(QString::number(m_rows.recordCount()) + QLatin1Char('=') + m_title);
        emit loadFinished(hata);
    };
    m_loader.start(std::move(load));
}

void ProductListPage::customerChanged()
{
    // Drops the previous customer's rows and resets the caption to the bare title; the tab's next
    // shown() loads the list again.
    m_loader.discard(&m_rows);
    m_ctx.setCaption(m_title);
}

void ProductListPage::openFocused()
{
    const int row = m_grid->focusedRecord();
    // The double-click is ignored when no row is focused, when a load is running or when the
    // dataset is not active, so a half-filled list is never opened.
    if (row < 0 || loading() || !m_rows.active())
        return;
    // STOK_STOKNO identifies the part; the dataset and the page's fill function go along to
    // StokAc.
    m_ctx.StokAc(int(GridRow(&m_rows, row).asInteger(QStringLiteral("STOK_STOKNO"))), m_rows, m_fill);
}

void ProductListPage::widthRule(int ekranGenisligi) { fitToScreen(*m_grid, ekranGenisligi); }

void ProductListPage::signedIn()
{
    // The context's column rules are applied first, and then the widths are fitted to the screen.
    applyColumnRules(m_ctx.kolonKurallari, m_userGrid, *m_grid);
    widthRule();
}

NewProductsPage::NewProductsPage(PageContext context)
    : ProductListPage(std::move(context), newProductsGridOptions(), newProductsColumns(), QStringLiteral("Yeni Stoklar"),
          [](TServerMethods1Client &proxy, const TSonucBilgisi &bilgi) { return proxy.YenilerVer2(bilgi.CARINO()); },
          fillFromNewProductRecord, UserGrid::NewProducts)
{
    setObjectName(QStringLiteral("newProductsPage"));
    connect(grid(), &GridView::resized, this, &NewProductsPage::cxGrid6Resize);
}

CampaignPage::CampaignPage(PageContext context)
    : ProductListPage(std::move(context), campaignGridOptions(), campaignColumns(), QStringLiteral("Kampanyalı"),
          [](TServerMethods1Client &proxy, const TSonucBilgisi &bilgi) {
              return proxy.KampanyaliVer2(bilgi.CARINO(), bilgi.MusteriTipi());
          },
          fillFromCampaignRecord, UserGrid::Campaign)
{
    setObjectName(QStringLiteral("campaignPage"));
    connect(grid(), &GridView::resized, this, &CampaignPage::cxkampanyaliResize);
}

void CampaignPage::skampanyaliShow()
{
    // The check uses the sign-in record as it is when the tab is shown.
    if (m_ctx.sbilgi.MusteriTipi() == qint32(UserType::CustomerWithoutCampaigns))
        return;
    load();
}

void CampaignPage::cxkampanyaliResize()
{
    // Resizes while the grid is disabled do not refit the column widths.
    if (grid()->isEnabled())
        KampanyaliGridDuzenle();
}

} // namespace dovrek
