/*
 * Shows the current account's statement in a grid and opens the document behind a movement.
 * Loading runs through TabLoader: the fill step fetches CariEkstreVer, adds BAKIYE and D if they
 * are missing, loads EKSTRE and computes the balances while the grid is detached, and the grid is
 * attached again afterwards; loaded is emitted on every outcome. H1Click reads TURADI, IDNO and
 * CARINO from the focused row, and TurnoNedir picks the invoice or collection window, each filled
 * by blocking calls on bagc.
 */
#include "client/account/statementpage.h"

#include "client/account/ayrintifatura.h"
#include "client/account/ayrintitahsilat.h"
#include "client/account/statementbalance.h"
#include "rpc/servercall.h"
#include "widgets/grid/gridview.h"
#include "widgets/named.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrek {

namespace {

GridView *makeStatementGrid(Dataset *ekstre, QWidget *parent)
{
    GridOptions options{.gridName = QStringLiteral("cxGrid5"), .viewName = QStringLiteral("cxGridDBTableView4"),
        .footer = true, .sorting = false};
    options.style.rowHeight = 40;
    options.style.headerHeight = 40;
    using S = Shown;
    GridColumn borc = rightAligned(gridColumn("BORC", "Borç", S::Yes, 1, 130));
    // The BORC and ALACAK footers sum their columns; BAKIYE has no footer of its own.
    borc.footer = FooterSummary::Sum;
    GridColumn alacak = rightAligned(gridColumn("ALACAK", "Alacak", S::Yes, 1, 130));
    alacak.footer = FooterSummary::Sum;
    GridColumn yon = gridColumn("D", nullptr, S::Yes, 1, 51);
    yon.alignment = Qt::AlignCenter;
    std::vector<GridColumn> columns{
        gridColumn("CARINO", nullptr, S::Never, 1, 84),
        gridColumn("TARIH", "Tarih", S::Yes, 1, 84),
        gridColumn("TURADI", "Tür Adı", S::Yes, 1, 244),
        gridColumn("EVRAK", "Evrak No", S::Yes, 1, 180),
        borc,
        alacak,
        gridColumn("KUR", "Kur", S::Yes, 1, 57),
        rightAligned(gridColumn("BAKIYE", "Bakiye", S::Yes, 1, 130)),
        yon,
        gridColumn("IDNO", nullptr, S::Never, 1, 84),
        gridColumn("ACIKLAMA", "Açıklama", S::Yes, 1, 404),
    };
    auto *grid = new GridView(options, std::move(columns), parent);
    grid->setDataset(ekstre);
    return grid;
}

} // namespace

StatementPage::StatementPage(PageContext context)
    : TabPage(std::move(context))
    , m_loader(m_ctx.bagc, this)
{
    setObjectName(QStringLiteral("statementPage"));
    auto *column = new QVBoxLayout(sheet());
    column->setContentsMargins(0, 0, 0, 0);
    m_grid = makeStatementGrid(&EKSTRE, sheet());
    m_menu = named(new QMenu(sheet()), "popekstre");
    QAction *h1 = m_menu->addAction(QStringLiteral("Hareket İncele"));
    h1->setObjectName(QStringLiteral("H1"));
    connect(h1, &QAction::triggered, this, &StatementPage::H1Click);
    m_grid->setPopupMenu(m_menu);
    connect(m_grid, &GridView::recordDoubleClicked, this, &StatementPage::cxGridDBTableView4DblClick);
    column->addWidget(m_grid);
}

// The grid is deleted before the EKSTRE member it reads is destroyed.
StatementPage::~StatementPage() { delete m_grid; }

void StatementPage::sccariekstreShow()
{
    // The account is read when the load starts; the fill lambda copies it, so the worker never
    // reads m_ctx.
    const int carino = m_ctx.sbilgi.CARINO();
    TabLoad load;
    load.dataset = &EKSTRE;
    load.grid = m_grid;
    load.indicator = showBusy(m_ctx.indicator);
    load.detachView = [g = m_grid] { g->detach(); };
    load.attachView = [g = m_grid] { g->attach(); };
    // The running balance is written on the worker too, while the grid is detached: the UI thread
    // never walks a long statement.
    load.fill = [carino](TServerMethods1Client &proxy, Dataset &ds) {
        TableData t;
        // A null answer still loads an empty table that has the balance columns.
        if (const TableData *answer = proxy.CariEkstreVer(carino))
            t = *answer;
        ensureBalanceColumns(t);
        ds.load(std::move(t));
        BakiyeBul(ds);
    };
    load.finished = [this](bool) { emit loaded(); };
    m_loader.start(std::move(load));
}

void StatementPage::H1Click()
{
    const int row = m_grid->focusedRecord();
    // Nothing opens without a focused row or an open dataset.
    if (row < 0 || !EKSTRE.active())
        return;
    const auto value = [this, row](const char *field) {
        const int c = EKSTRE.table().columnIndex(QString::fromLatin1(field));
        // A missing column gives an invalid QVariant, which reads as an empty type name and 0 ids;
        // TurnoNedir maps an empty name to 0, so nothing opens.
        return c < 0 ? QVariant() : EKSTRE.valueAt(row, c);
    };
    const QString tur = value("TURADI").toString();
    const int idno = value("IDNO").toInt();
    const int carino = value("CARINO").toInt();
    switch (TurnoNedir(tur)) {
    case 2:
        FaturaAyrintiGoster(idno, carino);
        break;
    case 1:
        TahsilatAyrintiGoster(idno, carino);
        break;
    default:
        break;
    }
}

void StatementPage::FaturaAyrintiGoster(int i, int)
{
    Tayrinti_fatura w(sheet()->window());
    const int carino = m_ctx.sbilgi.CARINO();
    TableData satirlar, toplamlar;
    // Both loads or none: a window without its totals would show a wrong document.
    if (!serverCall(m_ctx.bagc, Via::Main, Report::Errors, [&](TServerMethods1Client &proxy) {
            if (const TableData *t = proxy.FaturaGetir(carino, i))
                satirlar = *t;
            if (const TableData *t = proxy.FaturaAltGetir(i))
                toplamlar = *t;
        }))
        return;
    w.fatura.load(std::move(satirlar));
    w.alt.load(std::move(toplamlar));
    w.EnIyile();
    w.exec();
}

void StatementPage::TahsilatAyrintiGoster(int i, int)
{
    Tayrinti_tahsilat w(sheet()->window());
    TableData satirlar;
    int sirano = 0;
    // Unlike the invoice window, this one opens even when the call fails, with an empty table and
    // sirano 0, which hides belgeyaz.
    const CallResult loaded = serverCall(m_ctx.bagc, Via::Main, Report::Errors, [&](TServerMethods1Client &proxy) {
        if (const TableData *t = proxy.Tahsilat(i))
            satirlar = *t;
        sirano = proxy.SanalposSiranoVer(i);
    });
    if (loaded)
        w.TAH.load(std::move(satirlar));
    w.EnIyile();
    w.belgeyaz->setVisible(sirano > 0);
    w.con = &m_ctx.bagc;
    w.sirano = sirano;
    // The window is centred on the main window before exec.
    w.move(sheet()->window()->frameGeometry().center() - w.rect().center());
    w.exec();
}

} // namespace dovrek
