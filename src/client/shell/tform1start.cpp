/*
 * Runs the main window's start-up and its account-level actions. FormCreate resets the first-load
 * counters, fills the sign-in record with this machine's identity, points the connection at the
 * configured server and hands both to the sign-in dialog through GirisAc. Only a successful
 * sign-in leads on to adaptToUserType and the first load. writeHeader fills the header labels from
 * sbilgi, both during the first load and after SecCari switches the customer. Closing goes through
 * closeEvent and FormCloseQuery, which either end the process or leave the window open.
 */
#include "client/shell/tform1.h"

#include "client/account/raporform.h"
#include "client/account/seccari.h"
#include "client/basket/basketpage.h"
#include "client/page.h"
#include "client/signin/girisform.h"
#include "client/stock/stockpage.h"
#include "client/users/kullanicikayit.h"
#include "client/users/mailform.h"
#include "platform/async.h"
#include "platform/folders.h"
#include "platform/identity.h"
#include "platform/message.h"
#include "platform/processexit.h"
#include "platform/web.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace dovrek {

bool TForm1::FormCreate()
{
    _acilisadet = 0;
    _acilisgoruldu = false;

    // The taskbar shows the short name, the window the long one.
    QApplication::setApplicationName(QStringLiteral("Dovrek Otomotiv B2B"));
    setWindowTitle(QStringLiteral("Dovrek Otomotiv B2B Programı"));
    setMessageFontSize(15);

    // The record is rebuilt from scratch and given this machine's identity before GirisAc hands
    // the sign-in dialog a pointer to it.
    sbilgi = TSonucBilgisi();
    sbilgi.setBilgiSayarAdi(GetComputerName());
    sbilgi.setBilgisayarKullanici(GetUserName());
    sbilgi.setIcip(GetAddressByName(""));
    sbilgi.setBILGISAYARID(BilgisayarIDVer());

    // All connection parameters must be set before GirisAc, because the sign-in dialog works
    // through bagc; host, port and certificate file come from the deployment config.
    bagc.setParam(QStringLiteral("ConnectionName"), QStringLiteral("DataSnapCONNECTION"));
    bagc.setParam(QStringLiteral("CommunicationProtocol"), QStringLiteral("tcp/ip"));
    bagc.setParam(QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/"));
    bagc.setParam(QStringLiteral("HostName"), m_config.serverHost);
    bagc.setParam(QStringLiteral("Port"), m_config.serverPort);
    bagc.setParam(QStringLiteral("CertificateAuthorities"), m_config.caFile);

    httpwwwvantorelcom1->setText(QStringLiteral("www.") + m_config.webHost);

    // A failed sign-in has already terminated the process; returning here keeps the first load and
    // the tab selection from running.
    if (!GirisAc())
        return false;

    // The first load starts as one job before the stock tab is selected and the search box
    // focused.
    IlkYuklemeBaslat();
    sPageControl1->setCurrentWidget(m_stock->sheet());
    araedit->setFocus();
    return true;
}

// The dialog lives in its own block, so it is destroyed before sbilgi is checked and the window
// adapted.
bool TForm1::GirisAc()
{
    {
        Tgirisform giris(this, m_config);
        giris.bagim = &bagc;
        giris.Bilgim = &sbilgi;
        // On the screen: the window it belongs to is not shown yet, so centring on it would put
        // the dialog wherever that hidden window happens to lie.
        if (const QScreen *s = QGuiApplication::primaryScreen())
            giris.move(s->availableGeometry().center() - giris.rect().center());
        if (giris.exec() != QDialog::Accepted) {
            terminateProcess(0);
            return false;
        }
    }
    // An accepted dialog is not enough: a Disip that is empty or only whitespace also ends the
    // process with exit code 0.
    if (sbilgi.Disip().trimmed().isEmpty()) {
        terminateProcess(0);
        return false;
    }
    adaptToUserType(sbilgi.MusteriTipi());
    return true;
}

void TForm1::adaptToUserType(int musteriTipi)
{
    // The optional visibilities change their control only when set, so an unset field leaves the
    // control as built; the rules are appended to m_columnRules, and only pages already built are
    // told about the sign-in.
    const UserTypeAdaptation a = userTypeAdaptation(musteriTipi);
    if (a.musteritusVisible)
        musteritus->setVisible(*a.musteritusVisible);
    if (a.raporlarVisible)
        R1->setVisible(*a.raporlarVisible);
    if (a.hideCampaignTab)
        sPageControl1->setTabVisible(sPageControl1->indexOf(sheet("skampanyali")), false);
    m_columnRules.insert(m_columnRules.end(), a.columns.begin(), a.columns.end());
    for (const Tab &t : m_tabs)
        if (t.page)
            t.page->signedIn();
}

void TForm1::writeHeader()
{
    kullanicilbl->setText(sbilgi.ADI());
    cariadilbl->setText(sbilgi.CariAdi());
    saticilbl->setText(sbilgi.SaticiAdi() + QStringLiteral(" Telefonu: ") + sbilgi.SaticiTelefon()
        + QStringLiteral(" email: ") + sbilgi.SaticiMail());
    saticilbl->setToolTip(saticilbl->text()); // the line may be wider than the header
}

void TForm1::AnaBilgiAl()
{
    // AnaBilgiAl is a first-load step, so the labels are written through onScreen instead of
    // directly.
    onScreen([this] { writeHeader(); });
}

void TForm1::SecCari()
{
    {
        Tseccari secim(this);
        secim.bag = &bagc;
        secim.bilgim = &sbilgi;
        secim.SepetSayisiYaz();
        secim.TusSonuclari();
        secim.exec();
    }
    writeHeader();
    for (const Tab &t : m_tabs)
        if (t.page)
            t.page->customerChanged();
    m_basket->SepetKapatAc();
    sPageControl1->setCurrentWidget(m_stock->sheet());
    focusSearch();
    // The badges of the new customer, on a worker with its own copy of the record.
    auto bilgi = std::make_shared<const TSonucBilgisi>(sbilgi);
    async([this, bilgi] { BalonYaz(*bilgi); })->Await(this, [] {});
}

void TForm1::R1Click()
{
    Traporform rapor(bagc, sbilgi, this);
    rapor.exec();
}

void TForm1::focusSearch()
{
    araedit->selectAll();
    araedit->setFocus();
}

bool TForm1::FormCloseQuery()
{
    // The result is false on every path: on Yes the process is terminated before the return is
    // reached.
    if (BenimMesaj(QStringLiteral("Programdan Çıkmak İstiyor musunuz ?"), MsgDlgType::Confirmation,
            MsgDlgBtn::Yes | MsgDlgBtn::No, MsgDlgBtn::Yes)
        == mrYes)
        terminateProcess(0);
    return false;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The window is never closed the ordinary way: either the process ends or nothing happens.
    event->ignore();
    FormCloseQuery();
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show event moves the focus to the search box; later ones leave the focus
    // alone.
    if (m_firstShow) {
        m_firstShow = false;
        araedit->setFocus();
    }
}

void TForm1::G1Click()
{
    // close() goes through closeEvent, so this menu item asks the same exit question.
    close();
}

void TForm1::httpwwwvantorelcom1Click()
{
    openUrl(QUrl(m_config.webAddress()));
    focusSearch();
}

void TForm1::M1Click()
{
    std::unique_ptr<Tmailform> form(Tmailform::Ac(this, sbilgi, bagc));
    form->exec();
}

void TForm1::SifreMailAc()
{
    std::unique_ptr<Tkullanicikayit> form(Tkullanicikayit::Ac(this, sbilgi, bagc));
    // Ac may return null, and then nothing opens.
    if (form)
        form->exec();
}

QString TForm1::GetDesktop()
{
    return dovrek::GetDesktop();
}

} // namespace dovrek
