/*
 * Shows the current account's earlier orders in a grid over `ONCEKILER` and opens an order's
 * detail or re-orders it from the grid's popup menu. The constructor builds the grid, wires its
 * popup menu and double click to the handlers, and lays the grid over the tab's sheet. Each
 * `soncekiShow` hands `m_loader` a `TabLoad`: its `fill` asks the server for the account's orders,
 * and `finished` refits the columns and puts the order count into the caption. `S1Click` and
 * `orderAgainClick` both take the focused row's `IDNO` and fetch that order's lines into a
 * dataset. `orderAgain` turns those lines into pasted lines for the context's quick order.
 */
#include "client/history/orderspage.h"

#include "client/balances/bakiyesiparisler.h"
#include "client/history/ayrintisiparis.h"
#include "client/history/orderinfopanel.h"
#include "client/history/tumsiparisler.h"
#include "data/money.h"
#include "rpc/servercall.h"
#include "widgets/grid/gridview.h"
#include "widgets/named.h"
#include "wire/orderrecords.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

namespace dovrek {

namespace {

// Used as the caption on its own, and after the count and '=' once a load has succeeded.
const QString kCaption = QStringLiteral("Önceki Siparişler");

// The orders grid `cxGrid3` (view cxGridDBTableView2): selected rows and the header in the
// program's blue, the notes in memo cells, a footer without sums.
GridView *makeOrdersGrid(Dataset *orders, QWidget *parent)
{
    GridOptions options{.gridName = QStringLiteral("cxGrid3"), .viewName = QStringLiteral("cxGridDBTableView2"),
        .footer = true};
    options.style.rowHeight = 40;
    options.style.headerHeight = 40;
    options.style.evenRow = QColor(239, 239, 239);
    options.style.oddRow = Qt::white;
    options.style.selection = QColor(46, 49, 146);
    options.style.selectionText = Qt::white;

    using enum OrderRecord::Field;
    using enum Shown;
    // A null caption leaves the column's caption untouched, as for the two account-number columns
    // that are never shown.
    const auto column = [](OrderRecord::Field f, const char *caption, Shown shown, int width) {
        GridColumn c;
        c.field = OrderRecord::name(f);
        if (caption)
            c.caption = QString::fromUtf8(caption);
        setShown(c, shown);
        c.width = width;
        return c;
    };
    // Money columns are right-aligned and always shown.
    const auto amount = [&](OrderRecord::Field f, const char *caption, int width) {
        GridColumn c = column(f, caption, Yes, width);
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        return c;
    };
    const auto leftHeader = [](GridColumn c) {
        c.headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        return c;
    };
    const auto memo = [&](OrderRecord::Field f, const char *caption) {
        // Both note columns start 3588 pixels wide; `finished` narrows them to 200 after each
        // load.
        GridColumn c = leftHeader(column(f, caption, Yes, 3588));
        c.kind = CellKind::Memo;
        return c;
    };
    std::vector<GridColumn> columns{
        column(CARINO, nullptr, Never, 84),
        column(IDNO, "Sipariş No", Yes, 74),
        column(TARIH, "Tarih", Yes, 84),
        column(KUR, "Kur", Never, 44),
        column(KURTL, "Kur TL", Never, 84),
        column(VERENIDNO, nullptr, Never, 84),
        column(KARGO, "Kargo Türü", Yes, 177),
        column(TESLIM, "Teslim", Yes, 191),
        column(VEREN, "Veren", Yes, 220),
        column(CARIKOD, "Cari Kod", Offered, 204),
        column(CARIADI, "Cari Adı", Offered, 404),
        amount(VERGI, "Vergi Tutarı", 109),
        amount(NETTUTAR, "Net Tutar", 104),
        amount(TUTAR, "Tutar", 106),
        leftHeader(column(DURUM, "Durum", Yes, 704)),
        leftHeader(column(KARGOADI, "Kargo Adı", Yes, 354)),
        memo(VERENINNOTU, "Verenin Notu"),
        memo(ALANNOTU, "Alanın Notu"),
    };
    auto *grid = new GridView(options, std::move(columns), parent);
    grid->setDataset(orders);
    return grid;
}

} // namespace

// `ONCEKILER` is declared before `m_grid`, so it is already constructed when its address is passed
// to `makeOrdersGrid` here.
OrdersPage::OrdersPage(PageContext context)
    : TabPage(std::move(context))
    , m_grid(makeOrdersGrid(&ONCEKILER, sheet()))
    , m_menu(named(new QMenu(sheet()), "poponceki"))
    , m_loader(m_ctx.bagc, this)
{
    setObjectName(QStringLiteral("ordersPage"));
    auto *column = new QVBoxLayout(sheet());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_grid);

    // Each menu entry gets the given object name and calls the given member of this page when
    // triggered.
    const auto item = [this](const char *name, const char *caption, void (OrdersPage::*click)()) {
        QAction *a = m_menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, click);
    };
    const auto separator = [this] { m_menu->addSeparator()->setText(QStringLiteral("-")); };
    item("S1", "Siparişi İncele", &OrdersPage::S1Click);
    separator();
    item("SipariBakiyeleriniz1", "Sipariş Bakiyeleriniz", &OrdersPage::SipariBakiyeleriniz1Click);
    separator();
    item("T1", "Tüm Siparişler", &OrdersPage::T1Click);
    separator();
    item("orderAgainItem", "Tekrar Sipariş Ver", &OrdersPage::orderAgainClick);
    // The same menu serves as the grid's popup; a double click on an order opens its detail as
    // "Siparişi İncele" does.
    m_grid->setPopupMenu(m_menu);
    connect(m_grid, &GridView::recordDoubleClicked, this, &OrdersPage::cxGridDBTableView2DblClick);
}

OrdersPage::~OrdersPage()
{
    // Deleted in the body, so the grid goes before the members, `ONCEKILER` among them, are
    // destroyed.
    delete m_grid; // it reads `ONCEKILER`
}

void OrdersPage::soncekiShow()
{
    // The account is read once, on the UI thread, and copied into `fill`, so a load keeps the
    // account it started with.
    const int carino = m_ctx.sbilgi.CARINO();
    GridView *grid = m_grid;
    TabLoad load;
    load.dataset = &ONCEKILER;
    load.grid = m_grid;
    load.indicator = showBusy(m_ctx.indicator);
    load.detachView = [grid] { grid->detach(); };
    load.attachView = [grid] { grid->attach(); };
    // A null answer from `OncekiSiparisler` leaves `orders` not loaded.
    load.fill = [carino](TServerMethods1Client &proxy, Dataset &orders) {
        if (const TableData *t = proxy.OncekiSiparisler(carino))
            orders.load(*t);
    };
    load.finished = [this](bool hata) {
        // Every column as wide as its content, the notes narrower: their text wraps. The notes are
        // not measured at all: their long texts were most of the fit's time over thousands of orders.
        const int notes[] = {m_grid->columnIndex(OrderRecord::name(OrderRecord::VERENINNOTU)),
            m_grid->columnIndex(OrderRecord::name(OrderRecord::ALANNOTU))};
        m_grid->beginUpdate();
        // Only visible columns are fitted; the two note indexes are skipped and given a fixed 200
        // instead.
        for (int c : m_grid->visibleColumns())
            if (c != notes[0] && c != notes[1])
                m_grid->bestFitColumn(c);
        for (int note : notes)
            m_grid->setColumnWidth(note, 200);
        m_grid->endUpdate();
        // With 37 orders the caption becomes "37=Önceki Siparişler"; after a failed load the
        // caption stays as it was.
        if (!hata)
            m_ctx.setCaption(QString::number(ONCEKILER.recordCount()) + QLatin1Char('=') + kCaption);
        emit loadFinished(hata);
    };
    m_loader.start(std::move(load));
}

void OrdersPage::customerChanged()
{
    // A load still running for the previous account is dropped, and the count leaves the caption.
    m_loader.discard(&ONCEKILER);
    m_ctx.setCaption(kCaption);
}

void OrdersPage::S1Click()
{
    const int row = m_grid->focusedRecord();
    // Nothing happens without a focused row (negative index) or with the list not loaded.
    if (row < 0 || !ONCEKILER.active())
        return;
    const int idno = int(GridRow(&ONCEKILER, row).asInteger(OrderRecord::name(OrderRecord::IDNO)));
    // The detail dialog needs its lines and footer loaded before `SepetHesapla` totals them; a
    // re-order asked from inside the dialog uses the lines it showed.
    Tayrinti_siparis w(sheet()->window());
    SiparisAyrintisiAl(w.sepet, idno);
    AltAyrintisiAl(w.asagi, idno);
    w.SepetHesapla();
    w.exec();
    if (w.orderAgainAsked())
        orderAgain(w.sepet);
}

void OrdersPage::orderAgainClick()
{
    const int row = m_grid->focusedRecord();
    if (row < 0 || !ONCEKILER.active())
        return;
    Dataset lines;
    SiparisAyrintisiAl(lines, int(GridRow(&ONCEKILER, row).asInteger(OrderRecord::name(OrderRecord::IDNO))));
    orderAgain(lines);
}

void OrdersPage::orderAgain(Dataset &lines)
{
    // An inactive or empty set of lines sends nothing to the quick order.
    if (!lines.active() || lines.recordCount() == 0)
        return;
    std::vector<PastedLine> pasted;
    std::vector<int> parts;
    for (int row = 0; row < lines.recordCount(); ++row) {
        const GridRow line(&lines, row);
        PastedLine p;
        p.lineNumber = row + 1;
        p.code = line.asString(QStringLiteral("BARKOD"));
        // The quantity goes through text so that `parseLineQuantity` judges it as it would a
        // pasted one, recording any problem in `p.problem`.
        p.quantityText = FloatToStr(line.asFloat(QStringLiteral("MIKTAR")));
        p.quantity = parseLineQuantity(p.quantityText, &p.problem);
        pasted.push_back(p);
        // `parts` is kept parallel to `pasted`: the part number of line i is at index i.
        parts.push_back(int(line.asInteger(QStringLiteral("STOKNO"))));
    }
    m_ctx.quickOrder(pasted, parts);
}

void OrdersPage::SiparisAyrintisiAl(Dataset &d, int _id)
{
    TableData satirlar;
    // A failed call leaves `d` as it was; a null answer leaves `satirlar` default-constructed, and
    // that is what gets loaded.
    if (!serverCall(m_ctx.bagc, Via::Main, Report::Errors, [&](TServerMethods1Client &proxy) {
            if (const TableData *t = proxy.SiparisAyrintisi2(m_ctx.sbilgi.CARINO(), _id))
                satirlar = *t;
        }))
        return;
    // Controls are disabled around the load and `ParaDuzenle`, and enabled again only after both.
    d.disableControls();
    d.load(std::move(satirlar));
    ParaDuzenle(d);
    d.enableControls();
}

void OrdersPage::AltAyrintisiAl(TSiparisDipAyrinti &s, int sirasi) { loadOrderFooter(m_ctx.bagc, s, sirasi); }

// Stock number 0 asks for the movements of every part.
void OrdersPage::T1Click() { TumSiparisVer(m_ctx, 0); }

void OrdersPage::SipariBakiyeleriniz1Click() { SiparisBakiyeleri(m_ctx); }

} // namespace dovrek
