#include "appserver/httpfront.h"
#include "serverclient.h"
#include "wire/records.h"

#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using namespace dovrek;
using namespace dovrek::server;
using testing::call;
using testing::makeClient;
using testing::postBody;

namespace {

// A front whose dispatcher a test scripts; it records what reached the dispatcher.
struct ScriptedFront {
    std::function<std::vector<WireValue>(const WireRequest &, const CallContext &)> script;
    std::atomic<int> dispatched{0};
    std::mutex mutex;
    std::vector<CallContext> contexts;
    std::unique_ptr<HttpFront> front;

    explicit ScriptedFront(HttpFront::Options o = {})
    {
        o.port = 0;
        front = std::make_unique<HttpFront>(o, [this](const WireRequest &r, const CallContext &ctx) {
            ++dispatched;
            {
                std::lock_guard lock(mutex);
                contexts.push_back(ctx);
            }
            if (script)
                return script(r, ctx);
            return std::vector<WireValue>{WireValue::int32(42)};
        });
        front->start();
    }
};

QByteArray json(const char *text) { return QByteArray(text) + '\n'; }

WireValue sonucValue()
{
    TSonucBilgisi s;
    s.setCARINO(1001);
    return WireValue::object(s.toWire());
}

} // namespace

class TestHttpFront : public QObject {
    Q_OBJECT

private slots:
    void pingAnswersAndFollowsTheHook()
    {
        ScriptedFront f;
        auto c = makeClient(f.front->port());
        auto res = c->Get("/datasnap/ping");
        QVERIFY(res);
        QCOMPARE(res->status, 200);
        QCOMPARE(QByteArray::fromStdString(res->body), QByteArray("pong"));

        bool ready = false;
        f.front->setPingHook([&] { return ready; });
        res = c->Get("/datasnap/ping");
        QVERIFY(res);
        QCOMPARE(res->status, 503);
        ready = true;
        res = c->Get("/datasnap/ping");
        QCOMPARE(res->status, 200);
    }

    void ipAnswersTheCallersAddress()
    {
        ScriptedFront f;
        auto c = makeClient(f.front->port());
        const auto res = c->Get("/ip");
        QVERIFY(res);
        QCOMPARE(res->status, 200);
        QCOMPARE(QByteArray::fromStdString(res->body), QByteArray("127.0.0.1"));
    }

    void callReachesTheDispatcherAndAnswersJson()
    {
        ScriptedFront f;
        WireRequest seen;
        f.script = [&](const WireRequest &r, const CallContext &) {
            seen = r;
            return std::vector<WireValue>{WireValue::int64(3), WireValue::stream("abc")};
        };
        auto c = makeClient(f.front->port());
        const auto res = postBody(*c, encodeRequest({QStringLiteral("TServerMethods1.BannerResimVer"), {}}));
        QVERIFY(res);
        QCOMPARE(res->status, 200);
        QVERIFY(QString::fromStdString(res->get_header_value("Content-Type")).startsWith(QLatin1String("application/json")));
        QVERIFY(!res->has_header("Content-Encoding"));
        const auto a = testing::decodeAnswer(res);
        QVERIFY(!a.error);
        QCOMPARE(a.values.size(), size_t(2));
        QCOMPARE(a.values[0].toInt64(), 3);
        QCOMPARE(a.values[1].toStream(), QByteArray("abc"));
        QCOMPARE(seen.method, QStringLiteral("TServerMethods1.BannerResimVer"));
        QCOMPARE(f.contexts.at(0).peerAddress, QStringLiteral("127.0.0.1"));
        QVERIFY(f.contexts.at(0).peerPort > 0);
    }

    void nullObjectIsAcceptedAndBareNamesToo()
    {
        ScriptedFront f;
        auto c = makeClient(f.front->port());
        auto a = call(*c, QStringLiteral("BalonGetir"), {WireValue::object(nullptr)});
        QVERIFY(!a.error);
        a = testing::decodeAnswer(postBody(*c, encodeRequest({QStringLiteral("KayanYaziGetir"), {}})));
        QVERIFY(!a.error);
        QCOMPARE(f.dispatched.load(), 2);
    }

    void refusedRequests_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorClass");
        QTest::addColumn<QString>("messagePart");

        const QString proto = QStringLiteral("EProtocolError");
        QTest::newRow("not json") << json("hello") << 400 << proto << QString();
        QTest::newRow("empty body") << QByteArray() << 400 << proto << QString();
        QTest::newRow("truncated json") << json("{\"method\":\"TServerMethods1.KayanYaziGetir\",\"par") << 400 << proto << QString();
        QTest::newRow("array, not object") << json("[1,2]") << 400 << proto << QString();
        QTest::newRow("no method") << json("{\"params\":[]}") << 400 << proto << QString();
        QTest::newRow("params not a list") << json("{\"method\":\"TServerMethods1.KayanYaziGetir\",\"params\":{}}") << 400 << proto << QString();
        QTest::newRow("unknown wire type")
            << json("{\"method\":\"TServerMethods1.BuyukGetir\",\"params\":[{\"type\":\"quaternion\",\"value\":1}]}") << 400 << proto
            << QString();
        QTest::newRow("int32 out of range")
            << json("{\"method\":\"TServerMethods1.AcilisREklamVer\",\"params\":[{\"type\":\"int32\",\"value\":3000000000}]}") << 400
            << proto << QString();
        QTest::newRow("stream longer than body")
            << json("{\"method\":\"TServerMethods1.BuyukGetir\",\"params\":[{\"type\":\"stream\",\"length\":99}]}") << 400 << proto
            << QString();
        QTest::newRow("unknown method")
            << encodeRequest({QStringLiteral("TServerMethods1.FormatC"), {}}) << 400 << QStringLiteral("EMethodNotFound")
            << QStringLiteral("FormatC");
        QTest::newRow("other class prefix")
            << encodeRequest({QStringLiteral("TAdmin.BuyukGetir"), {WireValue::string(QStringLiteral("X"))}}) << 400
            << QStringLiteral("EMethodNotFound") << QString();
        QTest::newRow("too few inputs") << encodeRequest({QStringLiteral("TServerMethods1.BuyukGetir"), {}}) << 400 << proto
                                        << QStringLiteral("1 parametre bekler, 0 geldi");
        QTest::newRow("too many inputs")
            << encodeRequest({QStringLiteral("TServerMethods1.KayanYaziGetir"), {WireValue::int32(1)}}) << 400 << proto
            << QStringLiteral("0 parametre bekler, 1 geldi");
        QTest::newRow("out-parameter sent as input")
            << encodeRequest({QStringLiteral("TServerMethods1.ResimVer5"), {WireValue::int32(1), WireValue::int64(0)}}) << 400 << proto
            << QStringLiteral("1 parametre bekler");
        QTest::newRow("wrong type")
            << encodeRequest({QStringLiteral("TServerMethods1.BuyukGetir"), {WireValue::int32(7)}}) << 400 << proto
            << QStringLiteral("(idsi) string olmalı, int32 geldi");
        QTest::newRow("double for int32")
            << encodeRequest({QStringLiteral("TServerMethods1.KargolarVer"), {WireValue::dbl(1)}}) << 400 << proto
            << QStringLiteral("(gn) int32 olmalı");
        QTest::newRow("wrong type in second place")
            << encodeRequest({QStringLiteral("TServerMethods1.StokAraGetirDovrek"), {WireValue::string(QStringLiteral("abc")),
                                                                                     WireValue::string(QStringLiteral("x"))}})
            << 400 << proto << QStringLiteral("2. parametresi (bilgi) baglantiu.TSonucBilgisi olmalı");
        TTusSonuclari tus;
        QTest::newRow("wrong object class")
            << encodeRequest({QStringLiteral("TServerMethods1.BalonGetir"), {WireValue::object(tus.toWire())}}) << 400 << proto
            << QStringLiteral("baglantiu.TSonucBilgisi olmalı, baglantiu.TTusSonuclari geldi");
    }

    void refusedRequests()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, errorClass);
        QFETCH(QString, messagePart);

        ScriptedFront f;
        auto c = makeClient(f.front->port());
        const auto a = testing::decodeAnswer(postBody(*c, body));
        QCOMPARE(a.status, status);
        QVERIFY2(a.error, qPrintable(a.protocolError));
        QCOMPARE(a.error->className(), errorClass);
        QVERIFY2(a.error->message().contains(messagePart), qPrintable(a.error->message()));
        QCOMPARE(f.dispatched.load(), 0);

        // the same connection keeps serving
        const auto ok = call(*c, QStringLiteral("BalonGetir"), {sonucValue()});
        QVERIFY(!ok.error);
        QCOMPARE(ok.values.at(0).toInt32(), 42);
    }

    void oversizedBodyIsRefusedAndServingGoesOn()
    {
        HttpFront::Options o;
        o.maxRequestBytes = 4096;
        ScriptedFront f(o);
        auto c = makeClient(f.front->port());
        const QString big(5000, QLatin1Char('A'));
        const auto a = call(*c, QStringLiteral("BuyukGetir"), {WireValue::string(big)});
        QCOMPARE(a.status, 413);
        QVERIFY(a.error);
        QCOMPARE(f.dispatched.load(), 0);

        auto c2 = makeClient(f.front->port());
        const auto ok = call(*c2, QStringLiteral("BuyukGetir"), {WireValue::string(QStringLiteral("PC-1"))});
        QVERIFY(!ok.error);
        QCOMPARE(f.dispatched.load(), 1);
    }

    void handlerFailuresBecomeErrorAnswers()
    {
        ScriptedFront f;
        f.script = [](const WireRequest &r, const CallContext &) -> std::vector<WireValue> {
            if (r.method.endsWith(QLatin1String("KayanYaziGetir")))
                throw MethodError(QStringLiteral("Stok bulunamadı"), QStringLiteral("EStokYok"));
            if (r.method.endsWith(QLatin1String("DepartmanlariVer")))
                throw std::runtime_error("sqlite: disk I/O error at /secret/path");
            throw 17; // not even an exception class
        };
        auto c = makeClient(f.front->port());

        auto a = call(*c, QStringLiteral("KayanYaziGetir"));
        QCOMPARE(a.status, 200);
        QVERIFY(a.error);
        QCOMPARE(a.error->className(), QStringLiteral("EStokYok"));
        QCOMPARE(a.error->message(), QStringLiteral("Stok bulunamadı"));

        a = call(*c, QStringLiteral("DepartmanlariVer"));
        QCOMPARE(a.status, 500);
        QVERIFY(a.error);
        QVERIFY2(!a.error->message().contains(QLatin1String("secret")), "internal details must not reach the caller");

        a = call(*c, QStringLiteral("AcilisReklamAdet"));
        QCOMPARE(a.status, 500);
        QVERIFY(a.error);
    }

    void dropConnectionCutsTheAnswerShort()
    {
        ScriptedFront f;
        f.script = [](const WireRequest &r, const CallContext &) -> std::vector<WireValue> {
            if (r.method.endsWith(QLatin1String("KayanYaziGetir")))
                throw DropConnection{};
            return {WireValue::string(QStringLiteral("ok"))};
        };
        auto c = makeClient(f.front->port());
        const auto res = postBody(*c, encodeRequest({QStringLiteral("TServerMethods1.KayanYaziGetir"), {}}));
        QVERIFY2(!res, "a cut answer must reach the client as a transport failure");
        const auto a = call(*c, QStringLiteral("DepartmanlariVer"));
        QVERIFY(!a.transportFailed);
        QCOMPARE(a.values.at(0).toString(), QStringLiteral("ok"));
    }

    void rawAnswerIsSentVerbatim()
    {
        ScriptedFront f;
        f.script = [](const WireRequest &, const CallContext &) -> std::vector<WireValue> { throw RawAnswer{"{\"result\":[{\"type\":\"quaternion\"}]}\n"}; };
        auto c = makeClient(f.front->port());
        const auto a = call(*c, QStringLiteral("KayanYaziGetir"));
        QCOMPARE(a.status, 200);
        QVERIFY2(a.protocolError.contains(QLatin1String("wire type")), qPrintable(a.protocolError));
    }

    void keepAliveLastsBeyondTheLibraryDefault()
    {
        ScriptedFront f;
        auto c = makeClient(f.front->port());
        for (int i = 0; i < 40; ++i)
            QVERIFY(!call(*c, QStringLiteral("KayanYaziGetir")).transportFailed);
        std::set<int> ports;
        for (const auto &ctx : f.contexts)
            ports.insert(ctx.peerPort);
        QCOMPARE(ports.size(), size_t(1));
    }

    void callsRunConcurrently()
    {
        // Four calls must be inside the dispatcher at the same time; a serial server never gets there.
        HttpFront::Options o;
        o.threads = 4;
        ScriptedFront f(o);
        std::mutex m;
        std::condition_variable cv;
        int inside = 0;
        f.script = [&](const WireRequest &, const CallContext &) {
            std::unique_lock lock(m);
            ++inside;
            cv.notify_all();
            const bool all = cv.wait_for(lock, std::chrono::seconds(10), [&] { return inside >= 4; });
            return std::vector<WireValue>{WireValue::boolean(all)};
        };
        std::vector<std::thread> threads;
        std::atomic<int> allInside{0};
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&] {
                auto c = makeClient(f.front->port());
                const auto a = call(*c, QStringLiteral("KayanYaziGetir"));
                if (!a.values.empty() && a.values[0].toBool())
                    ++allInside;
            });
        for (auto &t : threads)
            t.join();
        QCOMPARE(allInside.load(), 4);
    }

    void unknownPathGetsAnErrorBody()
    {
        ScriptedFront f;
        auto c = makeClient(f.front->port());
        const auto res = c->Get("/datasnap/nothing");
        QVERIFY(res);
        QCOMPARE(res->status, 404);
        QVERIFY(QByteArray::fromStdString(res->body).startsWith("{\"error\""));
    }

    void lifecycle()
    {
        // stop before start, twice, and right after start: all return, none hangs
        {
            HttpFront idle({}, [](const WireRequest &, const CallContext &) { return std::vector<WireValue>{}; });
            idle.stop();
            idle.stop();
        }
        for (int i = 0; i < 5; ++i) {
            HttpFront::Options o;
            o.port = 0;
            HttpFront quick(o, [](const WireRequest &, const CallContext &) { return std::vector<WireValue>{}; });
            quick.start();
            quick.stop();
        }

        ScriptedFront f;
        const int port = f.front->port();
        QVERIFY(port > 0);

        HttpFront::Options same;
        same.port = port;
        HttpFront clash(same, [](const WireRequest &, const CallContext &) { return std::vector<WireValue>{}; });
        QVERIFY(!clash.bind());

        f.front->stop();
        f.front->stop();
        auto c = makeClient(port);
        c->set_connection_timeout(std::chrono::seconds(1));
        QVERIFY(!c->Get("/datasnap/ping"));
    }

    void serveBlockingReturnsOnStop()
    {
        HttpFront::Options o;
        o.port = 0;
        HttpFront front(o, [](const WireRequest &, const CallContext &) { return std::vector<WireValue>{WireValue::int32(1)}; });
        QVERIFY(front.bind());
        std::thread t([&] { front.serveBlocking(); });
        auto c = makeClient(front.port());
        for (int i = 0; i < 200 && !c->Get("/datasnap/ping"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QVERIFY(!call(*c, QStringLiteral("KayanYaziGetir")).error);
        c.reset();
        front.stop();
        t.join();
    }
};

QTEST_GUILESS_MAIN(TestHttpFront)
#include "tst_httpfront.moc"
