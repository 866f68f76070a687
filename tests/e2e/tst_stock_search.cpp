/*
 * Drives the stock search end to end against a running app server. Each test signs a dealer in
 * through a real client window, types a term into the search box, and checks the resulting stock
 * dataset, grid and tab caption. signedIn builds the window under a workstation identity and waits
 * for the first load. search feeds the term as key events and waits for searchFinished. value
 * reads one field of a chosen record. initTestCase either reuses the port given in the environment
 * or starts its own server, and cleanup fails any test that left an exit request behind.
 */
#include "windowtest.h"
#include "testhome.h"
#include "appserverprocess.h"
#include "clientsession.h"

#include "client/shell/tform1.h"
#include "client/stock/stockpage.h"
#include "platform/async.h"
#include "platform/identity.h"
#include "platform/processexit.h"
#include "platform/testing/messagerecorder.h"
#include "widgets/grid/gridview.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace dovrek;
using dovrek::test::basketOf;
using dovrek::test::child;
using dovrek::test::stockOf;
using dovrek::test::AppServerProcess;
using dovrek::testing::MessageRecorder;

// The stock search of a signed-in dealer against a real dovrek-appserver with its demo data: one of
// its own, or the one already serving on this machine at DOVREK_TEST_SERVER_PORT (the installed
// service, in the package test).
class TestStockSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<AppServerProcess> server;
    // Zero until initTestCase sets it; every window built by signedIn connects to this port.
    int port = 0;
    dovrek::test::TestHome home;

    std::unique_ptr<TForm1> signedIn(const QString &workstation, const QString &name, const QString &password)
    {
        // The workstation name is in force for the rest of this function, so both construction and
        // sign-in run under it.
        ScopedIdentitySources id(test::workstation(workstation));
        auto w = std::make_unique<TForm1>(test::clientConfig(port));
        // The spy exists before sign-in begins, so the first-load signal is already being watched
        // when it arrives; null comes back if sign-in fails or loading takes over 30 s.
        QSignalSpy loaded(w.get(), &TForm1::ilkYuklemeBitti);
        if (!test::signIn(*w, name, password) || !loaded.wait(30000))
            return nullptr;
        w->show();
        return w;
    }

    static bool search(TForm1 &w, const QString &text)
    {
        // Set up before any key is sent, so a fast searchFinished is still caught.
        QSignalSpy done(stockOf(w), &StockPage::searchFinished);
        for (const QChar c : text) { // QTest::keyClicks takes Latin-1 only
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(child<QLineEdit>(&w, "araedit"), &press);
        }
        // Return starts the search; success needs the signal within 30 s with a false first
        // argument.
        QTest::keyClick(child<QLineEdit>(&w, "araedit"), Qt::Key_Return);
        return done.wait(30000) && !done.first().first().toBool();
    }

    static double value(TForm1 &w, int row, const char *field)
    {
        // Moves the dataset's current record and leaves it there, so later reads without setRecNo
        // see this row.
        stockOf(w)->stok.setRecNo(row);
        return stockOf(w)->stok.fieldByName(QString::fromLatin1(field)).asFloat();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.setUp());
        // An unset or non-numeric variable reads as 0, and a private server is then started.
        port = qEnvironmentVariableIntValue("DOVREK_TEST_SERVER_PORT");
        if (port > 0)
            return;
        server = std::make_unique<AppServerProcess>(DOVREK_APPSERVER);
        // If no port was announced, the server's standard error becomes the failure text.
        QVERIFY2(server->isListening(), server->errorOutput().constData());
        port = server->port();
    }
    void cleanup()
    {
        QVERIFY(!home.exitRequested());
        // Each test ends by waiting up to 30 s for its windows to go away.
        test::endOfWindowTest(30000);
    }
    void cleanupTestCase() { server.reset(); }

    void dealerFindsPricedParts()
    {
        MessageRecorder messages;
        auto w = signedIn(QStringLiteral("DEMO-BAYI"), QStringLiteral("BAYI"), QStringLiteral("BAYI123"));
        QVERIFY(w);
        // Sign-in messages are dropped so only what the search itself raises is checked.
        messages.clear();
        QVERIFY(search(*w, QStringLiteral("fren balatası")));
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('|'))));
        const int rows = stockOf(*w)->stok.recordCount();
        QVERIFY(rows > 0);
        QCOMPARE(child<GridView>(w.get(), "cxGrid1")->rowCount(), rows);
        // The caption is the row count followed by the title, e.g. 12 rows give "12=Stok Listesi".
        QCOMPARE(test::tabCaption(w.get(), "sstoklistesi"), QString::number(rows) + QStringLiteral("=Stok Listesi"));
        // The search box ends up holding the term in capitals, selected.
        QCOMPARE(child<QLineEdit>(w.get(), "araedit")->selectedText(), QStringLiteral("FREN BALATASI"));

        bool discounted = false;
        for (int r = 0; r < rows; ++r) {
            stockOf(*w)->stok.setRecNo(r);
            QVERIFY(stockOf(*w)->stok.fieldByName(QStringLiteral("ADI")).asString().contains(QStringLiteral("FREN BALATASI")));
            const double list = value(*w, r, "LISTEFIYAT1");
            const double net = value(*w, r, "NETFIYAT");
            const double vat = value(*w, r, "KDV");
            QVERIFY(list > 0);
            // Net may exceed list by half a cent for rounding; anything more fails.
            QVERIFY(net > 0 && net <= list + 0.005);
            // VAT-inclusive price is net times (1 + rate/100), e.g. net 80 at 20 gives 96, within
            // 0.02.
            QVERIFY(std::abs(value(*w, r, "KDVDAHIL") - net * (1 + vat / 100)) < 0.02);
            // One row with a first discount above zero is enough for the check below.
            discounted = discounted || value(*w, r, "IND1") > 0;
        }
        QVERIFY(discounted); // the dealer's own rates reached the prices
        QCOMPARE(stockOf(*w)->stok.fieldByName(QStringLiteral("KDVDAHIL")).displayFormat(), QStringLiteral("#,###,##0.00"));
    }

    // A dealer without campaigns sees no campaign price anywhere.
    void customerWithoutCampaignsGetsNoCampaignPrices()
    {
        auto w = signedIn(QStringLiteral("DEMO-BAYI4"), QStringLiteral("BAYI4"), QStringLiteral("BAYI4123"));
        QVERIFY(w);
        QVERIFY(search(*w, QStringLiteral("fren")));
        QVERIFY(stockOf(*w)->stok.recordCount() > 0);
        // Every row must carry exactly 0, and the grid must also hide the column.
        for (int r = 0; r < stockOf(*w)->stok.recordCount(); ++r)
            QCOMPARE(value(*w, r, "KAMPFIYAT"), 0.0);
        QVERIFY(!child<GridView>(w.get(), "cxGrid1")->column(QStringLiteral("KAMPFIYAT"))->isVisible());
    }
};

QTEST_MAIN(TestStockSearch)
#include "tst_stock_search.moc"
