#include "client/shell/tform1.h"

#include "client/content/acilisreklam.h"
#include "data/money.h"
#include "platform/async.h"
#include "rpc/servercall.h"
#include "rpc/streamread.h"
#include "widgets/gifresim.h"
#include "widgets/marquee.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QTabWidget>

#include <optional>

namespace dovrek {

// Every step runs on the job's worker: it calls the server on its own clone of bagc (a failed
// connection attempt shows the connection message and skips the step), then hands its screen
// changes to the UI thread and waits for them. Steps do not depend on each other, so an error
// the server raises in one step only ends that step, quietly.

namespace {
struct BannerCevap {
    bool baglandi = false;
    qint64 boy = 0;
    std::optional<QByteArray> resim; // only a complete transfer
};

BannerCevap bannerGetir(Connection &bagc, QBuffer *(TServerMethods1Client::*yontem)(qint64 &))
{
    BannerCevap c;
    c.baglandi = bool(serverCall(bagc, Via::Clone, Report::ConnectionOnly, [&c, yontem](TServerMethods1Client &proxy) {
        QBuffer *akis = (proxy.*yontem)(c.boy);
        c.resim = readAnnouncedStream(akis, c.boy);
    }));
    if (!c.baglandi)
        c.resim.reset();
    return c;
}
// The picture format recognised from the content ("gif", "bmp", ...); empty when none is.
QByteArray pictureFormat(const QByteArray &bytes)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&b);
}
} // namespace

void TForm1::onScreen(const std::function<void()> &step)
{
    QPointer<TForm1> self(this);
    runOnUiThread([&] {
        if (self)
            step();
    });
}

void TForm1::IlkYuklemeBaslat()
{
    // The worker's own copy of the sign-in record, taken here on the UI thread: a salesperson may
    // switch customer while the first load still runs.
    auto bilgi = std::make_shared<const TSonucBilgisi>(sbilgi);
    async([this, bilgi] {
        AnaBilgiAl();
        YaziKayan();
        BannerREsimAl();
        BannerREsimAlUst();
        BannerREsimAlAlt();
        AcilisReklamAdetAl();
        BalonYaz(*bilgi);
        DepartmanDoldur();
    })->Await(this, [this] {
        AcilisReklamAc();
        emit ilkYuklemeBitti();
    });
}

void TForm1::YaziKayan()
{
    QString yazi;
    if (!serverCall(bagc, Via::Clone, Report::ConnectionOnly,
            [&yazi](TServerMethods1Client &proxy) { yazi = proxy.KayanYaziGetir(); }))
        return;
    onScreen([&] {
        kayanyazi->setActive(false);
        kayanyazi->clearItems();
        if (!yazi.trimmed().isEmpty())
            kayanyazi->addHtmlItem(yazi);
        kayanyazi->setActive(true);
    });
}

void TForm1::BannerREsimAl()
{
    const BannerCevap c = bannerGetir(bagc, &TServerMethods1Client::BannerResimVer);
    if (!c.resim)
        return;
    onScreen([&] {
        GifResim1->setAnimate(false);
        GifResim1->loadPicture(*c.resim);
        GifResim1->update();
        GifResim1->setAnimate(true);
    });
}

void TForm1::BannerREsimAlUst()
{
    const BannerCevap c = bannerGetir(bagc, &TServerMethods1Client::BannerResimVer2);
    if (!c.baglandi || (c.boy != 0 && !c.resim))
        return;
    // The strip shows GIFs only; another picture leaves it as it was.
    if (c.boy != 0 && pictureFormat(*c.resim) != "gif")
        return;
    onScreen([&] {
        if (c.boy == 0) {
            RxGIFAnimator2->clearPicture();
            RxGIFAnimator2->setFixedHeight(0);
            return;
        }
        RxGIFAnimator2->loadPicture(*c.resim);
        RxGIFAnimator2->setFixedHeight(RxGIFAnimator2->pictureSize().height());
    });
}

void TForm1::BannerREsimAlAlt()
{
    const BannerCevap c = bannerGetir(bagc, &TServerMethods1Client::BannerResimVer3);
    if (!c.baglandi || (c.boy != 0 && !c.resim))
        return;
    if (c.boy == 0) {
        onScreen([&] { Panel5->setFixedHeight(40); });
        return;
    }
    if (c.resim->size() <= 10)
        return;
    // The bottom strip is a bitmap; anything else is ignored.
    if (pictureFormat(*c.resim) != "bmp")
        return;
    const QImage resim = QImage::fromData(*c.resim, "BMP");
    if (resim.isNull())
        return;
    onScreen([&] {
        Image3->setPixmap(QPixmap::fromImage(resim));
        RealTimeMarquee1->setPictureItemSize(0, resim.size());
        RealTimeMarquee1->setFixedHeight(resim.height());
        RealTimeMarquee1->show();
        RealTimeMarquee1->setActive(true);
        Panel5->setFixedHeight(resim.height() + 40);
    });
}

void TForm1::AcilisReklamAdetAl()
{
    _acilisadet = 0;
    if (!serverCall(bagc, Via::Clone, Report::ConnectionOnly, [this](TServerMethods1Client &proxy) {
            _acilisadet = proxy.AcilisReklamAdet();
            const int adet = _acilisadet;
            onScreen([&] { setTabCaption(sheet("sTabSheetduyuru"), QString::number(adet) + QStringLiteral("=Duyurular")); });
        }))
        _acilisadet = 0;
}

void TForm1::BalonYaz(const TSonucBilgisi &bilgi)
{
    serverCall(bagc, Via::Clone, Report::ConnectionOnly, [this, &bilgi](TServerMethods1Client &proxy) {
        const TableData *t = proxy.BalonGetir(bilgi.copy());
        if (!t || t->columns.size() < 5)
            return;
        for (int r = 0; r < t->rowCount; ++r) {
            const auto sayi = [&](int c) { return QString::number(t->columns[size_t(c)].intAt(r)); };
            const QString sepetim = sayi(0), yeni = sayi(1), kampanya = sayi(2);
            const QString bakiye = FloatToStr(t->columns[4].doubleAt(r));
            onScreen([&] {
                // Late for a customer the salesperson has since left: the badges are the next one's.
                if (bilgi.CARINO() != sbilgi.CARINO())
                    return;
                setTabCaption(sheet("ssepet"), sepetim + QStringLiteral("=Sepet"));
                setTabCaption(sheet("syeniler"), yeni + QStringLiteral("=Yeni Stoklar"));
                setTabCaption(sheet("skampanyali"), kampanya + QStringLiteral("=Kampanyalı"));
                setTabCaption(sheet("sTabbakiyeler"), bakiye + QStringLiteral("=Bakiyeler"));
            });
        }
    });
}

void TForm1::DepartmanDoldur()
{
    // The stock search offers no department choice; the list is fetched and not used.
    serverCall(bagc, Via::Clone, Report::ConnectionOnly, [](TServerMethods1Client &proxy) { proxy.DepartmanlariVer(); });
}

void TForm1::AcilisReklamAc()
{
    if (_acilisgoruldu || _acilisadet == 0)
        return;
    _acilisgoruldu = true; // once per run
    Tacilisreklam reklam(this);
    reklam.Ac(sbilgi, bagc);
    reklam.move(frameGeometry().center() - reklam.rect().center());
    if (showSlideshow(reklam) == QDialog::Accepted)
        applyAction(reklam.arama);
}

} // namespace dovrek
