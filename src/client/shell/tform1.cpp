/*
 * The main window: the constructor builds the menu, header, search bar, tabs, status legend,
 * bottom strip, pages and keys in a fixed order, each step using widgets the earlier ones made.
 * m_tabs links each of the ten sheets to its busy indicator in the search bar and to the page that
 * fills it; the window owns those pages and deletes them. Each page gets a PageContext holding the
 * connection, the sign-in record and callbacks back into the window (captions, opening stock,
 * actions, quick order). pageChanged tells the page being left and the page reached, and
 * applyAction turns an action text into a tab switch or a stock search.
 */
#include "client/shell/tform1.h"

#include "client/account/sanalpospage.h"
#include "client/account/statementpage.h"
#include "client/balances/balancespage.h"
#include "client/basket/basketpage.h"
#include "client/content/action.h"
#include "client/content/announcementspage.h"
#include "client/content/documentspage.h"
#include "client/history/orderspage.h"
#include "client/page.h"
#include "client/pictures.h"
#include "client/resources.h"
#include "client/shell/shortcutsdialog.h"
#include "client/shortcuts.h"
#include "client/statuslegend.h"
#include "client/stock/productlistpage.h"
#include "client/stock/stockpage.h"
#include "platform/async.h"
#include "widgets/countedtab.h"
#include "widgets/gifresim.h"
#include "widgets/keyboardhome.h"
#include "widgets/marquee.h"
#include "widgets/named.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrek {

namespace {
// Sized in pixels, as every font the window sets by hand is, with bold chosen by the flag.
QFont tahoma(int px, bool bold)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

} // namespace

TForm1::TForm1(DeploymentConfig config, QWidget *parent)
    : QMainWindow(parent)
    , m_config(std::move(config))
{
    // Registers the client's resources before anything below is built; repeated calls register
    // only once.
    initClientResources();
    setObjectName(QStringLiteral("Form1"));
    setFont(tahoma(13, true));
    resize(1350, 652);

    auto *central = named(new QWidget(this), "central");
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    // The order matters: the header's menu button takes Genelmenu, buildTabs finds the indicators
    // buildSearchBar made, buildPages needs the sheets, araedit and m_searchRow, and
    // buildShortcuts needs m_tabs and araedit.
    buildMenu();
    buildHeader(central);
    buildSearchBar(central);
    buildTabs(central);
    buildLegend(central);
    buildBottom(central);
    buildPages();
    buildShortcuts();
}

TForm1::~TForm1()
{
    // The first load's worker reads bagc and sbilgi: let it end while they exist. The pages go
    // before the members their context refers to.
    JobGuard::waitForIdle(30000);
    // add() stores each page in the one tab with its sheet, so each is deleted once; a tab without
    // a page holds null, which delete ignores.
    for (Tab &t : m_tabs)
        delete t.page;
}

void TForm1::buildHeader(QWidget *central)
{
    auto *Panel1 = named(new QWidget(central), "Panel1");
    Panel1->setFixedHeight(100);
    // The application's style sheet decides fonts of the widgets it styles; say it there.
    Panel1->setStyleSheet(QStringLiteral("QLabel { font: bold 13px \"Tahoma\"; }"));
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(6, 0, 6, 0);

    auto *logo = named(new QLabel(Panel1), "Image1");
    // The logo is drawn to fit 260 by 90 pixels, inside the 100-pixel header.
    logo->setPixmap(logoResmi(QSize(260, 90)));
    row->addWidget(logo);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    // Each row puts a right-aligned caption, named "baslik_" plus the value's name (for example
    // "baslik_kullanicilbl"), in column 0, and a selectable value label in column 1, handed back
    // through the reference so the member points at it.
    const auto pair = [&](int r, const char *caption, QLabel *&value, const char *name) {
        auto *c = new QLabel(QString::fromUtf8(caption), Panel1);
        c->setObjectName(QStringLiteral("baslik_") + QString::fromLatin1(name));
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value = named(new QLabel(Panel1), name);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A long representative line must not widen the window past the screen.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(c, r, 0);
        grid->addWidget(value, r, 1);
    };
    pair(0, "Kullanıcı: ", kullanicilbl, "kullanicilbl");
    pair(1, "Firma: ", cariadilbl, "cariadilbl");
    pair(2, "Temsilci: ", saticilbl, "saticilbl");
    // A representative line with phone and mail wraps instead of being cut at the right.
    saticilbl->setWordWrap(true);
    // The value column takes all spare width, so captions keep their size while values grow.
    grid->setColumnStretch(1, 1);
    row->addSpacing(16);
    row->addLayout(grid, 1);

    GifResim1 = named(new TGifResim(Panel1), "GifResim1");
    // A default 409 by 100 banner shows until the first load brings the server's banner.
    GifResim1->setStillPicture(varsayilanBanner(QSize(409, 100)));
    GifResim1->setAutoSize(true);
    GifResim1->setAnimate(true);
    row->addWidget(GifResim1);

    auto *Button3 = named(new QToolButton(Panel1), "Button3");
    Button3->setIcon(menuIkonu());
    Button3->setIconSize(QSize(32, 32));
    // A click anywhere on the button opens the menu, not only one on its arrow.
    Button3->setPopupMode(QToolButton::InstantPopup);
    Button3->setToolTip(QStringLiteral("Menü"));
    // Genelmenu must exist by now, which is why buildMenu runs first.
    Button3->setMenu(Genelmenu);
    row->addWidget(Button3);

    central->layout()->addWidget(Panel1);

    RxGIFAnimator2 = named(new TGifResim(central), "RxGIFAnimator2");
    // Zero height keeps the strip out of sight until the first load gives it a GIF and sets its
    // height to the picture's.
    RxGIFAnimator2->setFixedHeight(0);
    // A strip wider than the window is cut, not a reason for the window to stay wide.
    RxGIFAnimator2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    RxGIFAnimator2->setAnimate(true);
    central->layout()->addWidget(RxGIFAnimator2);
}

void TForm1::buildSearchBar(QWidget *central)
{
    auto *bar = named(new QWidget(central), "Panel2");
    bar->setFixedHeight(35);
    auto *row = new QHBoxLayout(bar);
    // Kept so buildPages can put the stock page's row-limit note into this row after the pages
    // exist.
    m_searchRow = row;
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);

    auto *resim = named(new QLabel(bar), "Image2");
    resim->setPixmap(aramaResmi(28));
    row->addWidget(resim);

    // Left to right: the box, "Ara", "Temizle", the customer switch, then the busy indicators, so
    // that an indicator coming up never moves the box under the user's cursor.
    araedit = named(new QLineEdit(bar), "araedit");
    araedit->setFont(tahoma(20, true));
    araedit->setFixedWidth(340);
    row->addWidget(araedit);

    SpeedButton2 = named(new QToolButton(bar), "SpeedButton2");
    SpeedButton2->setToolTip(QStringLiteral("Ara"));
    SpeedButton2->setIcon(araIkonu());
    SpeedButton2->setAutoRaise(true);
    row->addWidget(SpeedButton2);
    SpeedButton1 = named(new QToolButton(bar), "SpeedButton1");
    SpeedButton1->setToolTip(QStringLiteral("Temizle"));
    SpeedButton1->setIcon(temizleIkonu());
    SpeedButton1->setAutoRaise(true);
    row->addWidget(SpeedButton1);

    musteritus = named(new QPushButton(QStringLiteral("Başka Cari Seç"), bar), "musteritus");
    // The customer switch starts hidden; a click on it goes to musteritusClick.
    musteritus->hide();
    connect(musteritus, &QPushButton::clicked, this, &TForm1::musteritusClick);
    row->addWidget(musteritus);

    // One loading indicator per tab load; each page gets its own (gifstokara the stock search's).
    for (const char *name :
        {"gifstokara", "gifyeniler", "gifkampanyali", "gifduyuru", "gifekstre", "gifoncekiler", "gifdosyalar"})
        row->addWidget(named(new TBusyIndicator(bar), name));
    // The stretch is the row's last item, so inserting at count() - 1 lands before it: with the
    // picture, the box, two buttons, the switch and seven indicators that is index 12.
    row->addStretch(1);

    central->layout()->addWidget(bar);
}

void TForm1::buildTabs(QWidget *central)
{
    sPageControl1 = named(new TPageControl(central), "sPageControl1");
    sPageControl1->setTabPosition(QTabWidget::North);
    // Without this the tabs would stretch across the whole bar instead of keeping 120 pixels each.
    sPageControl1->tabBar()->setExpanding(false);
    // Ten tabs of 120 px need 1,200 px; a narrower window (the stock grid's narrow layout is for
    // those) scrolls the tabs rather than refusing to shrink.
    sPageControl1->setUsesScrollButtons(true);
    sPageControl1->setIconSize(QSize(24, 24));
    // The style is scoped to this tab widget's own bar by its object name, so tab bars inside the
    // pages keep their look.
    sPageControl1->setStyleSheet(QStringLiteral(
        "#sPageControl1 > QTabBar { color: white; }"
        "#sPageControl1 > QTabBar::tab { min-width: 120px; max-width: 120px; height: 45px; padding: 0px; }"));
    sPageControl1->tabBar()->setFont(tahoma(13, false));

    // Each tab with its loading indicator in the search bar, where it has one.
    struct Sheet {
        const char *name;
        const char *caption;
        // An index into sekmeIkonu's pictures.
        int icon;
        // The object name of an indicator made in buildSearchBar; null for a tab that has none.
        const char *indicator;
    };
    const Sheet sheets[] = {
        {"sstoklistesi", "Stok Listesi", 0, "gifstokara"},
        {"ssepet", "Sepet", 8, nullptr},
        {"sonceki", "Önceki Siparişler", 3, "gifoncekiler"},
        {"sccariekstre", "Cari Ekstre", 1, "gifekstre"},
        {"syeniler", "Yeni Stoklar", 10, "gifyeniler"},
        {"skampanyali", "Kampanyalı Stoklar", 6, "gifkampanyali"},
        {"sTabSheetduyuru", "Duyurular", 5, "gifduyuru"},
        {"sTabbakiyeler", "Bakiyeler", 7, nullptr},
        {"ss", "Sanal Pos", 12, nullptr},
        {"tabdosyalar", "Dosyalar", 20, "gifdosyalar"},
    };
    for (const Sheet &s : sheets) {
        QWidget *sheet = named(new QWidget(sPageControl1), s.name);
        sPageControl1->addTab(sheet, sekmeIkonu(s.icon), QString::fromUtf8(s.caption));
        TBusyIndicator *indicator =
            s.indicator ? central->findChild<TBusyIndicator *>(QString::fromLatin1(s.indicator)) : nullptr;
        // The page stays null until buildPages assigns it.
        m_tabs.push_back({sheet, indicator, nullptr});
    }
    // The first tab is chosen before currentChanged is connected, so building the tabs calls
    // pageChanged for no page, and m_previousSheet already names the sheet the first change
    // leaves.
    m_previousSheet = sheet("sstoklistesi");
    sPageControl1->setCurrentWidget(m_previousSheet);
    connect(sPageControl1, &QTabWidget::currentChanged, this, &TForm1::pageChanged);
    // The cast relies on central's layout being the QVBoxLayout the constructor made; stretch 1
    // gives the tabs all spare height.
    static_cast<QVBoxLayout *>(central->layout())->addWidget(sPageControl1, 1);
}

// A linear search by object name over the ten tabs; an unknown name answers null, which
// setTabCaption and indexOf treat as no tab.
QWidget *TForm1::sheet(const char *name) const
{
    for (const Tab &t : m_tabs)
        if (t.sheet->objectName() == QLatin1String(name))
            return t.sheet;
    return nullptr;
}

PageContext TForm1::pageContext(QWidget *sheet)
{
    // Stays null for a sheet whose tab has no indicator, such as the basket's.
    TBusyIndicator *indicator = nullptr;
    for (const Tab &t : m_tabs)
        if (t.sheet == sheet)
            indicator = t.indicator;
    // m_basket is read when StokAc or quickOrder runs, not when the context is made, so the basket
    // page, built first, must not call those two while it is being constructed.
    return PageContext{.bagc = bagc,
        .sbilgi = sbilgi,
        .kolonKurallari = m_columnRules,
        .sheet = sheet,
        .indicator = indicator,
        .setCaption = [this, sheet](const QString &caption) { setTabCaption(sheet, caption); },
        .StokAc = [this](int stokno, Dataset &liste, const DialogFill &fill) { m_basket->StokAc(stokno, liste, fill); },
        .applyAction = [this](const QString &arama) { applyAction(arama); },
        .quickOrder = [this](const std::vector<PastedLine> &lines,
                          const std::vector<int> &parts) { m_basket->openQuickOrder(lines, parts); }};
}

void TForm1::buildPages()
{
    const auto add = [this](TabPage *page) {
        for (Tab &t : m_tabs)
            if (t.sheet == page->sheet())
                t.page = page;
    };
    // The basket page comes first because every later context's StokAc and quickOrder go to
    // m_basket.
    m_basket = new BasketPage(pageContext(sheet("ssepet")));
    add(m_basket);
    // After a choice in the basket the focus goes back to the search box, but only while the box
    // accepts input.
    connect(m_basket, &BasketPage::selectionDone, this, [this] {
        if (araedit->isEnabled())
            focusSearch();
    });

    add(new StatementPage(pageContext(sheet("sccariekstre"))));
    add(new SanalPosPage(pageContext(sheet("ss")), m_config.webAddress()));

    m_stock = new StockPage(pageContext(sheet("sstoklistesi")), SearchBar{araedit, SpeedButton2, SpeedButton1});
    add(m_stock);
    add(new OrdersPage(pageContext(sheet("sonceki"))));
    add(new BalancesPage(pageContext(sheet("sTabbakiyeler"))));
    // The row-limit note follows the indicators, so the box never moves under the cursor.
    m_searchRow->insertWidget(m_searchRow->count() - 1, m_stock->limitNote());

    m_newProducts = new NewProductsPage(pageContext(sheet("syeniler")));
    add(m_newProducts);
    m_campaign = new CampaignPage(pageContext(sheet("skampanyali")));
    add(m_campaign);
    m_announcements = new AnnouncementsPage(pageContext(sheet("sTabSheetduyuru")));
    add(m_announcements);
    add(new DocumentsPage(pageContext(sheet("tabdosyalar"))));
}

void TForm1::applyAction(const QString &arama)
{
    // Every action kind returns from its case; Nothing leaves the window as it is.
    switch (actionKind(arama)) {
    case ActionKind::Nothing:
        return;
    case ActionKind::Campaigns:
        // Customers without campaigns have no such tab to go to.
        if (sPageControl1->isTabVisible(sPageControl1->indexOf(sheet("skampanyali"))))
            sPageControl1->setCurrentWidget(sheet("skampanyali"));
        return;
    case ActionKind::NewProducts:
        sPageControl1->setCurrentWidget(sheet("syeniler"));
        return;
    case ActionKind::StockSearch:
        // The action's search text replaces the box's text and the stock page's search button
        // handler runs it at once.
        araedit->setText(actionSearchText(arama));
        m_stock->SpeedButton2Click();
        return;
    }
}

// Placed between the tabs and the bottom strip, following the constructor's order.
void TForm1::buildLegend(QWidget *central) { central->layout()->addWidget(makeStatusLegend(central)); }

void TForm1::buildBottom(QWidget *central)
{
    Panel5 = named(new QWidget(central), "Panel5");
    // 40 pixels holds only the scrolling text; the first load raises it to the bottom banner's
    // height plus 40 when one arrives.
    Panel5->setFixedHeight(40);
    auto *column = new QVBoxLayout(Panel5);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    RealTimeMarquee1 = named(new TMarquee(Panel5), "RealTimeMarquee1");
    RealTimeMarquee1->setFixedHeight(0);
    RealTimeMarquee1->hide();
    // One 1 by 1 picture item as a placeholder; the first load resizes item 0 to the bottom
    // banner's size.
    RealTimeMarquee1->addPictureItem(QSize(1, 1));
    column->addWidget(RealTimeMarquee1, 1);

    // Image3 stays hidden and only holds the bottom banner's pixmap; the marquee's paint hook
    // draws it at each item's top left, and draws nothing while the pixmap is empty.
    Image3 = named(new QLabel(Panel5), "Image3");
    Image3->hide();
    RealTimeMarquee1->setPaintHook([this](QPainter &p, const QRect &rect, int) {
        if (!Image3->pixmap().isNull())
            p.drawPixmap(rect.topLeft(), Image3->pixmap());
    });

    kayanyazi = named(new TMarquee(Panel5), "kayanyazi");
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(24);
    kayanyazi->setFont(arial);
    kayanyazi->setSpacing(5);
    kayanyazi->setFixedHeight(40);
    column->addWidget(kayanyazi);

    central->layout()->addWidget(Panel5);
}

void TForm1::buildMenu()
{
    Genelmenu = named(new QMenu(this), "Genelmenu");
    const auto item = [this](const char *name, const QString &caption) {
        QAction *a = Genelmenu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // Separators get object names and the text "-", so they can be found and told apart by name
    // like the items.
    const auto separator = [this](const char *name) {
        QAction *a = Genelmenu->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        a->setText(QStringLiteral("-"));
    };
    connect(item("M1", QStringLiteral("Mail Gönder")), &QAction::triggered, this, &TForm1::M1Click);
    separator("N8");
    connect(item("N4", QStringLiteral("Şifre Değiştirme İsteği")), &QAction::triggered, this, &TForm1::N4Click);
    separator("N3");
    // Created with an empty caption; its click goes to httpwwwvantorelcom1Click.
    httpwwwvantorelcom1 = item("httpwwwvantorelcom1", QString());
    separator("N2");
    QAction *hizli = item("quickOrderItem", QStringLiteral("Hızlı Sipariş"));
    hizli->setShortcut(keys::quickOrder);
    hizli->setShortcutContext(Qt::WindowShortcut);
    addAction(hizli); // the key works while the menu is closed
    connect(hizli, &QAction::triggered, this, [this] { m_basket->openQuickOrder(); });
    QAction *kisayollar = item("shortcutsItem", QStringLiteral("Kısayollar"));
    kisayollar->setShortcut(keys::shortcuts);
    kisayollar->setShortcutContext(Qt::WindowShortcut);
    addAction(kisayollar); // F1 works while the menu is closed
    separator("shortcutsSeparator");
    QAction *G1 = item("G1", QStringLiteral("Çıkış"));
    separator("N10");
    R1 = item("R1", QStringLiteral("Raporlar"));
    // The reports item is in the menu but hidden.
    R1->setVisible(false);
    // G1 leads to G1Click and R1 to R1Click; the quick order item opens the basket page's quick
    // order with no lines.
    connect(G1, &QAction::triggered, this, &TForm1::G1Click);
    connect(R1, &QAction::triggered, this, &TForm1::R1Click);
    connect(kisayollar, &QAction::triggered, this, &TForm1::showShortcuts);
    connect(httpwwwvantorelcom1, &QAction::triggered, this, &TForm1::httpwwwvantorelcom1Click);
}

void TForm1::buildShortcuts()
{
    // Escape in any list of the window comes back to the search box.
    setKeyboardHome(this, araedit);
    for (const QKeySequence &key : keys::search)
        connect(new QShortcut(key, this), &QShortcut::activated, this, &TForm1::focusSearch);
    // Bound by both the number of tab keys and the number of tabs: key i selects tab i, and tabs
    // past kTabKeys get no key.
    for (int i = 0; i < keys::kTabKeys && i < int(m_tabs.size()); ++i)
        connect(new QShortcut(keys::tab(i), this), &QShortcut::activated, this, [this, i] { selectTab(i); });
}

void TForm1::selectTab(int index)
{
    // A hidden or disabled tab is not selected, and focus stays where it was.
    if (!sPageControl1->isTabVisible(index) || !sPageControl1->isTabEnabled(index))
        return;
    sPageControl1->setCurrentIndex(index);
    // On to the tab's list, so the keys work there at once; a tab without one shows its focus
    // on the tab itself.
    // A list that is still loading is disabled and would take no focus.
    QWidget *entry = m_tabs[size_t(index)].page ? m_tabs[size_t(index)].page->keyboardEntry() : nullptr;
    (entry && entry->isEnabled() ? entry : sPageControl1->tabBar())->setFocus(Qt::ShortcutFocusReason);
}

void TForm1::showShortcuts()
{
    ShortcutsDialog dialog(this);
    dialog.exec();
}

void TForm1::setTabCaption(QWidget *sheet, const QString &caption)
{
    // -1 for a sheet not in the tab widget, which leaves every caption unchanged.
    const int i = sPageControl1->indexOf(sheet);
    if (i >= 0)
        sPageControl1->setTabText(i, caption);
}

void TForm1::pageChanged(int index)
{
    QWidget *current = sPageControl1->widget(index);
    const auto pageOf = [this](QWidget *sheet) -> TabPage * {
        for (const Tab &t : m_tabs)
            if (t.sheet == sheet)
                return t.page;
        return nullptr;
    };
    // The page being left is told only when it is not also the page reached; a sheet without a
    // page is skipped here and below.
    if (TabPage *previous = pageOf(m_previousSheet); previous && m_previousSheet != current)
        previous->hidden();
    m_previousSheet = current;
    if (TabPage *page = pageOf(current))
        page->shown();
}

} // namespace dovrek
