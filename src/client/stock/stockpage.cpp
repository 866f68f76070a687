/*
 * Runs the stock tab page: it builds the grid over the page's own stok dataset, the popstok menu
 * and the row-limit note, and wires the search bar to them. araeditKeyPress hands a search to the
 * TabLoader, which fills stok on a worker and then calls finished. While m_searching is set, a
 * resize only sets m_layoutPending and a customer change only sets m_emptyPending. finished
 * replays the emptying first and then the layout, and finally gives focus back to the search box.
 * The menu and a double click open the focused row by its STOK_STOKNO, and signedIn applies the
 * user type's column rules.
 */
#include "client/stock/stockpage.h"

#include "client/balances/bakiyesiparisler.h"
#include "client/history/tumsiparisler.h"
#include "client/stock/stockgrid.h"
#include "platform/message.h"
#include "rpc/proxy.h"
#include "widgets/grid/gridview.h"
#include "widgets/grid/gridvisibilitystore.h"
#include "widgets/named.h"
#include "widgets/uppercase.h"
#include "wire/catalogue.h"

#include <QAbstractItemView>
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrek {

namespace {
const QString kCaption = QStringLiteral("Stok Listesi");
} // namespace

// The grid is a child of sheet() and reads stok, which is set as its dataset just below.
StockPage::StockPage(PageContext context, SearchBar bar)
    : TabPage(std::move(context))
    , m_bar(bar)
    , m_grid(new GridView(stokGridAyarlari(), stokKolonlari(), sheet()))
    , m_popstok(named(new QMenu(sheet()), "popstok"))
    , m_limitNote(named(new QLabel(bar.araedit->parentWidget()), "aramasiniri"))
    , m_loader(m_ctx.bagc, this)
{
    setObjectName(QStringLiteral("stockPage"));
    auto *column = new QVBoxLayout(sheet());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_grid);
    m_grid->setDataset(&stok);
    // Column visibility is kept in GridVisibilityStore's default file, the same one StokSekmesi
    // uses.
    m_grid->setVisibilityStore(std::make_shared<GridVisibilityStore>(GridVisibilityStore::defaultFileName()));

    // Each action gets an object name (S2, B1, S3) so it can be found by name.
    const auto item = [this](const char *name, const char *caption) {
        QAction *a = m_popstok->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    const auto separator = [this] { m_popstok->addSeparator()->setText(QStringLiteral("-")); };
    connect(item("S2", "Sepete Ekle"), &QAction::triggered, this, &StockPage::S2Click);
    separator();
    // The same caption opens the balances in the previous-orders menu; an item doing nothing would puzzle.
    connect(item("B1", "Sipariş Bakiyeleriniz"), &QAction::triggered, this, [this] { SiparisBakiyeleri(m_ctx); });
    separator();
    connect(item("S3", "Siparişleri Göster"), &QAction::triggered, this, &StockPage::S3Click);
    m_grid->setPopupMenu(m_popstok);

    // The search bar says it when an answer stopped at the server's limit; the caption keeps its form.
    m_limitNote->setText(
        QStringLiteral("Yalnızca ilk %1 kayıt gösteriliyor, aramanızı daraltınız.").arg(kStockSearchRowCap));
    m_limitNote->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0); font-size: 13px; font-weight: bold;"));
    m_limitNote->hide();

    // Typed text passes through aramaHarfleri, the same conversion the search relies on.
    forceUpperCase(m_bar.araedit, aramaHarfleri);
    // The filter catches Down and Tab in the box; eventFilter decides what they do.
    m_bar.araedit->installEventFilter(this);
    connect(m_bar.araedit, &QLineEdit::returnPressed, this, &StockPage::araeditKeyPress);
    connect(m_bar.SpeedButton2, &QToolButton::clicked, this, &StockPage::SpeedButton2Click);
    connect(m_bar.SpeedButton1, &QToolButton::clicked, this, &StockPage::SpeedButton1Click);
    connect(m_grid, &GridView::resized, this, &StockPage::cxGrid1Resize);
    connect(m_grid, &GridView::recordDoubleClicked, this, &StockPage::S2Click);
}

StockPage::~StockPage()
{
    delete m_grid; // it reads `stok`
}

void StockPage::araeditKeyPress()
{
    // A second Enter while a search runs is ignored.
    if (m_searching)
        return;
    activate();
    const QString kod = m_bar.araedit->text().trimmed();
    // Fewer than three characters after trimming only shows a warning. For example, " ab " has
    // two, and m_searching stays false.
    if (kod.size() < 3) {
        BenimMesaj(QStringLiteral("Lütfen en az 3 harf giriniz !"), MsgDlgType::Warning, MsgDlgBtn::OK, MsgDlgBtn::OK);
        return;
    }
    m_searching = true;
    m_limitNote->hide();

    // The worker's own copy of the sign-in record: a customer switch may come while it runs.
    auto bilgi = std::make_shared<const TSonucBilgisi>(m_ctx.sbilgi);
    // The worker steps capture only the code, the copied record and the grid pointer, not the
    // page's changing state.
    GridView *grid = m_grid;
    TabLoad load;
    load.dataset = &stok;
    load.grid = m_bar.araedit; // the search box is what a running search disables
    load.indicator = showBusy(m_ctx.indicator);
    // The view is detached and its filters cleared before loading; attachView reconnects it
    // afterwards.
    load.detachView = [grid] {
        grid->detach();
        grid->clearFilters();
    };
    load.attachView = [grid] { grid->attach(); };
    load.fill = [kod, bilgi](TServerMethods1Client &proxy, Dataset &stok) {
        stok.load(*proxy.StokAraGetirDovrek(kod, bilgi->copy()));
    };
    // On failure any rows still in stok are dropped.
    load.failed = [this] {
        if (stok.active())
            stok.emptyDataSet();
    };
    load.finished = [this](bool hata) { finished(hata); };
    m_loader.start(std::move(load));
}

void StockPage::finished(bool hata)
{
    // Cleared first, so the StokGridDuzenle call below and every slot of searchFinished see the
    // search as over.
    m_searching = false;
    if (hata) {
        m_ctx.setCaption(kCaption);
    } else {
        const int adet = stok.recordCount();
        m_ctx.setCaption(QString::number(adet) + QLatin1Char('=') + kCaption);
        // A count equal to kStockSearchRowCap counts as reaching the limit and shows the note.
        m_limitNote->setVisible(adet >= kStockSearchRowCap);
    }
    // A customer change during the search wins over its result: the list is emptied and the
    // caption becomes "0=Stok Listesi", replacing the count just written.
    if (m_emptyPending) {
        m_emptyPending = false;
        empty(QStringLiteral("0=") + kCaption);
    }
    // The layout runs again after a deferred resize, or after a successful search when a column
    // cuts a word.
    if (m_layoutPending || (!hata && m_grid->cutsAWord())) {
        m_layoutPending = false;
        StokGridDuzenle();
    }
    // The code stays selected, so the next keystroke starts a new search text.
    m_bar.araedit->selectAll();
    m_bar.araedit->setFocus();
    emit searchFinished(hata);
}

void StockPage::SpeedButton2Click()
{
    if (m_bar.araedit->isEnabled() && !m_searching)
        araeditKeyPress();
}

void StockPage::SpeedButton1Click()
{
    if (!m_bar.araedit->isEnabled() || m_searching)
        return;
    // Clearing empties stok and sets the plain caption, without the count prefix.
    empty(kCaption);
    activate();
    m_grid->clearFilters();
    m_bar.araedit->clear();
    m_bar.araedit->selectAll();
    m_bar.araedit->setFocus();
}

void StockPage::empty(const QString &caption)
{
    if (stok.active())
        stok.emptyDataSet();
    m_ctx.setCaption(caption);
    m_limitNote->hide();
}

// Emptying with the "0=" prefix marks a list that holds no rows for the new customer.
void StockPage::customerChanged()
{
    // While a search runs the list is the worker's; it is emptied in the completion step.
    if (m_searching)
        m_emptyPending = true;
    else
        empty(QStringLiteral("0=") + kCaption);
}

void StockPage::cxGrid1Resize()
{
    // Only one flag is kept, so several resizes during a search lead to a single layout pass in
    // finished.
    if (m_searching) {
        m_layoutPending = true;
        return;
    }
    StokGridDuzenle();
}

void StockPage::StokGridDuzenle()
{
    // Passes the outer frame width of the top-level window, not the grid's own width, so the
    // narrow/wide choice follows the window.
    dovrek::StokGridDuzenle(*m_grid, sheet()->window()->frameGeometry().width(), m_campaignPrices);
}

void StockPage::S2Click()
{
    // Does nothing when no record is focused (row -1) or the dataset is inactive.
    const int row = m_grid->focusedRecord();
    if (row < 0 || !stok.active())
        return;
    m_ctx.StokAc(int(GridRow(&stok, row).asInteger(QStringLiteral("STOK_STOKNO"))), stok, {});
}

QWidget *StockPage::keyboardEntry() const
{
    return m_grid->rowCount() > 0 ? m_grid->view() : static_cast<QWidget *>(m_bar.araedit);
}

bool StockPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bar.araedit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is ignored so the keypad's Down arrow counts as plain. Shift+Tab and
        // other combinations fall through to TabPage.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // Down, or Tab, goes from the box into the results; Tab without results goes on as usual.
        if (plain && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Tab))
            return intoResults() || key->key() == Qt::Key_Down;
    }
    return TabPage::eventFilter(watched, event);
}

bool StockPage::intoResults()
{
    // Refuses while a search runs or the list is empty, and returns whether focus moved.
    if (m_searching || m_grid->rowCount() == 0)
        return false;
    activate();
    m_grid->view()->setFocus(Qt::TabFocusReason);
    return true;
}

void StockPage::S3Click()
{
    const int row = m_grid->focusedRecord();
    if (row < 0 || !stok.active())
        return;
    // Same guard as S2Click, then opens all orders for the focused row's stock number.
    TumSiparisVer(m_ctx, int(GridRow(&stok, row).asInteger(QStringLiteral("STOK_STOKNO"))));
}

void StockPage::signedIn()
{
    // When several KAMPFIYAT rules exist for the stock grid, the last one decides
    // m_campaignPrices. With no such rule the previous value stays.
    applyColumnRules(m_ctx.kolonKurallari, UserGrid::Stock, *m_grid);
    for (const ColumnRule &k : m_ctx.kolonKurallari)
        if (k.grid == UserGrid::Stock && k.field == QLatin1String("KAMPFIYAT"))
            m_campaignPrices = k.visible;
    // During a search no layout pass is made here.
    if (!m_searching)
        StokGridDuzenle();
}

} // namespace dovrek
