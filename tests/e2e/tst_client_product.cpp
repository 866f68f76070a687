/*
 * Drives the client end to end against a started app server process. It signs in as a dealer,
 * loads a search answer into the stock dataset and opens the detail dialog for a part that has a
 * picture. The test then sets a quantity, presses the dialog's button, and reads the basket back
 * from the server to check that exactly one matching line was added. The server and a temporary
 * data home are set up once per run, and cleanup waits for windows to end after each test.
 */
#include "windowtest.h"
#include "clientsession.h"

#include "client/product/stokayarinti.h"
#include "data/money.h"
#include "platform/async.h"
#include "platform/processexit.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/servercall.h"
#include "widgets/moneyedit.h"
#include "widgets/picturebox.h"

#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace dovrek;
using dovrek::test::basketOf;
using dovrek::test::child;
using dovrek::test::stockOf;
using dovrek::test::AppServerProcess;

// A dealer opens a part of a real search answer, sees its picture and puts it into the basket.
class TestClientProduct : public QObject {
    Q_OBJECT

    std::unique_ptr<AppServerProcess> server;
    QTemporaryDir home;

    // The basket lines of the signed-in account, as the server holds them.
    std::shared_ptr<TableData> basket(TForm1 &w)
    {
        std::shared_ptr<TableData> out;
        // out stays an empty pointer unless the lambda runs, and callers dereference the result
        // directly.
        SunucuCagir(w.bagc, Via::Clone, 0, [&](TServerMethods1Client &p) {
            // The returned table is copied into a TableData the caller owns.
            out = std::make_shared<TableData>(*p.SepetVer2(w.sbilgi.CARINO()));
        });
        return out;
    }

private slots:
    void initTestCase()
    {
        // Set before any window is built, so every locale-dependent text the test compares is
        // produced under the Turkish locale.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // Points the client's data location at the temporary directory, so nothing it writes
        // outlives the test run.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        server = std::make_unique<AppServerProcess>(DOVREK_APPSERVER);
        // On failure the server's own error output becomes the test message.
        QVERIFY2(server->isListening(), server->errorOutput().constData());
    }
    void cleanup() { test::endOfWindowTest(30000); }
    void cleanupTestCase() { server.reset(); }

    void dealerAddsASearchedPartToTheServersBasket()
    {
        ScopedIdentitySources id(dovrek::test::workstation(QStringLiteral("DEMO-BAYI")));
        testing::MessageRecorder messages;
        TForm1 w(dovrek::test::clientConfig(*server));
        QSignalSpy loaded(&w, &TForm1::ilkYuklemeBitti);
        QVERIFY(dovrek::test::signIn(w, QStringLiteral("BAYI"), QStringLiteral("BAYI123")));
        QVERIFY(loaded.wait(30000));

        // A priced search answer for the dealer, with a part that has a picture.
        SunucuCagir(w.bagc, Via::Clone, 0, [&](TServerMethods1Client &p) {
            stockOf(w)->stok.load(*p.StokAraGetirDovrek(QStringLiteral("FİLTRE"), w.sbilgi.copy()));
        });
        // The dataset passes through ParaDuzenle before any field is read, so the values read
        // below are the ones it leaves.
        ParaDuzenle(stockOf(w)->stok);
        QVERIFY(stockOf(w)->stok.recordCount() > 10);
        // locate makes the first record with RESIM = 1 current, and the two fields read next
        // belong to that record.
        QVERIFY(stockOf(w)->stok.locate(QStringLiteral("RESIM"), 1));
        const int stokno = stockOf(w)->stok.fieldByName(QStringLiteral("STOK_STOKNO")).asInteger();
        const double kdvDahil = stockOf(w)->stok.fieldByName(QStringLiteral("KDVDAHIL")).asFloat();
        // Counted before the dialog opens, so the comparison afterwards can show exactly one added
        // line.
        const int before = basket(w)->rowCount;

        int pictureWidth = 0;
        QString total;
        // The handler is registered first because AyrintiGoster opens the dialog modally and
        // returns only after it closes.
        testing::whenModalShown([&](QWidget *modal) {
            auto *d = qobject_cast<Tstokayarinti *>(modal);
            QVERIFY(d);
            pictureWidth = d->Image1->picture().width();
            // The quantity is set before the total is read, so the total must equal twice the
            // VAT-inclusive price; a KDVDAHIL of 100 gives the money text of 200.
            d->adet->setValue(2);
            total = d->geneltutar->text();
            d->ParcaliTus1->click();
        });
        basketOf(w)->AyrintiGoster(stokno, stockOf(w)->stok);

        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join('|')));
        QVERIFY(pictureWidth > 0 && pictureWidth != 500); // the part's own picture, not the logo
        QCOMPARE(total, moneyText(SATIRTUTARCEVIR(kdvDahil * 2)));
        const auto lines = basket(w);
        QCOMPARE(lines->rowCount, before + 1);
        // The added line is expected to be the last row of the basket table.
        const int row = lines->rowCount - 1;
        QCOMPARE(lines->columns[size_t(lines->columnIndex("STOKNO"))].intAt(row), stokno);
        QCOMPARE(lines->columns[size_t(lines->columnIndex("MIKTAR"))].doubleAt(row), 2.0);
        // Background jobs must finish before the window is destroyed at the end of the scope.
        QVERIFY(JobGuard::waitForIdle(30000));
    }
};

QTEST_MAIN(TestClientProduct)
#include "tst_client_product.moc"
