/*
 * Exercises TabLoader against a FakeServer bound to the connection bagc. Each test builds a
 * TabLoad through load(), whose hooks append "on"/"off", "detach"/"attach" and "done"/"failed" to
 * events. The test starts the load and then checks the order of those events, whether the grid is
 * enabled again, the dataset's rows and control state, and the messages recorded. init gives every
 * test a fresh server, grid, empty event list and closed dataset. cleanup waits for running jobs
 * before it destroys the grid and the server that those jobs use.
 */
#include "fakeserver.h"
#include "windowtest.h"

#include "client/tabload.h"
#include "data/dataset.h"
#include "data/money.h"
#include "platform/async.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/baglandene.h"
#include "rpc/proxy.h"

#include <QTest>
#include <QWidget>

using namespace dovrek;
using dovrek::test::FakeServer;

namespace {
// Builds an n-row table with an Int32 column NO holding 0..n-1 and a Double column TUTAR holding
// 1234.5 * i. For example, rows(3) gives TUTAR values 0, 1234.5 and 2469.
std::shared_ptr<TableData> rows(int n)
{
    auto t = std::make_shared<TableData>();
    t->columns.emplace_back(FieldDef{QStringLiteral("NO"), FieldType::Int32});
    t->columns.emplace_back(FieldDef{QStringLiteral("TUTAR"), FieldType::Double});
    for (int i = 0; i < n; ++i) {
        t->columns[0].appendInt(i);
        t->columns[1].appendDouble(1234.5 * i);
    }
    // Set explicitly so the row count matches the n values appended to each column.
    t->rowCount = n;
    return t;
}
} // namespace

class TestTabLoad : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    Connection bagc;
    std::unique_ptr<QWidget> grid; // what a load disables
    Dataset ds;
    QStringList events;

    // The fill hook calls SepetVer2(1) on the proxy it is handed and loads the answer into the
    // dataset. When answered is given, finished counts each completion there, whether it succeeded
    // or failed.
    TabLoad load(int *answered = nullptr)
    {
        TabLoad l;
        l.dataset = &ds;
        l.grid = grid.get();
        l.detachView = [this] { events << QStringLiteral("detach"); };
        l.attachView = [this] { events << QStringLiteral("attach"); };
        l.indicator = [this](bool on) { events << (on ? QStringLiteral("on") : QStringLiteral("off")); };
        l.fill = [this](TServerMethods1Client &p, Dataset &d) {
            // Checks that the grid stays disabled for the whole time the worker is filling, not
            // only at the start and end.
            QVERIFY(!grid->isEnabled()); // still disabled while the worker fills
            d.load(*p.SepetVer2(1));
        };
        l.finished = [this, answered](bool hata) {
            events << (hata ? QStringLiteral("failed") : QStringLiteral("done"));
            if (answered)
                ++*answered;
        };
        return l;
    }

private slots:
    void init()
    {
        // Fixes the default locale so formatting checks give the same result on every machine.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        server = std::make_unique<FakeServer>();
        server->configure(bagc);
        events.clear();
        ds.close();
        grid = std::make_unique<QWidget>();
    }
    void cleanup()
    {
        // Waits up to 10000 ms for loads to finish, because their hooks still touch grid, ds and
        // events, and their requests still reach the server.
        QVERIFY(JobGuard::waitForIdle(10000));
        grid.reset();
        server.reset();
        test::endOfWindowTest();
    }

    void loadFillsOnWorkerAndRestoresTheScreen()
    {
        testing::MessageRecorder messages;
        server->answer(QStringLiteral("SepetVer2"), {WireValue::table(rows(3), WireType::Packet)});
        TabLoader loader(bagc, this);
        loader.start(load());
        // Only the indicator and detach happen synchronously inside start(); the rest arrive
        // later, which is why the next check polls until five events are present.
        QCOMPARE(events, (QStringList{"on", "detach"}));
        QTRY_COMPARE(events.size(), 5);
        QCOMPARE(events, (QStringList{"on", "detach", "attach", "off", "done"}));
        QVERIFY(grid->isEnabled());
        QCOMPARE(ds.recordCount(), 3);
        QVERIFY(!ds.controlsDisabled());
        QCOMPARE(ds.fieldByName(QStringLiteral("TUTAR")).displayFormat(), kMoneyFormat);
        QCOMPARE(messages.count(), 0);
        // The load ran on a connection of its own, so bagc was never opened.
        QVERIFY(!bagc.connected()); // the main connection was never used
    }

    void failureShowsTheConnectionMessageOnce()
    {
        testing::MessageRecorder messages;
        // Installs a pause callback that does nothing, so any pause asked for while connecting to
        // the stopped server costs no time.
        setBaglanDenePause([](int) {});
        server->stop();
        TabLoader loader(bagc, this);
        loader.start(load());
        QTRY_VERIFY(events.contains(QStringLiteral("failed")));
        QCOMPARE(events, (QStringList{"on", "detach", "attach", "off", "failed"}));
        // Exactly one message is shown, with the text kBaglantiKurulamiyor.
        QCOMPARE(messages.texts(), QStringList{kBaglantiKurulamiyor});
        QVERIFY(grid->isEnabled());
        QVERIFY(!ds.controlsDisabled());
    }

    void serverErrorAfterConnectingCountsAsFailure()
    {
        testing::MessageRecorder messages;
        // The server connects but answers SepetVer2 with an error. This takes the same failure
        // path and shows the same message as an unreachable server.
        server->fail(QStringLiteral("SepetVer2"), QStringLiteral("boom"));
        TabLoader loader(bagc, this);
        loader.start(load());
        QTRY_VERIFY(events.contains(QStringLiteral("failed")));
        QCOMPARE(messages.texts(), QStringList{kBaglantiKurulamiyor});
        QVERIFY(!ds.controlsDisabled());
    }

    void secondLoadOfTheSameDatasetWaitsForTheFirst()
    {
        testing::MessageRecorder messages;
        int calls = 0;
        // The first call answers with 2 rows and every later call with 5, so the final record
        // count shows which answer was loaded last.
        server->answerWith(QStringLiteral("SepetVer2"), [&calls](const WireRequest &) {
            ++calls;
            return std::vector<WireValue>{WireValue::table(rows(calls == 1 ? 2 : 5), WireType::Packet)};
        });
        // The 200 ms delay keeps the first load in progress while the second and third are
        // started.
        server->delay(QStringLiteral("SepetVer2"), 200);
        int answered = 0;
        TabLoader loader(bagc, this);
        loader.start(load(&answered));
        loader.start(load(&answered));
        // The second start waits behind the first; the third merges into it. The outcome is two
        // completions, two server calls and two detaches, with the dataset holding the 5 rows from
        // the later call.
        loader.start(load(&answered)); // coalesces with the waiting one
        QVERIFY(loader.loading(&ds));
        QTRY_COMPARE_WITH_TIMEOUT(answered, 2, 5000);
        QVERIFY(!loader.loading(&ds));
        QCOMPARE(server->callCount(QStringLiteral("SepetVer2")), 2);
        QCOMPARE(ds.recordCount(), 5); // the later load's answer
        QCOMPARE(events.count(QStringLiteral("detach")), 2);
    }
};

QTEST_MAIN(TestTabLoad)
#include "tst_tabload.moc"
