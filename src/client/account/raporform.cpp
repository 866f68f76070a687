/*
 * Shows two reports for a date range, received orders and sold stock, each on its own tab with its
 * own grid and dataset. "Göster" checks the range, then loads only the current tab's report. load
 * runs the call on the dialog's cloned connection and checks the answer's fields against the
 * declared ones with reportFieldProblem. Only then does it replace the dataset's rows, while the
 * grid's updates are held.
 */
#include "client/account/raporform.h"

#include "client/account/tarihsec.h"
#include "data/money.h"
#include "platform/message.h"
#include "rpc/servercall.h"
#include "widgets/grid/gridview.h"
#include "widgets/named.h"
#include "wire/orderrecords.h"
#include "wire/records.h"
#include "wire/wiredate.h"

#include <QDateEdit>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dovrek {

namespace {

// Rows are grouped by salesperson (column 0). The footer counts TARIH and sums TUTAR.
GridView *makeOrderReportGrid(Dataset *siparis, QWidget *parent)
{
    GridOptions options{.gridName = QStringLiteral("cxGrid1"), .viewName = QStringLiteral("cxGrid1DBTableView1"), .footer = true};
    options.style.rowHeight = 28;
    options.style.headerHeight = 30;
    using S = Shown;
    std::vector<GridColumn> columns{
        // Shown: a group row's title lies in the first column, and a hidden first column hides it.
        gridColumn("SATICIADI", nullptr, S::Yes, 1, 160),
        gridColumn("TARIH", nullptr, S::Yes, 1, 60),
        gridColumn("IDNO", nullptr, S::Offered),
        rightAligned(gridColumn("VERGI", nullptr, S::Yes, 1, 120)),
        rightAligned(gridColumn("NETTUTAR", nullptr, S::Yes, 1, 114)),
        rightAligned(gridColumn("TUTAR", nullptr, S::Yes, 1, 114)),
        gridColumn("CARINO", nullptr, S::Offered),
        gridColumn("KUR", nullptr, S::Offered),
        rightAligned(gridColumn("KURTL", nullptr, S::Offered)),
        gridColumn("VERENIDNO", nullptr, S::Offered),
        gridColumn("KARGO", nullptr, S::Yes, 1, 90),
        gridColumn("TESLIM", nullptr, S::Yes, 1, 52),
        gridColumn("VEREN", nullptr, S::Yes, 1, 130),
        gridColumn("CARIKOD", nullptr, S::Yes, 1, 136),
        gridColumn("CARIADI", nullptr, S::Yes, 1, 415),
        gridColumn("DURUM", nullptr, S::Yes, 1, 119),
        gridColumn("KARGOADI", nullptr, S::Yes, 1, 158),
    };
    // These indices follow the list order above: 1 is TARIH and 5 is TUTAR.
    columns[1].footer = FooterSummary::Count;
    columns[5].footer = FooterSummary::Sum;
    auto *grid = new GridView(options, std::move(columns), parent);
    grid->setDataset(siparis);
    grid->setGroupColumn(0);
    return grid;
}

GridView *makeStockReportGrid(Dataset *stok, QWidget *parent)
{
    GridOptions options{.gridName = QStringLiteral("cxGrid2"), .viewName = QStringLiteral("cxGrid2DBTableView1"), .footer = true};
    options.style.rowHeight = 28;
    options.style.headerHeight = 30;
    using S = Shown;
    std::vector<GridColumn> columns{
        gridColumn("BARKOD", nullptr, S::Yes, 1, 200),
        gridColumn("KOD", nullptr, S::Yes, 1, 133),
        gridColumn("ADI", nullptr, S::Yes, 1, 317),
        gridColumn("DEPARTMAN", nullptr, S::Yes, 1, 94),
        rightAligned(gridColumn("MIKTAR", nullptr, S::Yes, 1, 86)),
        rightAligned(gridColumn("NETTUTAR", nullptr, S::Yes, 1, 120)),
        rightAligned(gridColumn("TLVERGI", nullptr, S::Yes, 1, 113)),
        rightAligned(gridColumn("TUTAR", nullptr, S::Yes, 1, 150)),
    };
    // Indices 4 to 7 are MIKTAR, NETTUTAR, TLVERGI and TUTAR, each summed in the footer.
    for (size_t i = 4; i < columns.size(); ++i)
        columns[i].footer = FooterSummary::Sum;
    auto *grid = new GridView(options, std::move(columns), parent);
    grid->setDataset(stok);
    return grid;
}

} // namespace

// Checks the declared fields in order and returns the first one missing or mistyped. Extra columns
// in the answer are ignored, and an empty list always passes.
QString reportFieldProblem(const TableData &answer, const std::vector<FieldDef> &declared)
{
    for (const FieldDef &f : declared) {
        const int c = answer.columnIndex(f.name);
        if (c < 0)
            return QStringLiteral("Sunucunun cevabında %1 alanı yok.").arg(f.name);
        if (answer.columns[size_t(c)].type() != f.type)
            return QStringLiteral("Sunucunun cevabında %1 alanının türü beklenen değil.").arg(f.name);
    }
    return {};
}

// The connection is cloned for this dialog. `sbilgi` is held by reference, so it must outlive the
// dialog.
Traporform::Traporform(const Connection &bagc, const TSonucBilgisi &sbilgi, QWidget *parent)
    : QDialog(parent)
    , bag(bagc.clone())
    , sbilgi(sbilgi)
{
    setObjectName(QStringLiteral("raporform"));
    setWindowTitle(QStringLiteral("Raporlar"));
    // Without a window manager nothing maximises: the screen's working area then.
    if (const QScreen *s = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());
    // Where a window manager exists, this maximises the window over the geometry set above.
    setWindowState(Qt::WindowMaximized);
    auto *column = new QVBoxLayout(this);

    auto *top = named(new QWidget(this), "Panel1");
    top->setFixedHeight(41);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(new QLabel(QStringLiteral("Tarihler"), top));
    // Both pickers start at today, with a calendar popup and day.month.year format.
    const auto picker = [top](const char *name) {
        auto *p = named(new QDateEdit(QDate::currentDate(), top), name);
        p->setCalendarPopup(true);
        p->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return p;
    };
    tarih1 = picker("tarih1");
    tarih2 = picker("tarih2");
    Button1 = named(new QPushButton(QStringLiteral("Göster"), top), "Button1");
    // Keeps "Göster" from becoming the dialog's default button, so Enter in a date field does not
    // load.
    Button1->setAutoDefault(false);
    row->addWidget(tarih1);
    row->addWidget(tarih2);
    row->addWidget(Button1);
    row->addStretch(1);
    column->addWidget(top);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    tabsiparis = named(new QWidget(PageControl1), "tabsiparis");
    tabstok = named(new QWidget(PageControl1), "tabstok");
    cxGrid1 = makeOrderReportGrid(&siparis, tabsiparis);
    cxGrid2 = makeStockReportGrid(&stok, tabstok);
    // Each tab gets a margin-free layout holding only its grid.
    for (auto [sheet, grid] : {std::pair{tabsiparis, cxGrid1}, std::pair{tabstok, cxGrid2}}) {
        auto *fill = new QVBoxLayout(sheet);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(grid);
    }
    PageControl1->addTab(tabsiparis, QStringLiteral("Alınan Siparişler"));
    PageControl1->addTab(tabstok, QStringLiteral("Satılan Stoklar"));
    column->addWidget(PageControl1, 1);

    connect(Button1, &QPushButton::clicked, this, &Traporform::Button1Click);
}

Traporform::~Traporform()
{
    delete cxGrid1; // they read the datasets
    delete cxGrid2;
}

void Traporform::Button1Click()
{
    // A non-empty message means the range is rejected. The user is warned and neither dataset
    // changes.
    const QString problem = dateRangeProblem(tarih1->date(), tarih2->date());
    if (!problem.isEmpty()) {
        BenimMesaj(problem, MsgDlgType::Warning, MsgDlgBtn::OK, MsgDlgBtn::OK);
        return;
    }
    // Only the current tab is loaded; the other keeps its earlier rows.
    if (PageControl1->currentWidget() == tabsiparis)
        SiparisleriGetir();
    else if (PageControl1->currentWidget() == tabstok)
        SatilanStoklariGetir();
}

bool Traporform::load(Dataset &ds, GridView &grid, const std::vector<FieldDef> &declared, const ReportCall &call)
{
    TableData rows;
    bool answered = false;
    // Both dates go to the server in wire form.
    const double from = toWireDate(tarih1->date()), to = toWireDate(tarih2->date());
    // A failed call, or an answer with no table, returns false and leaves the dataset as it was.
    // `sbilgi.copy()` supplies a fresh object each time, since the call takes ownership.
    if (!serverCall(*bag, Via::Main, Report::Errors, [&](TServerMethods1Client &proxy) {
            if (const TableData *t = call(proxy, sbilgi.copy(), from, to)) {
                rows = *t;
                answered = true;
            }
        })
        || !answered)
        return false;
    // A mismatched answer is reported as an error before any row is loaded.
    if (const QString problem = reportFieldProblem(rows, declared); !problem.isEmpty()) {
        BenimMesaj(problem, MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
        return false;
    }
    // Updates are held so the grid repaints once. endUpdate comes last, after the grid collapses
    // its groups.
    grid.beginUpdate();
    ds.disableControls();
    ds.load(std::move(rows));
    ParaDuzenle(ds);
    // first() only when there are rows.
    if (ds.recordCount() > 0)
        ds.first();
    ds.enableControls();
    grid.collapseAll();
    grid.endUpdate();
    return true;
}

bool Traporform::SiparisleriGetir()
{
    const bool loaded = load(siparis, *cxGrid1, OrderReportRecord::fields(), [](TServerMethods1Client &proxy, std::unique_ptr<TSonucBilgisi> b, double f, double t) {
        return proxy.RaporAlinanSiparisler(std::move(b), f, t);
    });
    if (loaded) // a date is read whole or not at all
        cxGrid1->bestFitColumn(cxGrid1->columnIndex(QStringLiteral("TARIH")));
    return loaded;
}

bool Traporform::SatilanStoklariGetir()
{
    return load(stok, *cxGrid2, SoldStockRecord::fields(), [](TServerMethods1Client &proxy, std::unique_ptr<TSonucBilgisi> b, double f, double t) {
        return proxy.RaporEnCokSatilanStoklar(std::move(b), f, t);
    });
}

} // namespace dovrek
