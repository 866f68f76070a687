/*
 * Drives the product dialog as the basket page opens it for stock number 4711, against a fake
 * server that answers the picture call ResimVer5 and the basket call SepetEkle2. init builds the
 * main window with a salesperson's sign-in and a one-part stock list, and sets default answers
 * that a test may replace before calling open. open hooks the modal dialog, records whether it
 * appeared and how wide its picture is, and lets the test's action close it. The tests then read
 * the calls the server received and the messages shown, covering picture checks, server and
 * connection failures, and the order of the values sent when a line is added.
 */
#include "fakeserver.h"
#include "tablefixture.h"
#include "windowtest.h"

#include "client/basket/basketpage.h"
#include "client/product/stokayarinti.h"
#include "client/shell/tform1.h"
#include "client/stock/stockpage.h"
#include "data/money.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/baglandene.h"
#include "widgets/moneyedit.h"
#include "widgets/picturebox.h"
#include "widgets/testing/modalanswerer.h"

#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace dovrek;
using dovrek::test::FakeServer;
using dovrek::testing::MessageRecorder;

namespace {

// Encodes a 64×48 image of one colour in the given format, so a shown part picture is told from
// the logo by its width.
QByteArray picture(const char *format)
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return bytes;
}

// Answers a picture call with the announced length first and the bytes second, so a test can make
// the two disagree.
std::vector<WireValue> streamAnswer(const QByteArray &bytes, qint64 announced)
{
    return {WireValue::int64(announced), WireValue::stream(bytes)};
}

// A stock list of one part, as the search answer brings it.
void loadPart(Dataset &stok)
{
    using T = FieldType;
    // Stock number 4711, VAT 20, FIYAT 1000 and the discounts 15, 5, 0 and 2,5 are the values the
    // add request is expected to carry.
    const TableData t = test::oneRow({
        {"STOK_STOKNO", T::Int32, 4711},
        {"BARKOD", T::String, "04E-115-561"},
        {"ADI", T::String, "ÖN FREN BALATASI"},
        {"MARKA", T::String, "VOLKSWAGEN"},
        {"FINISHKOD", T::String, "F1"},
        {"MODEL", T::String, "GOLF"},
        {"KDV", T::Int32, 20},
        {"FIYAT", T::Double, 1000.0},
        {"IND1", T::Double, 15.0},
        {"IND2", T::Double, 5.0},
        {"IND3", T::Double, 0.0},
        {"IND4", T::Double, 2.5},
        {"NETFIYAT", T::Double, 787.31},
        {"KDVDAHIL", T::Double, 944.77},
        {"INDIRIMYAZI", T::String, "15+5+0+2,5"},
        {"K", T::Int32, 0},
    });
    stok.load(t);
    ParaDuzenle(stok);
    stok.first();
}

// What the dialog showed while open ran; opened stays false when no Tstokayarinti appeared.
struct Opened {
    int pictureWidth = 0; // 64: the part's test picture; 500: the logo
    bool opened = false;
};

} // namespace

class TestProductOpen : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TForm1> w;

    // Opens the part; `act` runs on the shown dialog and closes it.
    Opened open(std::function<void(Tstokayarinti *)> act)
    {
        Opened seen;
        // The hook is set before AyrintiGoster is called so it is in place when the dialog
        // appears; a modal of any other type is ignored.
        testing::whenModalShown([&](QWidget *modal) {
            auto *d = qobject_cast<Tstokayarinti *>(modal);
            if (!d)
                return;
            seen.opened = true;
            seen.pictureWidth = d->Image1->picture().width();
            act(d);
        });
        // AyrintiGoster gets the stock page's dataset, the one loadPart filled in init, and seen
        // is read only after the call returns.
        test::child<BasketPage>(w.get(), "basketPage")->AyrintiGoster(4711, stok());
        return seen;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    Dataset &stok() const { return test::child<StockPage>(w.get(), "stockPage")->stok; }

    void init()
    {
        // A pause that does nothing keeps connection attempts from waiting; one test replaces it
        // with one that throws.
        setBaglanDenePause([](int) {});
        server = std::make_unique<FakeServer>();
        w = std::make_unique<TForm1>(DeploymentConfig{});
        // The fake server is configured with the window's bagc, so the window has to exist first.
        server->configure(w->bagc);
        w->sbilgi = test::signInRecord(UserType::Salesperson);
        loadPart(stok());
        // By default the picture is empty with length 0, so the dialog shows the logo, and an add
        // succeeds.
        server->answer(QStringLiteral("ResimVer5"), streamAnswer({}, 0));
        server->answer(QStringLiteral("SepetEkle2"), {WireValue::int32(1)});
    }

    void cleanup()
    {
        // The window is destroyed before the server it was configured with.
        w.reset();
        server.reset();
        test::endOfWindowTest();
    }

    void pictureRules_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("message");
        const QByteArray jpeg = picture("JPEG");
        QTest::newRow("a JPEG of the announced length") << jpeg << qint64(jpeg.size()) << true << "";
        QTest::newRow("no picture") << QByteArray() << qint64(0) << false << "";
        // A picture shorter than announced is dropped without a message, and the logo is shown.
        QTest::newRow("one byte short") << jpeg.left(jpeg.size() - 1) << qint64(jpeg.size()) << false << "";
        // A PNG of the announced length is refused; the logo is shown and the message begins with
        // JpegError: .
        QTest::newRow("a PNG") << picture("PNG") << qint64(picture("PNG").size()) << false << "JpegError: ";
    }
    void pictureRules()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, announced);
        QFETCH(bool, shown);
        QFETCH(QString, message);
        MessageRecorder messages;
        server->answer(QStringLiteral("ResimVer5"), streamAnswer(bytes, announced));
        const Opened seen = open([](Tstokayarinti *d) { d->ParcaliTus2->click(); });
        QVERIFY(seen.opened); // the dialog opens whatever became of the picture
        // ResimVer5's first parameter is the stock number the dialog was opened for.
        QCOMPARE(server->calls(QStringLiteral("ResimVer5")).at(0).params.at(0).toInt32(), 4711);
        QCOMPARE(seen.pictureWidth, shown ? 64 : 500);
        if (message.isEmpty())
            QVERIFY(messages.texts().isEmpty());
        else
            QVERIFY2(messages.texts().value(0).startsWith(message), qPrintable(messages.texts().join('|')));
    }

    void serverErrorIsToldWithItsKind()
    {
        MessageRecorder messages;
        // The failure's kind, EResimHatasi, comes before its text in the single message shown.
        server->fail(QStringLiteral("ResimVer5"), QStringLiteral("Resim okunamadı"), QStringLiteral("EResimHatasi"));
        QVERIFY(open([](Tstokayarinti *d) { d->ParcaliTus2->click(); }).opened);
        QCOMPARE(messages.texts(), QStringList{"EResimHatasi: Resim okunamadı"});
    }

    // A failure that is no remote-call error (here the connection attempt runs out of memory)
    // is told in Turkish; the program goes on and the dialog opens with the logo.
    void anyOtherPictureFailureIsToldAndTheDialogOpens()
    {
        MessageRecorder messages;
        server->stop();
        setBaglanDenePause([](int) { throw std::bad_alloc(); });
        const Opened seen = open([](Tstokayarinti *d) { d->ParcaliTus2->click(); });
        QVERIFY(seen.opened);
        QCOMPARE(seen.pictureWidth, 500);
        QCOMPARE(messages.texts(), QStringList{kBeklenmeyenHata});
    }

    void addRequestCarriesTheRecordsValuesInOrder()
    {
        open([](Tstokayarinti *d) {
            d->birimfiyat->setText(QStringLiteral("1,00")); // a salesperson's typing travels nowhere
            d->adet->setValue(3);
            d->ParcaliTus1->click();
        });
        const auto calls = server->calls(QStringLiteral("SepetEkle2"));
        QCOMPARE(calls.size(), 1);
        const auto &p = calls.at(0).params;
        // Fourteen values: the sign-in record, its CARINO again, stock number, barcode and name,
        // the quantity, the VAT rate, FIYAT and IND1, two whole numbers, then IND2, IND3 and IND4.
        QCOMPARE(p.size(), size_t(14));
        const auto record = TSonucBilgisi::fromWire(*p[0].toObject());
        QCOMPARE(record->CARINO(), 101);
        QCOMPARE(p[1].toInt32(), 101);
        QCOMPARE(p[2].toInt32(), 4711);
        QCOMPARE(p[3].toString(), QString("04E-115-561"));
        QCOMPARE(p[4].toString(), QString("ÖN FREN BALATASI"));
        QCOMPARE(p[5].toDouble(), 3.0);
        QCOMPARE(p[6].toDouble(), 20.0);
        // FIYAT is the record's 1000, not the 1,00 typed into birimfiyat.
        QCOMPARE(p[7].toDouble(), 1000.0);
        QCOMPARE(p[8].toDouble(), 15.0);
        QCOMPARE(p[9].toInt32(), 7);
        QCOMPARE(p[10].toInt32(), 0);
        QCOMPARE(p[11].toDouble(), 5.0);
        QCOMPARE(p[12].toDouble(), 0.0);
        QCOMPARE(p[13].toDouble(), 2.5);
    }

    void cancellingSendsNothing()
    {
        open([](Tstokayarinti *d) { d->ParcaliTus2->click(); });
        // Closing with ParcaliTus2 sends no add request.
        QCOMPARE(server->callCount(QStringLiteral("SepetEkle2")), 0);
    }

    void noConnectionIsToldAndNothingIsAdded()
    {
        MessageRecorder messages;
        server->stop();
        // With the server stopped the dialog still opens without a picture, and ParcaliTus1 then
        // tries the add and fails the same way the picture did.
        const Opened seen = open([](Tstokayarinti *d) { d->ParcaliTus1->click(); });
        QVERIFY(seen.opened);
        // Once for the picture, once for the add request.
        QCOMPARE(messages.texts(), (QStringList{kBaglantiKurulamiyor, kBaglantiKurulamiyor}));
    }
};

QTEST_MAIN(TestProductOpen)
#include "tst_product_open.moc"
