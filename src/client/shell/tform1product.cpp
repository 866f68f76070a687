// The product dialog's side of the main window: opening a part, its picture, the add request.
#include "client/product/stokayarinti.h"
#include "client/shell/tform1.h"
#include "platform/message.h"
#include "rpc/servercall.h"
#include "rpc/streamread.h"
#include "widgets/moneyedit.h"
#include "widgets/picturebox.h"
#include "widgets/picturedecoder.h"
#include "wire/wireerror.h"

#include <QBuffer>
#include <QSpinBox>

namespace dovrek {

void TForm1::ResimVerx4(int Stokno, TPictureBox *im)
{
    try {
        SunucuCagir(bagc, Via::Main, 1, [&](TServerMethods1Client &proxy) {
            qint64 boy = 0;
            QBuffer *akis = proxy.ResimVer5(Stokno, boy);
            // Only a picture of exactly the announced length is shown; anything else, silently not.
            const auto bytes = readAnnouncedStream(akis, boy);
            if (!bytes)
                return;
            const DecodedPicture picture = decodeJpeg(*bytes);
            if (!picture.ok())
                throw RpcError(picture.message, picture.kindName());
            im->setPicture(picture.image);
        });
    } catch (const RpcError &e) {
        BenimMesaj(e.className() + QStringLiteral(": ") + e.message(), MsgDlgType::Custom, MsgDlgBtn::OK, MsgDlgBtn::OK);
    }
}

void TForm1::AyrintiGoster(int Stokno)
{
    Tstokayarinti dialog(this);
    dialog.Image1->setPicture(QPixmap(QStringLiteral(":/pictures/logo.png")));
    ResimVerx4(Stokno, dialog.Image1);
    fillFromStockRecord(dialog, stok, sbilgi.MusteriTipi());
    // Centred on the main window, whatever the window manager prefers.
    dialog.move(frameGeometry().center() - dialog.rect().center());
    if (dialog.exec() != QDialog::Accepted)
        return;
    SepeteEkleyelim(dialog.adet->value(), stok, dialog.birimfiyat->value(), 0, dialog.indtutar->value(),
        dialog.kdvdahiltutar->value());
}

void TForm1::StokAc(int Stokno) { StokAc(Stokno, stok); }

int TForm1::SepeteEkleyelim(double mik, Dataset &Dat, double, double, double, double)
{
    int sonuc = 0;
    try {
        // The request is built from the record alone: the server prices the line.
        const bool baglandi = SunucuCagir(bagc, Via::Main, 1, [&](TServerMethods1Client &proxy) {
            sonuc = proxy.SepetEkle2(sbilgi.copy(), sbilgi.CARINO(), Dat.fieldByName(QStringLiteral("STOK_STOKNO")).asInteger(),
                Dat.fieldByName(QStringLiteral("BARKOD")).asString(), Dat.fieldByName(QStringLiteral("ADI")).asString(), mik,
                Dat.fieldByName(QStringLiteral("KDV")).asInteger(), Dat.fieldByName(QStringLiteral("FIYAT")).asFloat(),
                Dat.fieldByName(QStringLiteral("IND1")).asFloat(), sbilgi.Sirano(),
                Dat.fieldByName(QStringLiteral("K")).asInteger(), Dat.fieldByName(QStringLiteral("IND2")).asFloat(),
                Dat.fieldByName(QStringLiteral("IND3")).asFloat(), Dat.fieldByName(QStringLiteral("IND4")).asFloat());
        });
        if (!baglandi)
            return 0;
    } catch (const std::exception &e) {
        // The general error report: the error's own words.
        BenimMesaj(QString::fromUtf8(e.what()), MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
        return 0;
    }
    if (sonuc == 1)
        SepetKapatAc();
    return sonuc;
}

} // namespace dovrek
