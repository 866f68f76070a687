/*
 * Builds and runs a dialog for choosing a customer account. It has a row of status buttons, a
 * search box, a grid over the CARILER dataset with a details panel beside it, and a popup menu of
 * balance and report actions. Every list change goes through fillList: one blocking server call,
 * then the answer is loaded into CARILER, money is formatted, columns are fitted and the first row
 * in view order is focused, which refills the details panel. The opener must set bag and bilgim
 * before any server action, because every call dereferences them. Choosing writes CARINO, code and
 * name into bilgim and accepts; the report actions fetch a PDF named by reportFileName into the
 * documents folder.
 */
#include "client/account/seccari.h"

#include "client/account/tarihsec.h"
#include "client/balances/bakiyesiparisler.h"
#include "client/shell/usertype.h"
#include "data/money.h"
#include "platform/folders.h"
#include "platform/processexit.h"
#include "rpc/serverfile.h"
#include "rpc/servercall.h"
#include "widgets/grid/gridview.h"
#include "widgets/grid/gridvisibilitystore.h"
#include "widgets/named.h"
#include "widgets/uppercase.h"
#include "wire/records.h"
#include "wire/wiredate.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace dovrek {

QString BuyukHarfCevir(const QString &s)
{
    QString out = s;
    // Only this one character is mapped: "ılık" becomes "ilik", while uppercase letters, including
    // the dotted "İ", pass through unchanged.
    out.replace(QChar(u'ı'), QLatin1Char('i'));
    return out;
}

// For example, "  ANKARı  " gives "ANKARi"; blanks inside the text are kept.
QString customerSearchText(const QString &boxText) { return BuyukHarfCevir(boxText).trimmed(); }

QString balanceCaption(const QVariant &tlbakiye, const QString &durum)
{
    const QString amount = moneyText(tlbakiye.isValid() ? tlbakiye.toDouble() : 0.0);
    // Without a DURUM the caption is the amount alone, with no trailing space.
    return durum.isEmpty() ? amount : amount + QLatin1Char(' ') + durum;
}

// Fetching the same report for the same account again yields the same name.
QString reportFileName(int rapno, int carino) { return QStringLiteral("rapor%1_%2.pdf").arg(rapno).arg(carino); }

namespace {

GridView *makeCustomerGrid(Dataset *cariler, QWidget *parent)
{
    GridOptions options{.gridName = QStringLiteral("cxGrid1"), .viewName = QStringLiteral("cxGrid1DBTableView1"), .footer = true};
    options.style.rowHeight = 28;
    options.style.headerHeight = 30;
    using S = Shown;
    const auto right = [](GridColumn c) { return rightAligned(std::move(c)); };
    // Captioned by their field names.
    std::vector<GridColumn> columns{
        gridColumn("CARINO", nullptr, S::Offered, 1, 84),
        gridColumn("CARIKOD", nullptr, S::Yes, 1, 204),
        gridColumn("CARIADI", nullptr, S::Yes, 1, 404),
        gridColumn("SATICISI", nullptr, S::Yes),
        right(gridColumn("TLBAKIYE", nullptr, S::Yes, 1, 84)),
        gridColumn("DURUM", nullptr, S::Yes, 1, 90),
        gridColumn("OZELKOD", nullptr, S::Offered, 1, 204),
        gridColumn("KOD1", nullptr, S::Offered, 1, 404),
        gridColumn("KOD2", nullptr, S::Offered, 1, 404),
        gridColumn("KOD3", nullptr, S::Offered, 1, 404),
        gridColumn("KOD4", nullptr, S::Offered, 1, 404),
        gridColumn("KOD5", nullptr, S::Offered, 1, 404),
        gridColumn("TEL1", nullptr, S::Offered, 1, 204),
        gridColumn("TEL2", nullptr, S::Offered, 1, 204),
        gridColumn("ILCE", nullptr, S::Offered, 1, 204),
        gridColumn("IL", nullptr, S::Offered, 1, 244),
        gridColumn("GSM", nullptr, S::Offered, 1, 204),
        right(gridColumn("SEPET", nullptr, S::Yes, 1, 84)),
        gridColumn("YETKILI", nullptr, S::Offered, 1, 404),
        right(gridColumn("INDIRIM", nullptr, S::Offered, 1, 84)),
        right(gridColumn("VADE", nullptr, S::Offered, 1, 84)),
        right(gridColumn("VADEKONTROLGUN", nullptr, S::Offered, 1, 84)),
        right(gridColumn("VADEKONTROLAY", nullptr, S::Offered, 1, 84)),
        gridColumn("VERGIDAIRESI", nullptr, S::Offered, 1, 204),
        gridColumn("VERGINO", nullptr, S::Offered, 1, 204),
        gridColumn("ADRES1", nullptr, S::Offered, 1, 404),
        gridColumn("ADRES2", nullptr, S::Offered, 1, 404),
        gridColumn("ANAGRUP", nullptr, S::Offered, 1, 204),
        gridColumn("ALTGRUP", nullptr, S::Offered, 1, 204),
        gridColumn("FAX1", nullptr, S::Offered, 1, 204),
        gridColumn("FAX2", nullptr, S::Offered, 1, 204),
        gridColumn("EMAIL", nullptr, S::Offered, 1, 404),
        right(gridColumn("ALINDI", nullptr, S::Yes)),
        right(gridColumn("ONAYLANDI", nullptr, S::Yes)),
        right(gridColumn("GORULDU", nullptr, S::Yes)),
        right(gridColumn("HAZIRLANDI", nullptr, S::Yes)),
        right(gridColumn("PARCALIHAZIRLANDI", nullptr, S::Yes)),
    };
    // Index 1 is CARIKOD, so the footer under the code column counts the listed accounts; this
    // index has to follow the order of the list above.
    columns[1].footer = FooterSummary::Count;
    auto *grid = new GridView(options, std::move(columns), parent);
    grid->setDataset(cariler);
    // The user's column visibility choices are kept through a store opened on its default file
    // name.
    grid->setVisibilityStore(std::make_shared<GridVisibilityStore>(GridVisibilityStore::defaultFileName()));
    return grid;
}

} // namespace

// Builds the widget tree but makes no server call; the status counts and the basket count appear
// only when the opener calls TusSonuclari and SepetSayisiYaz.
Tseccari::Tseccari(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("seccari"));
    setWindowTitle(QStringLiteral("Cari Seçimi"));
    auto *column = new QVBoxLayout(this);

    // The status buttons: their captions are the counts the opener fills.
    auto *buttons = new QHBoxLayout;
    // autoDefault is off so that Enter in the search box or the grid never presses a status
    // button.
    const auto statusButton = [this, buttons](const char *name, const char *hint, QStyle::StandardPixmap icon) {
        auto *b = named(new QPushButton(this), name);
        b->setToolTip(QString::fromUtf8(hint));
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(32, 32));
        b->setFixedSize(155, 60);
        b->setAutoDefault(false);
        b->setStyleSheet(QStringLiteral("QPushButton { color: red; font: bold 27px \"Tahoma\"; }"));
        buttons->addWidget(b);
        return b;
    };
    sBitBtn2 = statusButton("sBitBtn2", "Tüm Carileri Listeler", QStyle::SP_FileDialogListView);
    sepettus = statusButton("sepettus", "Sipariş sepetinde \r\nstok olan carileri listeler.", QStyle::SP_DriveFDIcon);
    alinditus = statusButton("alinditus", "Yeni Alınan \r\nSiparişleri Listeler", QStyle::SP_FileDialogNewFolder);
    onaylanditus = statusButton("onaylanditus", "Onaylanan Siparişler", QStyle::SP_DialogApplyButton);
    goruldutus = statusButton("goruldutus", "Görülen Siparişler", QStyle::SP_FileDialogContentsView);
    parcalihazirlandi = statusButton("parcalihazirlandi", "Eksik Hazırlanan siparişler", QStyle::SP_MessageBoxWarning);
    hazirlanditus = statusButton("hazirlanditus", "Hazırlanan Siparişler", QStyle::SP_DialogSaveButton);
    sevktus = statusButton("sevktus", "Sevk Edilen Siparişler", QStyle::SP_ArrowForward);
    // goruldutus alone starts with the caption 0; the other status buttons stay blank until
    // showCounts or SepetSayisiYaz writes them.
    goruldutus->setText(QStringLiteral("0"));
    buttons->addStretch(1);
    column->addLayout(buttons);

    NEdit1 = named(new QLineEdit(this), "NEdit1");
    NEdit1->setFixedWidth(620);
    NEdit1->setPlaceholderText(QStringLiteral("Cari kodu, adı, il, ilçe veya yetkili"));
    NEdit1->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(246, 249, 251); }"));
    forceUpperCase(NEdit1);
    column->addWidget(NEdit1);

    auto *splitter = named(new QSplitter(this), "Splitter1");
    // The grid reads CARILER directly, so the dataset must outlive it; the destructor makes sure
    // of that.
    cxGrid1 = makeCustomerGrid(&CARILER, splitter);
    splitter->addWidget(cxGrid1);
    GroupBox1 = named(new QGroupBox(QStringLiteral("Cari Bilgileri"), splitter), "GroupBox1");
    GroupBox1->setFixedWidth(380);
    auto *form = new QFormLayout(GroupBox1);
    // Value labels are selectable so a field can be copied, and they wrap so long addresses fit
    // the fixed-width panel.
    const auto value = [this](const char *name) {
        auto *l = named(new QLabel(GroupBox1), name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setWordWrap(true);
        return l;
    };
    const auto row = [&form](const char *caption, QWidget *w) { form->addRow(QString::fromUtf8(caption), w); };
    row("CariKod:", carikod = value("carikod"));
    row("Cari Adı:", cariadi = value("cariadi"));
    row("Yetkili:", yetkili = value("yetkili"));
    row("Özel Kod:", ozelkod = value("ozelkod"));
    row("Ana Grup:", anagrup = value("anagrup"));
    row("Alt Grup:", altgrup = value("altgrup"));
    row("Adres:", adres1 = value("adres1"));
    // Rows with an empty caption continue the row above: the second address line,
    // district/province, the second phone and the second fax.
    form->addRow(QString(), adres2 = value("adres2"));
    form->addRow(QString(), ilce = value("ilce"));
    row("Vergi D.:", vergi = value("vergi"));
    row("Telefon:", telefon1 = value("telefon1"));
    form->addRow(QString(), telefon2 = value("telefon2"));
    row("Fax:", fax1 = value("fax1"));
    form->addRow(QString(), fax2 = value("fax2"));
    row("Gsm:", gsm = value("gsm"));
    row("E-mail:", email = value("email"));
    row("İndirim %:", indirim = value("indirim"));
    row("Vade (Gün):", vade = value("vade"));
    row("Bakiye:", bakiye = value("bakiye"));
    bakiye->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The balance alone does not wrap, which keeps the amount and its side on one line.
    bakiye->setWordWrap(false);
    bakiye->setMinimumWidth(100);
    splitter->addWidget(GroupBox1);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // The panel stays hidden until a usable row is focused; the focus handler shows or hides it.
    GroupBox1->hide();
    column->addWidget(splitter, 1);

    auto *bottom = new QHBoxLayout;
    Button1 = named(new QPushButton(QStringLiteral("Seç"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("Vazgeç"), this), "Button2");
    // Enter belongs to the search box and the list, never to a default button.
    for (QPushButton *b : {Button1, Button2})
        b->setAutoDefault(false);
    bottom->addWidget(Button1);
    bottom->addStretch(1);
    bottom->addWidget(Button2);
    column->addLayout(bottom);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    // Each menu action, when triggered, calls the given member function on this dialog.
    const auto item = [this](const char *name, const char *caption, void (Tseccari::*click)()) {
        QAction *a = PopupMenu1->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, click);
        return a;
    };
    B1 = item("B1", "Bakiyelerini Göster", &Tseccari::B1Click);
    PopupMenu1->addSeparator();
    C1 = item("C1", "Cari Özeti Göster", &Tseccari::C1Click);
    CariAlSatTablosuSatcl1 = item("CariAlSatTablosuSatcl1", "Cari Alış Satış Tablosu (Satıcılı)", &Tseccari::CariAlSatTablosuSatcl1Click);
    CariTopluAlacakVadeleri1 = item("CariTopluAlacakVadeleri1", "Cari Toplu Alacak Vadeleri", &Tseccari::CariTopluAlacakVadeleri1Click);
    cxGrid1->setPopupMenu(PopupMenu1);

    // After the search the text is selected, so the next thing typed replaces it.
    connect(NEdit1, &QLineEdit::returnPressed, this, [this] {
        Ara();
        NEdit1->selectAll();
        NEdit1->setFocus();
    });
    connect(sBitBtn2, &QPushButton::clicked, this, &Tseccari::sBitBtn2Click);
    connect(sepettus, &QPushButton::clicked, this, &Tseccari::sepettusClick);
    // Buttons map to list numbers 2–7; number 1 is the basket list sent by sepettusClick, and
    // every number goes to the server through SepetGoster.
    const std::pair<QPushButton *, int> lists[] = {{alinditus, 2}, {onaylanditus, 3}, {goruldutus, 4}, {parcalihazirlandi, 5},
        {hazirlanditus, 6}, {sevktus, 7}};
    // Each lambda keeps its own copy of n.
    for (const auto &[button, n] : lists)
        connect(button, &QPushButton::clicked, this, [this, n = n] { SepetGoster(n); });
    connect(cxGrid1, &GridView::focusedRecordChanged, this, &Tseccari::cxGrid1DBTableView1FocusedRecordChanged);
    // A double click chooses the focused row, exactly as "Seç" does.
    connect(cxGrid1, &GridView::recordDoubleClicked, this, [this] { CariSec(); });
    connect(Button1, &QPushButton::clicked, this, &Tseccari::CariSec);
    connect(Button2, &QPushButton::clicked, this, &Tseccari::Button2Click);
}

Tseccari::~Tseccari()
{
    // Member destructors run after this body, while Qt children are deleted later still, in the
    // QObject destructor; deleting the grid here keeps it from reading CARILER once the dataset is
    // gone.
    delete cxGrid1; // it reads CARILER
}

void Tseccari::SepetSayisiYaz()
{
    // A count of zero or less leaves the button blank; a failed call leaves the caption as it was.
    serverCall(*bag, Via::Main, Report::Errors, [this](TServerMethods1Client &proxy) {
        const qint32 n = proxy.SepetSayisi(bilgim->copy());
        sepettus->setText(n > 0 ? QString::number(n) : QString());
    });
}

// The counts are shown only when the call succeeds; a null answer still counts as success and
// shows the values of a freshly made TTusSonuclari.
void Tseccari::TusSonuclari()
{
    TTusSonuclari counts;
    if (serverCall(*bag, Via::Main, Report::Errors, [&counts, this](TServerMethods1Client &proxy) {
            if (const TTusSonuclari *t = proxy.TusSonuclariVer(bilgim->copy()))
                counts.Kopyala(*t);
        }))
        showCounts(counts);
}

void Tseccari::showCounts(const TTusSonuclari &c)
{
    alinditus->setText(QString::number(c.Alindi()));
    onaylanditus->setText(QString::number(c.Onaylandi()));
    goruldutus->setText(QString::number(c.Goruldu()));
    parcalihazirlandi->setText(QString::number(c.ParcaliHazirlandi()));
    hazirlanditus->setText(QString::number(c.Hazirlandi()));
    sevktus->setText(QString::number(c.SevkEdildi()));
}

// A failed call and a null table both return early and leave CARILER and the grid untouched.
void Tseccari::fillList(const std::function<const TableData *(TServerMethods1Client &)> &call)
{
    TableData rows;
    bool answered = false;
    if (!serverCall(*bag, Via::Main, Report::Errors, [&](TServerMethods1Client &proxy) {
            if (const TableData *t = call(proxy)) {
                rows = *t;
                answered = true;
            }
        })
        || !answered)
        return;
    // Controls are off during the load and the money formatting, so the grid is not updated for
    // each change.
    CARILER.disableControls();
    CARILER.load(std::move(rows));
    ParaDuzenle(CARILER);
    CARILER.enableControls();
    cxGrid1->bestFit();
    // The first row as the grid shows it is focused, not the dataset's first record; the panel is
    // then refreshed for whatever row is focused, which hides it when the list is empty.
    const std::vector<int> order = cxGrid1->recordsInViewOrder();
    if (!order.empty())
        cxGrid1->setFocusedRecord(order.front());
    cxGrid1DBTableView1FocusedRecordChanged(cxGrid1->focusedRecord());
}

void Tseccari::Ara()
{
    const QString aranan = customerSearchText(NEdit1->text());
    // aranan is captured by reference; this is sound because the lambda runs inside fillList,
    // before Ara returns.
    fillList([this, &aranan](TServerMethods1Client &proxy) { return proxy.CariAra(bilgim->copy(), aranan); });
}

void Tseccari::SepetGoster(int n)
{
    fillList([this, n](TServerMethods1Client &proxy) { return proxy.CariSepetVer(bilgim->copy(), n); });
}

void Tseccari::sBitBtn2Click()
{
    // Clearing first makes Ara search with an empty text, which the button's hint describes as
    // listing all accounts.
    NEdit1->clear();
    Ara();
    NEdit1->selectAll();
    NEdit1->setFocus();
}

void Tseccari::sepettusClick()
{
    SepetGoster(1);
    NEdit1->selectAll();
    NEdit1->setFocus();
}

void Tseccari::cxGrid1DBTableView1FocusedRecordChanged(int row)
{
    // A row outside 0..recordCount−1, such as after an empty load, hides the panel instead of
    // leaving stale values in it.
    if (row < 0 || row >= CARILER.recordCount()) {
        GroupBox1->hide();
        return;
    }
    const GridRow r(&CARILER, row);
    const auto text = [&r](const char *field) { return r.text(QString::fromLatin1(field)); };
    carikod->setText(text("CARIKOD"));
    cariadi->setText(text("CARIADI"));
    yetkili->setText(text("YETKILI"));
    ozelkod->setText(text("OZELKOD"));
    anagrup->setText(text("ANAGRUP"));
    altgrup->setText(text("ALTGRUP"));
    adres1->setText(text("ADRES1"));
    adres2->setText(text("ADRES2"));
    // Combined fields read like "KADIKÖY/İSTANBUL"; when both parts are empty the label shows only
    // "/".
    ilce->setText(text("ILCE") + QLatin1Char('/') + text("IL"));
    vergi->setText(text("VERGIDAIRESI") + QLatin1Char('/') + text("VERGINO"));
    telefon1->setText(text("TEL1"));
    telefon2->setText(text("TEL2"));
    fax1->setText(text("FAX1"));
    fax2->setText(text("FAX2"));
    gsm->setText(text("GSM"));
    email->setText(text("EMAIL"));
    indirim->setText(text("INDIRIM"));
    vade->setText(text("VADE"));
    bakiye->setText(balanceCaption(r.value(QStringLiteral("TLBAKIYE")), r.asString(QStringLiteral("DURUM"))));
    GroupBox1->show();
}

// Returns 0 both when no row is usable and when the row's CARINO is 0; the report handlers stop on
// any value of 0 or less.
int Tseccari::focusedAccount(QString *satici) const
{
    const int row = cxGrid1->focusedRecord();
    if (row < 0 || row >= CARILER.recordCount())
        return 0;
    const GridRow r(&CARILER, row);
    if (satici)
        *satici = r.asString(QStringLiteral("SATICISI"));
    return int(r.asInteger(QStringLiteral("CARINO")));
}

void Tseccari::CariSec()
{
    const int row = cxGrid1->focusedRecord();
    if (row < 0 || row >= CARILER.recordCount())
        return;
    const GridRow r(&CARILER, row);
    const int carino = int(r.asInteger(QStringLiteral("CARINO")));
    // A non-positive account number is refused without a message: the dialog stays open and bilgim
    // is not touched.
    if (carino <= 0)
        return;
    // bilgim is written before accept, so the opener can read the choice as soon as exec returns.
    bilgim->setCARINO(carino);
    bilgim->setcarikod(r.asString(QStringLiteral("CARIKOD")));
    bilgim->setCariAdi(r.asString(QStringLiteral("CARIADI")));
    accept();
}

void Tseccari::Button2Click()
{
    terminateProcess(0);
    reject(); // only reached when a test intercepted the exit
}

void Tseccari::B1Click()
{
    // Only the focused row is checked here, not the account number, so carino may reach the
    // balance window as 0.
    if (cxGrid1->focusedRecord() < 0)
        return;
    const int carino = focusedAccount();
    // The balance window is modal, built on the stack with this dialog as its parent, and loads
    // its data through BakiyeAlalim before exec.
    Tbakiyesiparisler w(*bag, *bilgim, carino, this);
    // Every salesperson sees the stock figures; price rights add the first price and "Fiyat Değiştir".
    w.applyUserType(userTypeAdaptation(bilgim->MusteriTipi()).columns);
    w.setWindowState(Qt::WindowMaximized);
    w.BakiyeAlalim();
    w.exec();
}

bool Tseccari::RaporAl(int rapno, int carino, const QDate &tarih1, const QDate &tarih2, const QString &SATICI)
{
    ServerFile file;
    file.folder = GetBelgelerim();
    file.name = reportFileName(rapno, carino);
    const qint32 idno = bilgim->Sirano();
    // The fetch lambda copies every argument, including the dates and SATICI, so it does not
    // depend on this call's stack.
    file.fetch = [=](TServerMethods1Client &proxy, qint64 &announced) -> QIODevice * {
        // Both bounds are converted with toWireDate; single-date reports pass the same day twice.
        return proxy.RaporGetir(rapno, rapno, idno, carino, SATICI, toWireDate(tarih1), toWireDate(tarih2), announced);
    };
    // The call result is reduced to a bool: false means nothing was saved.
    return bool(fetchServerFile(*bag, Via::Main, Report::Errors, file));
}

void Tseccari::C1Click()
{
    QString satici;
    const int carino = focusedAccount(&satici);
    if (carino <= 0)
        return;
    if (const auto d = Ttarihsec::ask(this, Ttarihsec::OneDate))
        RaporAl(6, carino, d->first, d->first, satici);
}

void Tseccari::CariAlSatTablosuSatcl1Click()
{
    QString satici;
    const int carino = focusedAccount(&satici);
    if (carino <= 0)
        return;
    if (const auto d = Ttarihsec::ask(this, Ttarihsec::Range))
        RaporAl(7, carino, d->first, d->second, satici);
}

void Tseccari::CariTopluAlacakVadeleri1Click()
{
    // A user whose MusteriTipi is 1 sends their own name as the salesperson; every other type
    // sends ".". No focused row is needed here.
    const QString satici = bilgim->MusteriTipi() == 1 ? bilgim->ADI() : QStringLiteral(".");
    if (const auto d = Ttarihsec::ask(this, Ttarihsec::OneDate))
        RaporAl(6, 0, d->first, d->first, satici);
}

void Tseccari::FormShow()
{
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        // Fills the available area less 50 pixels on each side: a 1920×1040 area at 0,0 gives
        // 50,50 and 1820×940.
        setGeometry(area.x() + 50, area.y() + 50, area.width() - 100, area.height() - 100);
    }
    NEdit1->setFocus();
}

void Tseccari::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every show, so the size and the search-box focus are set again whenever the dialog
    // reappears.
    FormShow();
}

} // namespace dovrek
