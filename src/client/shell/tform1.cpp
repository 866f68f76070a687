#include "client/shell/tform1.h"
#include "widgets/named.h"
#include "client/resources.h"

#include "client/pictures.h"
#include "client/stock/stoksekmesi.h"
#include "platform/async.h"
#include "widgets/countedtab.h"
#include "widgets/gifresim.h"
#include "widgets/grid/gridicons.h"
#include "widgets/marquee.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrek {

namespace {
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
    initClientResources();
    setObjectName(QStringLiteral("Form1"));
    setFont(tahoma(13, true));
    resize(1350, 652);

    auto *central = named(new QWidget(this), "central");
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    buildMenus();
    buildHeader(central);
    buildSearchBar(central);
    buildPages(central);
    buildBasketPage();
    buildLegend(central);
    buildBottom(central);

    stokSekmesi = new StokSekmesi(*this);
    cxGrid1 = stokSekmesi->grid();
}

TForm1::~TForm1()
{
    // The first load's worker reads bagc and sbilgi: let it end while they exist.
    JobGuard::waitForIdle(30000);
}

void TForm1::buildHeader(QWidget *central)
{
    Panel1 = named(new QWidget(central), "Panel1");
    Panel1->setFixedHeight(100);
    // The application's style sheet decides fonts of the widgets it styles; say it there.
    Panel1->setStyleSheet(QStringLiteral("QLabel { font: bold 13px \"Tahoma\"; }"));
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(6, 0, 6, 0);

    auto *logo = named(new QLabel(Panel1), "Image1");
    logo->setPixmap(logoResmi(QSize(260, 90)));
    row->addWidget(logo);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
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
    grid->setColumnStretch(1, 1);
    row->addSpacing(16);
    row->addLayout(grid, 1);

    GifResim1 = named(new TGifResim(Panel1), "GifResim1");
    GifResim1->setStillPicture(varsayilanBanner(QSize(409, 100)));
    GifResim1->setAutoSize(true);
    GifResim1->setAnimate(true);
    row->addWidget(GifResim1);

    Button3 = named(new QToolButton(Panel1), "Button3");
    Button3->setIcon(menuIkonu());
    Button3->setIconSize(QSize(32, 32));
    Button3->setPopupMode(QToolButton::MenuButtonPopup);
    Button3->setMenu(Genelmenu);
    row->addWidget(Button3);

    central->layout()->addWidget(Panel1);

    RxGIFAnimator2 = named(new TGifResim(central), "RxGIFAnimator2");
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
    musteritus->hide();
    connect(musteritus, &QPushButton::clicked, this, &TForm1::musteritusClick);
    row->addWidget(musteritus);

    const auto indicator = [&](TBusyIndicator *&w, const char *name) {
        w = named(new TBusyIndicator(bar), name);
        row->addWidget(w);
    };
    indicator(gifstokara, "gifstokara");
    indicator(gifyeniler, "gifyeniler");
    indicator(gifkampanyali, "gifkampanyali");
    indicator(gifduyuru, "gifduyuru");
    indicator(gifekstre, "gifekstre");
    indicator(gifoncekiler, "gifoncekiler");
    indicator(gifdosyalar, "gifdosyalar");
    row->addStretch(1);

    central->layout()->addWidget(bar);
}

void TForm1::buildPages(QWidget *central)
{
    sPageControl1 = named(new TPageControl(central), "sPageControl1");
    sPageControl1->setTabPosition(QTabWidget::North);
    sPageControl1->tabBar()->setExpanding(false);
    // Ten tabs of 120 px need 1,200 px; a narrower window (the stock grid's narrow layout is for
    // those) scrolls the tabs rather than refusing to shrink.
    sPageControl1->setUsesScrollButtons(true);
    sPageControl1->setIconSize(QSize(24, 24));
    sPageControl1->setStyleSheet(QStringLiteral(
        "#sPageControl1 > QTabBar { color: white; }"
        "#sPageControl1 > QTabBar::tab { min-width: 120px; max-width: 120px; height: 45px; padding: 0px; }"));
    sPageControl1->tabBar()->setFont(tahoma(13, false));

    struct Sayfa {
        QWidget **sheet;
        const char *name;
        const char *caption;
        int icon;
    };
    const Sayfa sayfalar[] = {
        {&sstoklistesi, "sstoklistesi", "Stok Listesi", 0},
        {&ssepet, "ssepet", "Sepet", 8},
        {&sonceki, "sonceki", "Önceki Siparişler", 3},
        {&sccariekstre, "sccariekstre", "Cari Ekstre", 1},
        {&syeniler, "syeniler", "Yeni Stoklar", 10},
        {&skampanyali, "skampanyali", "Kampanyalı Stoklar", 6},
        {&sTabSheetduyuru, "sTabSheetduyuru", "Duyurular", 5},
        {&sTabbakiyeler, "sTabbakiyeler", "Bakiyeler", 7},
        {&ss, "ss", "Sanal Pos", 12},
        {&tabdosyalar, "tabdosyalar", "Dosyalar", 20},
    };
    for (const Sayfa &s : sayfalar) {
        *s.sheet = named(new QWidget(sPageControl1), s.name);
        sPageControl1->addTab(*s.sheet, sekmeIkonu(s.icon), QString::fromUtf8(s.caption));
    }
    auto *sanalPos = new QVBoxLayout(ss);
    sitem = named(new QWidget(ss), "sitem");
    sanalPos->addWidget(sitem);

    sPageControl1->setCurrentWidget(sstoklistesi);
    m_oncekiSayfa = sstoklistesi;
    connect(sPageControl1, &QTabWidget::currentChanged, this, &TForm1::pageChanged);
    static_cast<QVBoxLayout *>(central->layout())->addWidget(sPageControl1, 1);
}

void TForm1::buildLegend(QWidget *central)
{
    auto *lejant = named(new QWidget(central), "Panel3");
    lejant->setFixedHeight(27);
    auto *row = new QHBoxLayout(lejant);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(2);
    const QString stil = QStringLiteral("color: rgb(67, 76, 88); font-size: 11px; font-weight: bold;");
    auto *baslik = new QLabel(QStringLiteral("Durum Açıklaması:    "), lejant);
    baslik->setStyleSheet(stil);
    row->addWidget(baslik);
    const std::pair<int, const char *> durumlar[] = {{1, " Stok mevcut  "}, {2, " Telefon Açınız  "}, {3, " Yolda  "},
        {5, " Tedarik Sürecinde "}, {4, " Özel Sipariş  "}, {0, " Yok  "}};
    for (const auto &[kod, metin] : durumlar) {
        auto *ikon = new QLabel(lejant);
        ikon->setPixmap(GridIcons::status(kod, 16, devicePixelRatioF()));
        row->addWidget(ikon);
        auto *yazi = new QLabel(QString::fromUtf8(metin), lejant);
        yazi->setStyleSheet(stil);
        row->addWidget(yazi);
    }
    row->addStretch(1);
    central->layout()->addWidget(lejant);
}

void TForm1::buildBottom(QWidget *central)
{
    Panel5 = named(new QWidget(central), "Panel5");
    Panel5->setFixedHeight(40);
    auto *column = new QVBoxLayout(Panel5);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    RealTimeMarquee1 = named(new TMarquee(Panel5), "RealTimeMarquee1");
    RealTimeMarquee1->setFixedHeight(0);
    RealTimeMarquee1->hide();
    RealTimeMarquee1->addPictureItem(QSize(1, 1));
    column->addWidget(RealTimeMarquee1, 1);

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

void TForm1::buildMenus()
{
    Genelmenu = named(new QMenu(this), "Genelmenu");
    const auto item = [this](QAction *&a, const char *name, const QString &caption) {
        a = Genelmenu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
    };
    const auto separator = [this](QAction *&a, const char *name) {
        a = Genelmenu->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        a->setText(QStringLiteral("-"));
    };
    item(M1, "M1", QStringLiteral("Mail Gönder"));
    separator(N8, "N8");
    item(N4, "N4", QStringLiteral("Şifre Değiştirme İsteği"));
    separator(N3, "N3");
    item(httpwwwvantorelcom1, "httpwwwvantorelcom1", QString());
    separator(N2, "N2");
    item(G1, "G1", QStringLiteral("Çıkış"));
    separator(N10, "N10");
    item(R1, "R1", QStringLiteral("Raporlar"));
    R1->setVisible(false);
    connect(G1, &QAction::triggered, this, &TForm1::G1Click);
    connect(httpwwwvantorelcom1, &QAction::triggered, this, &TForm1::httpwwwvantorelcom1Click);

    const auto popup = [this](QMenu *&menu, const char *name, std::initializer_list<std::pair<const char *, const char *>> items) {
        menu = named(new QMenu(this), name);
        for (const auto &[objectName, caption] : items)
            menu->addAction(QString::fromUtf8(caption))->setObjectName(QString::fromLatin1(objectName));
    };
    popup(popstok, "popstok", {{"S2", "Sepete Ekle"}, {"B1", "Sipariş Bakiyeleriniz"}, {"S3", "Siparişleri Göster"}});
    popup(PopupMenu1, "PopupMenu1", {{"Deitir1", "Satır Değiştir"}, {"SatrSil1", "Satır Sil"}, {"HepsiniSil1", "Hepsini Sil"}});
    popup(poponceki, "poponceki",
        {{"S1", "Siparişi İncele"}, {"T1", "Tüm Siparişler"}, {"SipariBakiyeleriniz1", "Sipariş Bakiyeleriniz"}});
    popup(popekstre, "popekstre", {{"H1", "Hareket İncele"}});
}

void TForm1::setTabCaption(QWidget *page, const QString &caption)
{
    const int i = sPageControl1->indexOf(page);
    if (i >= 0)
        sPageControl1->setTabText(i, caption);
}

QString TForm1::tabCaption(QWidget *page) const
{
    const int i = sPageControl1->indexOf(page);
    return i >= 0 ? sPageControl1->tabText(i) : QString();
}

void TForm1::pageChanged(int index)
{
    QWidget *page = sPageControl1->widget(index);
    if (m_oncekiSayfa == sTabbakiyeler && page != sTabbakiyeler)
        sTabbakiyelerHide();
    m_oncekiSayfa = page;
    if (page == ssepet)
        ssepetShow();
    else if (page == sonceki)
        soncekiShow();
    else if (page == sccariekstre)
        sccariekstreShow();
    else if (page == syeniler)
        syenilerShow();
    else if (page == skampanyali)
        skampanyaliShow();
    else if (page == sTabSheetduyuru)
        sTabSheetduyuruShow();
    else if (page == sTabbakiyeler)
        sTabbakiyelerShow();
    else if (page == ss)
        ssShow();
    else if (page == tabdosyalar)
        tabdosyalarShow();
}

} // namespace dovrek
