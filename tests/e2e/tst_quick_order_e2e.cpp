/*
 * Exercises the quick order window against an appserver child process and checks results in the
 * server's database, not only in the UI. serverBasket reads the sepet table for one carino into a
 * part-to-quantity map; each test takes that map before acting, adds its own quantities, and
 * compares it with the map read afterwards. The first test prepares the database directly, pastes
 * 40 lines and settles the one ambiguous line through a nested chooser dialog. The second places
 * the order in the history list's first row again and expects only its lines for active parts to
 * be added.
 */
#include "clientsession.h"
#include "testhome.h"
#include "windowtest.h"

#include "appserver/storage/db.h"
#include "client/history/orderspage.h"
#include "client/quickorder/quickorderwindow.h"
#include "client/shell/tform1.h"
#include "platform/identity.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/baglandene.h"
#include "rpc/proxy.h"
#include "widgets/grid/gridview.h"
#include "widgets/testing/modalanswerer.h"

#include <QAbstractItemView>
#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <map>

using namespace dovrek;
using dovrek::test::AppServerProcess;
using dovrek::test::child;
using dovrek::testing::MessageRecorder;

namespace {

// The account's basket on the server: quantity by part.
std::map<int, double> serverBasket(const QString &database, int carino)
{
    // Reads every basket row of the account; an empty basket yields an empty map, which compares
    // equal to an empty expectation.
    server::Db db(database);
    auto q = db.query("SELECT stokno, miktar FROM sepet WHERE carino = ?");
    q.args(carino);
    std::map<int, double> out;
    while (q.next())
        out[q.toInt(0)] = q.toDouble(1);
    return out;
}

} // namespace

// The quick order against a real dovrek-appserver with its demo data: a pasted list, a code
// that names two parts, and an order placed again.
class TestQuickOrderE2e : public QObject {
    Q_OBJECT

    std::unique_ptr<AppServerProcess> server;
    dovrek::test::TestHome home;

private slots:
    void initTestCase()
    {
        QVERIFY(home.setUp());
        server = std::make_unique<AppServerProcess>(DOVREK_APPSERVER);
        QVERIFY2(server->isListening(), server->errorOutput().constData());
    }
    void cleanup()
    {
        QVERIFY(!home.exitRequested());
        test::endOfWindowTest(30000);
    }
    void cleanupTestCase() { server.reset(); }

    void aPastedListOfFortyLinesGoesIntoTheBasket()
    {
        // The basket rows compared are those of carino 1001, which the signed-in demo dealer's
        // basket must be for the comparisons to hold.
        constexpr int kCarino = 1001;
        // 39 active parts the dealer's basket does not hold, and two more that share a producer
        // code: the fortieth line names both.
        std::vector<std::pair<int, QString>> parts;
        {
            server::Db db(server->databasePath());
            // Parts already in the basket are excluded and ORDER BY stokno makes the pick
            // repeatable; LIMIT 41 gives 39 plain lines plus two that will share a code.
            auto q = db.query("SELECT stokno, barkod FROM stoklar WHERE aktif = 1 AND stokno NOT IN "
                              "(SELECT stokno FROM sepet WHERE carino = ?) ORDER BY stokno LIMIT 41");
            q.args(kCarino);
            while (q.next())
                parts.emplace_back(q.toInt(0), q.toString(1));
            // Fewer than 41 qualifying parts in the demo data fails the test here.
            QCOMPARE(parts.size(), size_t(41));
            // Gives the 40th and 41st parts (indices 39 and 40) the same producer code, so one
            // pasted line matches both.
            db.query("UPDATE stoklar SET uretici_kodu = 'QO-IKI-9' WHERE stokno IN (?, ?)")
                .args(parts[39].first, parts[40].first)
                .exec();
        }
        QString text = QStringLiteral("Parça No\tAdet\n");
        std::map<int, double> expected = serverBasket(server->databasePath(), kCarino);
        for (int i = 0; i < 39; ++i) {
            // Codes as dealers type them: some without separators, some in lower case.
            QString code = parts[size_t(i)].second;
            // Forms cycle by i % 3: 0 as stored, 1 with hyphens removed, 2 in lower case;
            // quantities cycle 1 to 5, so i = 4 is sent without hyphens with quantity 5.
            if (i % 3 == 1)
                code.remove(QLatin1Char('-'));
            if (i % 3 == 2)
                code = code.toLower();
            text += QStringLiteral("%1\t%2\n").arg(code).arg(i % 5 + 1);
            // Quantities add to what the basket already held.
            expected[parts[size_t(i)].first] += i % 5 + 1;
        }
        // The 40th line writes the shared code with spaces and in lower case, quantity 7.
        text += QStringLiteral("qo iki 9\t7\n");
        // From the first candidate, Key_Down selects the second, the larger stokno, which is the
        // part that receives the 7.
        const int second = std::max(parts[39].first, parts[40].first); // candidates come by part number
        expected[second] += 7;

        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-BAYI")));
        MessageRecorder messages;
        TForm1 w(test::clientConfig(*server));
        QVERIFY(test::signInAndLoad(w, QStringLiteral("BAYI"), QStringLiteral("BAYI123")));
        child<QTabWidget>(&w, "sPageControl1")->setCurrentWidget(child<QWidget>(&w, "ssepet"));

        QString preview;
        // Registered before quickOrderButton is clicked; the inner chooser callback is registered
        // before Return is pressed on row 39, which opens the chooser.
        testing::whenModalShown([&](QWidget *window) {
            auto *q = qobject_cast<QuickOrderWindow *>(window);
            QVERIFY(q);
            q->pasteBox->setPlainText(text);
            q->matchButton->click();
            QCOMPARE(q->list().size(), 40);
            for (const QuickOrderEntry &e : q->list().entries())
                preview += QString::number(int(e.state()));
            // The ambiguous line by keyboard: Enter on it, the second part, Enter.
            testing::whenModalShown([](QWidget *chooser) {
                QAbstractItemView *v = child<GridView>(chooser, "candidateGrid")->view();
                QTest::keyClick(v, Qt::Key_Down);
                QTest::keyClick(v, Qt::Key_Return);
            });
            // Row 39 is the 40th, ambiguous line.
            QVERIFY(q->previewGrid->setFocusedRecord(39));
            q->previewGrid->view()->setFocus();
            QTest::keyClick(q->previewGrid->view(), Qt::Key_Return);
            // After the choice all 40 lines count as matched before Add is clicked.
            QCOMPARE(q->list().totals().matched, 40);
            q->addButton->click();
        });
        child<QPushButton>(&w, "quickOrderButton")->click();
        // Every line matched by the server but the last, which names two parts.
        QCOMPARE(preview, QString(39, QLatin1Char('4')) + QLatin1Char('3'));
        QCOMPARE(serverBasket(server->databasePath(), kCarino), expected);
        // The basket tab shows the server's basket.
        QCOMPARE(test::basketOf(w)->sepet.recordCount(), int(expected.size()));
        QVERIFY2(messages.count() == 0, qPrintable(messages.texts().join(" | ")));
    }

    void aPreviousOrderIsPlacedAgain()
    {
        constexpr int kCarino = 1001;
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-BAYI")));
        MessageRecorder messages;
        messages.setFallbackAnswer(mrYes); // lines of parts sold no more are left out
        TForm1 w(test::clientConfig(*server));
        QVERIFY(test::signInAndLoad(w, QStringLiteral("BAYI"), QStringLiteral("BAYI123")));
        auto *page = child<OrdersPage>(&w, "ordersPage");
        QSignalSpy loaded(page, &OrdersPage::loadFinished);
        child<QTabWidget>(&w, "sPageControl1")->setCurrentWidget(child<QWidget>(&w, "sonceki"));
        QVERIFY(loaded.wait(30000));
        QVERIFY(page->ONCEKILER.recordCount() > 0);
        // Focuses row 0 and reads IDNO from dataset row 0, the order to be placed again.
        QVERIFY(child<GridView>(&w, "cxGrid3")->setFocusedRecord(0));
        const int idno =
            page->ONCEKILER.valueAt(0, page->ONCEKILER.fieldByName(QStringLiteral("IDNO")).index()).toInt();

        // What the order holds of parts still sold, from the server.
        std::map<int, double> expected = serverBasket(server->databasePath(), kCarino);
        {
            server::Db db(server->databasePath());
            // Joining stoklar with aktif = 1 keeps only lines of parts still sold; their
            // quantities add to the current basket.
            auto q =
                db.query("SELECT l.stokno, l.miktar FROM siparis_satirlari l JOIN stoklar s ON s.stokno = l.stokno "
                         "WHERE l.siparisno = ? AND s.aktif = 1");
            q.args(idno);
            while (q.next())
                expected[q.toInt(0)] += q.toDouble(1);
        }
        int shown = 0;
        // Records how many lines the prefilled window lists and adds them at once.
        testing::whenModalShown([&shown](QWidget *window) {
            auto *q = qobject_cast<QuickOrderWindow *>(window);
            QVERIFY(q);
            shown = q->list().size();
            q->addButton->click();
        });
        // The action opens the quick order window prefilled from the focused order.
        child<QAction>(&w, "orderAgainItem")->trigger();
        QVERIFY(shown >= 2);
        QCOMPARE(serverBasket(server->databasePath(), kCarino), expected);
        // Afterwards the window switches to the basket tab.
        QCOMPARE(child<QTabWidget>(&w, "sPageControl1")->currentWidget()->objectName(), QString("ssepet"));
    }
};

QTEST_MAIN(TestQuickOrderE2e)
#include "tst_quick_order_e2e.moc"
