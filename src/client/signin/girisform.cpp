/*
 * Runs the sign-in dialog. It builds fixed-position controls, fills the name and password from
 * ayar.ini, and on "Giriş" fetches the external address in one background job, then asks the
 * server in a second job for the record keyed by this workstation's ID. The record's version,
 * existence, name and password, and active flag are checked in that order. A failed check
 * re-enables the button through yenidenDene, a missing record opens the request form and ends the
 * process, and success saves the credentials, lets salespeople choose an account and accepts.
 * m_signingIn blocks a second sign-in while one runs.
 */
#include "client/signin/girisform.h"

#include "client/account/seccari.h"
#include "client/content/dosyaindir.h"
#include "client/signin/disip.h"
#include "client/pictures.h"
#include "client/users/formistekyeni.h"
#include "client/version.h"
#include "platform/async.h"
#include "platform/folders.h"
#include "platform/identity.h"
#include "platform/inifile.h"
#include "platform/processexit.h"
#include "rpc/servercall.h"
#include "widgets/gifresim.h"
#include "widgets/uppercase.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dovrek {

namespace {
// Section of ayar.ini that holds the remembered name, password and remember flag.
const QString kBolum = QStringLiteral("kullanici");
// Used both for a wrong name or password and for an inactive account, so the user sees the same
// words in either case.
const QString kHataliGiris = QStringLiteral("Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !");

// Makes the white-on-blue caption label that sits above each edit box; it is parented to the
// dialog, which deletes it with itself.
QLabel *baslikEtiketi(QWidget *parent, const char *name, const QString &text, const QRect &at)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(at);
    l->setStyleSheet(QStringLiteral("color: white; background-color: rgb(26, 64, 112);"));
    return l;
}
} // namespace

// buildControls must run first, because IsimYukle writes into benihatirla, adi and sifre.
Tgirisform::Tgirisform(QWidget *owner, DeploymentConfig config)
    : QDialog(owner)
    , m_config(std::move(config))
{
    buildControls();
    FormCreate();
}

void Tgirisform::buildControls()
{
    setObjectName(QStringLiteral("girisform"));
    setWindowTitle(QStringLiteral("Giriş"));
    // A window of its own, with a place on the taskbar, although its owner (the main window) is
    // not shown yet; only a title and a close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    // The fixed 368×550 size matches the background picture in Image1; every control is placed
    // with absolute geometry and no layout.
    setFixedSize(368, 550);

    // Created first, so the labels and edits created later are drawn above the background.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 368, 550);
    Image1->setPixmap(girisArkaPlan(QSize(368, 550)));

    RxLabel1 = new QLabel(this);
    RxLabel1->setObjectName(QStringLiteral("RxLabel1"));
    RxLabel1->setText(QStringLiteral("Dovrek Otomotiv Yedek Parça A.Ş.\nOrganize Sanayi Bölgesi 4. Cadde No: 12\n"
                                     "Sincan / Ankara\nTel: 0 312 000 00 00\nb2b@dovrek.com.tr"));
    RxLabel1->setAlignment(Qt::AlignCenter);
    RxLabel1->setWordWrap(true);
    QFont af(QStringLiteral("Arial"));
    af.setPixelSize(15);
    af.setBold(true);
    RxLabel1->setFont(af);
    RxLabel1->setStyleSheet(QStringLiteral("color: rgb(26, 64, 112); background: transparent;"));
    RxLabel1->setGeometry(10, 400, 348, 135);

    Label1 = baslikEtiketi(this, "Label1", QStringLiteral(" Kullanıcı Adı:"), QRect(40, 190, 288, 22));
    adi = new QLineEdit(this);
    adi->setObjectName(QStringLiteral("adi"));
    adi->setGeometry(40, 214, 288, 30);
    // Both fields are forced to upper case, and the later comparison with the record's ADI and
    // SIFRE is exact, so the stored values must be upper case to match.
    forceUpperCase(adi);

    Label2 = baslikEtiketi(this, "Label2", QStringLiteral(" Şifre:"), QRect(40, 254, 288, 22));
    sifre = new QLineEdit(this);
    sifre->setObjectName(QStringLiteral("sifre"));
    sifre->setGeometry(40, 278, 288, 30);
    sifre->setEchoMode(QLineEdit::Password);
    forceUpperCase(sifre);

    benihatirla = new QCheckBox(QStringLiteral("Beni hatırla"), this);
    benihatirla->setObjectName(QStringLiteral("benihatirla"));
    // Checked by default; IsimYukle keeps this default when ayar.ini has no "hatırla" key.
    benihatirla->setChecked(true);
    benihatirla->setGeometry(40, 316, 200, 22);
    benihatirla->setStyleSheet(QStringLiteral("background: transparent;"));

    Button1 = new QPushButton(QStringLiteral("Giriş"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(40, 348, 136, 36);
    // autoDefault is off on both buttons, so the dialog's default-button handling never clicks one
    // on Enter; eventFilter decides what Enter does.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &Tgirisform::Button1Click);

    Button2 = new QPushButton(QStringLiteral("Vazgeç"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(192, 348, 136, 36);
    Button2->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &Tgirisform::Button2Click);

    // The busy indicator is shown by GosterAnim when a sign-in starts and hidden by GizleDurdur
    // when the attempt ends.
    RxGIFAnimator1 = new TBusyIndicator(this);
    RxGIFAnimator1->setObjectName(QStringLiteral("RxGIFAnimator1"));
    RxGIFAnimator1->setFixedSize(28, 28);
    RxGIFAnimator1->move(170, 150);

    // With the filter, Enter in the name box moves to the password, and Enter in the password box
    // starts the sign-in.
    adi->installEventFilter(this);
    sifre->installEventFilter(this);
    setTabOrder(adi, sifre);
    setTabOrder(sifre, benihatirla);
    setTabOrder(benihatirla, Button1);
    setTabOrder(Button1, Button2);
    adi->setFocus();
}

void Tgirisform::FormCreate()
{
    // The workstation ID is read once here; AnaBilgiAlDogrumu sends it to the server as the key of
    // the account lookup.
    idsi = BilgisayarIDVer();
    IsimYukle();
}

QString Tgirisform::ayarDosyasi() { return GetAppDataDir() + QStringLiteral("/ayar.ini"); }

// Without an ini file the controls keep their defaults: remember checked and both fields empty.
// With remember off, only the checkbox is restored and the fields stay empty.
void Tgirisform::IsimYukle()
{
    IniFile ini(ayarDosyasi());
    if (!ini.exists())
        return;
    benihatirla->setChecked(ini.readBool(kBolum, QStringLiteral("hatırla"), true));
    if (benihatirla->isChecked()) {
        adi->setText(ini.readString(kBolum, QStringLiteral("isim")));
        sifre->setText(ini.readString(kBolum, QStringLiteral("sifre")));
    }
}

// Writes the name and password whatever the checkbox says; the checkbox only decides whether
// IsimYukle puts them back. Devamet calls this after the name and password matched the server's
// record.
void Tgirisform::IsimKaydet()
{
    IniFile ini(ayarDosyasi());
    ini.writeString(kBolum, QStringLiteral("isim"), adi->text());
    ini.writeString(kBolum, QStringLiteral("sifre"), sifre->text());
    ini.writeBool(kBolum, QStringLiteral("hatırla"), benihatirla->isChecked());
}

// Only Enter and Return presses on adi and sifre are taken. Both handlers return true, so the key
// reaches neither the line edit nor the dialog; every other event goes to the base class.
bool Tgirisform::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == adi)
                return adiKeyDown();
            if (watched == sifre)
                return sifreKeyDown();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A blank name (spaces only) beeps and warns. Otherwise focus moves to the password with its text
// selected, so typing replaces it.
bool Tgirisform::adiKeyDown()
{
    if (adi->text().trimmed().isEmpty()) {
        playSound(SystemSound::Hand);
        BenimMesaj(QStringLiteral("Lütfen kullanıcı adını giriniz !"), MsgDlgType::Warning, MsgDlgBtn::OK, MsgDlgBtn::OK);
        adi->selectAll();
        adi->setFocus();
        return true;
    }
    sifre->setFocus();
    sifre->selectAll();
    return true;
}

// While a sign-in runs, Enter is swallowed; a blank password warns; otherwise Enter takes the same
// path as the button.
bool Tgirisform::sifreKeyDown()
{
    if (m_signingIn)
        return true;
    if (sifre->text().trimmed().isEmpty()) {
        playSound(SystemSound::Hand);
        BenimMesaj(QStringLiteral("Lütfen kullanıcı şifresini giriniz !"), MsgDlgType::Warning, MsgDlgBtn::OK, MsgDlgBtn::OK);
        sifre->selectAll();
        sifre->setFocus();
        return true;
    }
    Button1Click();
    return true;
}

void Tgirisform::Button1Click()
{
    // A second sign-in would write into the record and the dialog after the first one ended.
    if (m_signingIn)
        return;
    // Set before the job starts. It is cleared only by yenidenDene or by Devamet's empty-address
    // branch, so Enter and clicks are ignored until then.
    m_signingIn = true;
    Button1->setText(QStringLiteral("Bağlanıyor..."));
    Button1->setEnabled(false);
    RxGIFAnimator1->GosterAnim();
    struct Durum {
        QString i;
    };
    // The job writes its result into a shared holder rather than into the dialog, and both lambdas
    // keep that holder alive.
    auto st = std::make_shared<Durum>();
    // Copied into locals so the worker lambda captures values and not the dialog.
    const QString ipHost = m_config.ipHost;
    const QString caFile = m_config.caFile;
    // The address lookup runs inside async because it blocks until it gets an answer. The
    // continuation, given this dialog through Await, passes the address to Devamet. The address is
    // empty after shutdown, after a refused certificate, or when the service answered an empty
    // body.
    async([st, ipHost, caFile] { st->i = dovrek::DisIpAl2(ipHost, caFile); })->Await(this, [this, st] {
        Button1->setText(QStringLiteral("Giriş!"));
        // The indicator keeps running while the server is asked; Devamet stops it.
        Devamet(st->i);
    });
}

void Tgirisform::Button2Click()
{
    bitir();
}

// Vazgeç, a workstation without a record and a cancelled account choice all end here.
void Tgirisform::bitir()
{
    terminateProcess(0);
    // Only reached when the exit was intercepted (tests): the caller sees a failed sign-in.
    reject();
}

// The member form of the lookup, using this deployment's host and CA file. AnaBilgiAlDogrumu calls
// it inside the worker job, so the external address is fetched again there and overwrites the one
// Devamet stored.
QString Tgirisform::DisIpAl2() const { return dovrek::DisIpAl2(m_config.ipHost, m_config.caFile); }

// Shows the message, then clears m_signingIn and enables Giriş again with the name selected for
// retyping. The button keeps the text "Giriş!" set after the address lookup.
void Tgirisform::yenidenDene(MsgDlgType kind, const QString &mesaj)
{
    BenimMesaj(mesaj, kind, MsgDlgBtn::OK, MsgDlgBtn::OK);
    m_signingIn = false;
    Button1->setEnabled(true);
    adi->selectAll();
    adi->setFocus();
}

void Tgirisform::Devamet(const QString &adres)
{
    // A blank address ends this attempt here: the server is not asked, and the dialog stays open
    // for another try.
    if (adres.trimmed().isEmpty()) {
        RxGIFAnimator1->GizleDurdur();
        BenimMesaj(QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyiniz !"), MsgDlgType::Error, MsgDlgBtn::OK,
            MsgDlgBtn::OK);
        m_signingIn = false;
        Button1->setEnabled(true);
        return;
    }
    // The address and the server host are put on the shared Bilgim record and bagim connection
    // before the job that reads them starts.
    Bilgim->setDisip(adres);
    bagim->setParam(QStringLiteral("HostName"), m_config.serverHost);
    // The server answers the password only to a caller that proves it, and opens the session.
    bagim->setCredentials(adi->text(), sifre->text());

    struct Durum {
        bool dogrusonuc = false;
    };
    auto st = std::make_shared<Durum>();
    // The worker lambda captures this, so AnaBilgiAlDogrumu reads bagim, Bilgim and idsi while the
    // dialog waits with Giriş disabled.
    async([this, st] { st->dogrusonuc = AnaBilgiAlDogrumu(); })->Await(this, [this, st] {
        RxGIFAnimator1->GizleDurdur();
        if (!st->dogrusonuc) {
            yenidenDene(MsgDlgType::Error, QStringLiteral("Bağlantı Kurulamadı !"));
            return;
        }
        // A version other than kClientVersion opens the download dialog modally. When it returns,
        // the checks below go on.
        if (Bilgim->Version() != kClientVersion)
            DosyaIndirCagir();
        // No record for this workstation: the request form opens at the deployment's web address,
        // and then the process ends.
        if (!Bilgim->Varmi()) {
            FormAc(m_config.webAddress());
            bitir();
            return;
        }
        // The typed values are compared exactly with the record's, so case and surrounding spaces
        // count.
        if (adi->text() != Bilgim->ADI() || sifre->text() != Bilgim->SIFRE()) {
            yenidenDene(MsgDlgType::Warning, kHataliGiris);
            return;
        }
        // Saved before the active check, so the correct name and password of an inactive account
        // are still remembered.
        IsimKaydet();
        if (Bilgim->AKTIF() != 1) {
            yenidenDene(MsgDlgType::Warning, kHataliGiris);
            return;
        }
        // A salesperson must choose an account. Cancelling ends the process inside SecCari, and
        // the dialog is not accepted.
        if (isSalesperson(Bilgim->MusteriTipi()) && !SecCari())
            return;
        accept();
    });
}

// Returns false when the call fails or when BuyukGetir answers no record. Otherwise it completes
// Bilgim with this machine's name and user, the local address resolved from that name, the
// workstation ID and the external address.
bool Tgirisform::AnaBilgiAlDogrumu()
{
    // An error of the call is told in a plain box, in its own words; the caller then says the
    // connection failed.
    bool kayitVar = false;
    // kayitVar records whether BuyukGetir found a record, so a call that succeeds without a record
    // also gives false.
    if (!serverCall(*bagim, Via::Clone, Report::ErrorPlain, [&](TServerMethods1Client &proxy) {
            if (const TSonucBilgisi *cevap = proxy.BuyukGetir(idsi)) {
                Bilgim->Kopyala(*cevap);
                kayitVar = true;
            }
        })
        || !kayitVar)
        return false;
    Bilgim->setBilgiSayarAdi(GetComputerName());
    Bilgim->setBilgisayarKullanici(GetUserName());
    // The computer name goes through the local 8-bit encoding because GetAddressByName takes a C
    // string; the local ad keeps that buffer alive for the call.
    const QByteArray ad = Bilgim->BilgiSayarAdi().toLocal8Bit();
    Bilgim->setIcip(GetAddressByName(ad.constData()));
    Bilgim->setBILGISAYARID(BilgisayarIDVer());
    Bilgim->setDisip(DisIpAl2());
    return true;
}

// Hands the shared connection and record to the account chooser, calls SepetSayisiYaz and
// TusSonuclari, then shows it modally. Any result other than Accepted ends the process.
bool Tgirisform::SecCari()
{
    Tseccari secim(this);
    secim.bag = bagim;
    secim.bilgim = Bilgim;
    secim.SepetSayisiYaz();
    secim.TusSonuclari();
    if (secim.exec() != QDialog::Accepted) {
        bitir();
        return false;
    }
    return true;
}

void Tgirisform::DosyaIndirCagir()
{
    // The download dialog is made for the server's version and deleted when this method returns;
    // bagim and the download host are set before exec.
    std::unique_ptr<Tdosyaindir> indir(Tdosyaindir::Yeni(this, Bilgim->Version()));
    indir->bag = bagim;
    indir->setDownloadHost(m_config.downloadHost, m_config.caFile);
    indir->exec();
}

void Tgirisform::FormAc(const QString &adres)
{
    Tformistekyeni istek(this);
    istek.setWindowTitle(QStringLiteral("Dovrek Otomotiv B2B İstek Formu"));
    // The page address is built from the deployment's web address and this workstation's ID.
    // StrictMode makes a malformed address give an invalid QUrl rather than a repaired one.
    istek.Navigate(QUrl(requestPageAddress(adres, BilgisayarIDVer()), QUrl::StrictMode));
    istek.exec();
}

} // namespace dovrek
