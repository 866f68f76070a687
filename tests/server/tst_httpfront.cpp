/*
 * Runs the HTTP front of the application server on a port the system picks, with a scripted
 * dispatcher, and talks to it through an HTTP client or a raw socket. ScriptedFront counts every
 * request that reaches the dispatcher and keeps each call context under a mutex, because worker
 * threads call it at the same time. A test may set a script before its calls; without one the
 * front answers a single int32 42. The tests cover ping, the busy state, address answers, JSON
 * calls and their refusals, body limits after decoding, deadlines and connection caps, headers,
 * error mapping, keep-alive, concurrency, and starting and stopping. Most failure cases end by
 * checking that the front still serves.
 */
#include "appserver/httpfront.h"
#include "rawhttp.h"
#include "serverclient.h"
#include "wire/records.h"

#include <QElapsedTimer>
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
using test::RawConnection;

namespace {

// A front whose dispatcher a test scripts; it records what reached the dispatcher.
struct ScriptedFront {
    // Set by a test to answer calls; when it is empty, the dispatcher answers one int32 42.
    std::function<std::vector<WireValue>(const WireRequest &, CallContext &)> script;
    // Atomic because workers increment it while the test thread reads it.
    std::atomic<int> dispatched{0};
    std::mutex mutex;
    // A copy of each call's context, appended under the mutex in arrival order.
    std::vector<CallContext> contexts;
    std::unique_ptr<HttpFront> front;

    // Forces port 0 whatever options are passed, and starts serving before the constructor
    // returns.
    explicit ScriptedFront(HttpFront::Options o = {})
    {
        o.port = 0;
        // The handler captures this, which stays valid because the struct holds a mutex and an
        // atomic and therefore cannot be copied or moved.
        front = std::make_unique<HttpFront>(o, [this](const WireRequest &r, CallContext &ctx) {
            ++dispatched;
            {
                std::lock_guard lock(mutex);
                contexts.push_back(ctx);
            }
            // The script runs after the count and the context are recorded, so a script that
            // throws is still counted.
            if (script)
                return script(r, ctx);
            return std::vector<WireValue>{WireValue::int32(42)};
        });
        front->start();
    }
};

// Hand-written JSON with a trailing newline, used for bodies the encoder would never produce.
QByteArray json(const char *text) { return QByteArray(text) + '\n'; }

// An encoded KayanYaziGetir request with no arguments, used wherever any valid call will do.
QByteArray smallCall() { return encodeRequest({QStringLiteral("TServerMethods1.KayanYaziGetir"), {}}); }

// A fresh connection still gets a whole, decodable answer.
bool serves(int port)
{
    // A new raw connection, so a connection that broke earlier cannot affect this check.
    RawConnection c(port);
    if (!c.send(test::callRequest(smallCall())))
        return false;
    // Waits up to 5000 ms; a timeout, a status other than 200 or a body that does not decode to
    // exactly one value all count as not serving.
    const auto reply = c.read(5000);
    if (reply.status != 200)
        return false;
    try {
        return decodeResponse(reply.body).size() == 1;
    } catch (const RpcError &) {
        return false;
    }
}

// A valid TSonucBilgisi with CARINO 1001, for methods that require that class as their argument.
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
    // Without a hook, ping answers 200 pong. With a hook, its result picks 200 or 503 on each
    // request.
    void pingAnswersAndFollowsTheHook()
    {
        ScriptedFront f;
        auto c = makeClient(f.front->port());
        auto res = c->Get("/datasnap/ping");
        QVERIFY(res);
        QCOMPARE(res->status, 200);
        QCOMPARE(QByteArray::fromStdString(res->body), QByteArray("pong"));

        bool ready = false;
        // The hook reads ready by reference, so flipping ready changes the next answer without
        // setting the hook again.
        f.front->setPingHook([&] { return ready; });
        res = c->Get("/datasnap/ping");
        QVERIFY(res);
        QCOMPARE(res->status, 503);
        ready = true;
        res = c->Get("/datasnap/ping");
        QCOMPARE(res->status, 200);
    }

    // While the server prepares its data: the port answers, says why it cannot serve, and no
    // call reaches the methods; the caller's address is still answered.
    void busyServerAnswersWhyAndRunsNoCall()
    {
        ScriptedFront f;
        const QString why = QStringLiteral("Sunucu örnek verilerini hazırlıyor");
        // A non-empty reason turns busy mode on; setBusy with an empty value turns it off again.
        f.front->setBusy(why);
        auto c = makeClient(f.front->port());
        const auto ping = c->Get("/datasnap/ping");
        QVERIFY(ping);
        QCOMPARE(ping->status, 503);
        const auto pinged = testing::decodeAnswer(ping);
        QVERIFY(pinged.error);
        // The busy class and the reason travel in the body, so a client can show why the server
        // cannot serve.
        QCOMPARE(pinged.error->className(), kServerBusyClass);
        QCOMPARE(pinged.error->message(), why);

        const auto busy = testing::decodeAnswer(postBody(*c, smallCall()));
        QCOMPARE(busy.status, 503);
        QVERIFY(busy.error);
        QCOMPARE(busy.error->className(), kServerBusyClass);
        QCOMPARE(busy.error->message(), why);
        QCOMPARE(f.dispatched.load(), 0);
        // /ip is still answered while busy.
        QCOMPARE(c->Get("/ip")->status, 200);

        f.front->setBusy({});
        QCOMPARE(c->Get("/datasnap/ping")->status, 200);
        const auto served = testing::decodeAnswer(postBody(*c, smallCall())); // on the same connection
        QCOMPARE(served.status, 200);
        QVERIFY(!served.error);
        // Exactly one call reached the dispatcher: the one made after busy mode ended.
        QCOMPARE(f.dispatched.load(), 1);
    }

    void ipAnswersTheCallersAddress()
    {
        ScriptedFront f;
        auto c = makeClient(f.front->port());
        const auto res = c->Get("/ip");
        QVERIFY(res);
        QCOMPARE(res->status, 200);
        // The client connects over loopback, so the body is the IPv4 loopback address.
        QCOMPARE(QByteArray::fromStdString(res->body), QByteArray("127.0.0.1"));
    }

    void callReachesTheDispatcherAndAnswersJson()
    {
        ScriptedFront f;
        WireRequest seen;
        f.script = [&](const WireRequest &r, const CallContext &) {
            seen = r;
            // Answers an int64 and a stream; both must come back intact through the JSON body.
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
        // The context carries the caller's address and a nonzero source port.
        QCOMPARE(f.contexts.at(0).peerAddress, QStringLiteral("127.0.0.1"));
        QVERIFY(f.contexts.at(0).peerPort > 0);
    }

    void nullObjectIsAcceptedAndBareNamesToo()
    {
        ScriptedFront f;
        auto c = makeClient(f.front->port());
        // A null object is accepted where BalonGetir takes an object.
        auto a = call(*c, QStringLiteral("BalonGetir"), {WireValue::object(nullptr)});
        QVERIFY(!a.error);
        // This request names the method without its class prefix and still reaches the dispatcher,
        // which brings the count to 2.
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

        // Every row must be refused before dispatch. messagePart must appear in the message, and
        // an empty one lets any message pass.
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
        // 3000000000 lies outside the int32 range, so the request is refused rather than narrowed.
        QTest::newRow("int32 out of range")
            << json("{\"method\":\"TServerMethods1.AcilisREklamVer\",\"params\":[{\"type\":\"int32\",\"value\":3000000000}]}") << 400
            << proto << QString();
        // The params announce a 99-byte stream that the body does not carry.
        QTest::newRow("stream longer than body")
            << json("{\"method\":\"TServerMethods1.BuyukGetir\",\"params\":[{\"type\":\"stream\",\"length\":99}]}") << 400 << proto
            << QString();
        // An unknown method gets EMethodNotFound, and the message names the method.
        QTest::newRow("unknown method")
            << encodeRequest({QStringLiteral("TServerMethods1.FormatC"), {}}) << 400 << QStringLiteral("EMethodNotFound")
            << QStringLiteral("FormatC");
        // A known method name under another class prefix is not found either.
        QTest::newRow("other class prefix")
            << encodeRequest({QStringLiteral("TAdmin.BuyukGetir"), {WireValue::string(QStringLiteral("X"))}}) << 400
            << QStringLiteral("EMethodNotFound") << QString();
        // The argument count is checked against the method before dispatch, both when there are
        // too few and when there are too many.
        QTest::newRow("too few inputs") << encodeRequest({QStringLiteral("TServerMethods1.BuyukGetir"), {}}) << 400 << proto
                                        << QStringLiteral("1 parametre bekler, 0 geldi");
        QTest::newRow("too many inputs")
            << encodeRequest({QStringLiteral("TServerMethods1.KayanYaziGetir"), {WireValue::int32(1)}}) << 400 << proto
            << QStringLiteral("0 parametre bekler, 1 geldi");
        // ResimVer5 takes one input, so a value sent in its out-parameter's place counts as an
        // extra argument.
        QTest::newRow("out-parameter sent as input")
            << encodeRequest({QStringLiteral("TServerMethods1.ResimVer5"), {WireValue::int32(1), WireValue::int64(0)}}) << 400 << proto
            << QStringLiteral("1 parametre bekler");
        QTest::newRow("wrong type")
            << encodeRequest({QStringLiteral("TServerMethods1.BuyukGetir"), {WireValue::int32(7)}}) << 400 << proto
            << QStringLiteral("(idsi) string olmalı, int32 geldi");
        // A double is refused where an int32 is expected, even a whole value such as 1.
        QTest::newRow("double for int32")
            << encodeRequest({QStringLiteral("TServerMethods1.KargolarVer"), {WireValue::dbl(1)}}) << 400 << proto
            << QStringLiteral("(gn) int32 olmalı");
        // When a later argument is wrong, its position and name appear in the message.
        QTest::newRow("wrong type in second place")
            << encodeRequest({QStringLiteral("TServerMethods1.StokAraGetirDovrek"), {WireValue::string(QStringLiteral("abc")),
                                                                                     WireValue::string(QStringLiteral("x"))}})
            << 400 << proto << QStringLiteral("2. parametresi (bilgi) baglantiu.TSonucBilgisi olmalı");
        // A well-formed object of another record class is refused by its class name.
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
        // If the body could not be decoded as an error answer, the decoder's message is printed
        // instead.
        QVERIFY2(a.error, qPrintable(a.protocolError));
        QCOMPARE(a.error->className(), errorClass);
        QVERIFY2(a.error->message().contains(messagePart), qPrintable(a.error->message()));
        QCOMPARE(f.dispatched.load(), 0);

        // the same connection keeps serving
        const auto ok = call(*c, QStringLiteral("BalonGetir"), {sonucValue()});
        QVERIFY(!ok.error);
        // 42 is the default answer, because this test sets no script.
        QCOMPARE(ok.values.at(0).toInt32(), 42);
    }

    void oversizedBodyIsRefusedAndServingGoesOn()
    {
        HttpFront::Options o;
        // A limit of 4096 bytes is below the 5000-character argument, so the encoded body is over
        // it.
        o.maxRequestBytes = 4096;
        ScriptedFront f(o);
        auto c = makeClient(f.front->port());
        const QString big(5000, QLatin1Char('A'));
        const auto a = call(*c, QStringLiteral("BuyukGetir"), {WireValue::string(big)});
        QCOMPARE(a.status, 413);
        QVERIFY(a.error);
        QCOMPARE(f.dispatched.load(), 0);

        // A fresh client then gets a normal answer, and only that call is dispatched.
        auto c2 = makeClient(f.front->port());
        const auto ok = call(*c2, QStringLiteral("BuyukGetir"), {WireValue::string(QStringLiteral("PC-1"))});
        QVERIFY(!ok.error);
        QCOMPARE(f.dispatched.load(), 1);
    }

    // The limit holds for the body as decoded, however it was framed or compressed; a body that
    // cannot be read is refused too, and the front goes on serving.
    void bodyLimitHoldsAfterDecoding_data()
    {
        using test::callRequest;
        using test::chunked;
        using test::compressed;
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray small = smallCall();
        // big holds 2 << 20 = 2097152 characters, which is over the 1 << 20 = 1048576-byte limit
        // used below once decoded, while its gzip form is small.
        const QByteArray big = encodeRequest({QStringLiteral("TServerMethods1.BuyukGetir"), {WireValue::string(QString(2 << 20, QLatin1Char('A')))}});
        QTest::newRow("gzip within the limit") << callRequest(compressed(small), "Content-Encoding: gzip\r\n") << 200;
        QTest::newRow("deflate within the limit") << callRequest(compressed(small, 15), "Content-Encoding: deflate\r\n") << 200;
        QTest::newRow("chunked within the limit") << callRequest(chunked(small, 7), "Transfer-Encoding: chunked\r\n", false) << 200;
        QTest::newRow("gzip over the limit once inflated") << callRequest(compressed(big), "Content-Encoding: gzip\r\n") << 413;
        // Zeros that inflate to qint64(100) << 20 = 104857600 bytes, sent in 4096-byte chunks,
        // must be stopped at the limit.
        QTest::newRow("gzip bomb in chunks")
            << callRequest(chunked(test::gzipOfZeros(qint64(100) << 20), 4096), "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", false)
            << 413;
        QTest::newRow("chunked over the limit") << callRequest(chunked(big, 65536), "Transfer-Encoding: chunked\r\n", false) << 413;
        // Only a head announcing 100000000 bytes is sent, so the 413 has to come from the
        // announced length without waiting for a body.
        QTest::newRow("announced length over the limit")
            << QByteArray("POST /datasnap/call HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n") << 413;
        // Bytes that are not gzip, and gzip cut to 12 bytes, are refused with 400.
        QTest::newRow("not gzip") << callRequest("{\"method\":1}\n", "Content-Encoding: gzip\r\n") << 400;
        QTest::newRow("gzip cut short") << callRequest(compressed(small).left(12), "Content-Encoding: gzip\r\n") << 400;
        // An unsupported content coding gets 415.
        QTest::newRow("unknown coding") << callRequest(small, "Content-Encoding: br\r\n") << 415;
    }
    void bodyLimitHoldsAfterDecoding()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        HttpFront::Options o;
        o.maxRequestBytes = 1 << 20;
        ScriptedFront f(o);
        RawConnection c(f.front->port());
        c.send(request);
        const auto reply = c.read(10000);
        QCOMPARE(reply.status, status);
        if (status == 200) {
            QCOMPARE(decodeResponse(reply.body).at(0).toInt32(), 42);
        } else {
            // A refused answer still carries an error body, which decodeResponse raises as
            // ServerError.
            QVERIFY_THROWS_EXCEPTION(ServerError, decodeResponse(reply.body));
            QCOMPARE(f.dispatched.load(), 0);
        }
        QVERIFY(serves(f.front->port()));
    }

    // Idle connections and requests that never finish arriving hold no worker: with one worker and
    // a hundred such connections a call is still answered at once.
    void idleAndSlowConnectionsHoldNoWorker()
    {
        HttpFront::Options o;
        o.threads = 1;
        ScriptedFront f(o);
        std::vector<std::unique_ptr<RawConnection>> held;
        const QByteArray head = test::callRequest(smallCall());
        for (int i = 0; i < 100; ++i) {
            // Alternating source addresses split the 100 connections into 50 per address.
            held.push_back(std::make_unique<RawConnection>(f.front->port(), i % 2 ? "127.0.0.2" : "127.0.0.3"));
            if (i % 2) // half of them start a request and stop half-way
                held.back()->send(head.left(head.size() / 2));
        }
        // With a single worker, the timed call must finish within 1000 ms.
        QElapsedTimer t;
        t.start();
        auto c = makeClient(f.front->port());
        QCOMPARE(call(*c, QStringLiteral("KayanYaziGetir")).values.at(0).toInt32(), 42);
        QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
        // The 100 held connections plus the client's must all be open at once, counted within 2000
        // ms.
        QTRY_COMPARE_WITH_TIMEOUT(f.front->openConnections(), 101, 2000);
    }

    // The whole request has a deadline, not each byte: a head or a body that trickles in is cut
    // although bytes keep coming, and an idle connection is closed after its idle time.
    void aRequestMustArriveWholeBeforeItsDeadline()
    {
        HttpFront::Options o;
        o.requestDeadlineSeconds = 1;
        o.idleTimeoutSeconds = 1;
        ScriptedFront f(o);
        const QByteArray request = test::callRequest(smallCall());
        // The offset of the first body byte, just past the blank line that ends the head.
        const qsizetype bodyStart = request.indexOf("\r\n\r\n") + 4;

        // Sends the request up to from in one go, then one byte per step, and checks for up to 100
        // ms after each byte whether the peer closed. It returns the milliseconds from the first
        // trickled byte to the cut, or -1 if the whole request got through.
        const auto trickle = [&](qsizetype from) {
            RawConnection c(f.front->port());
            c.send(request.left(from));
            QElapsedTimer t;
            t.start();
            for (qsizetype i = from; i < request.size(); ++i) {
                if (!c.send(request.mid(i, 1)) || c.closedByPeer(100))
                    return t.elapsed();
            }
            return qint64(-1);
        };
        const qint64 headCut = trickle(0); // request line included: idle time plus deadline
        // With idle time and deadline both at 1 s, the head must be cut no earlier than 900 ms and
        // before 4000 ms.
        QVERIFY2(headCut >= 900 && headCut < 4000, qPrintable(QString::number(headCut)));
        const qint64 bodyCut = trickle(bodyStart);
        // Once the head is complete, the body cut must fall between 900 and 3000 ms.
        QVERIFY2(bodyCut >= 900 && bodyCut < 3000, qPrintable(QString::number(bodyCut)));

        RawConnection idle(f.front->port());
        QElapsedTimer t;
        t.start();
        // A connection that sends nothing is closed after its idle time.
        QVERIFY(idle.closedByPeer(4000));
        QVERIFY2(t.elapsed() >= 900, qPrintable(QString::number(t.elapsed())));
        // None of the cut requests reached the dispatcher.
        QCOMPARE(f.dispatched.load(), 0);
        QVERIFY(serves(f.front->port()));
    }

    void connectionsPerAddressAreCapped()
    {
        HttpFront::Options o;
        o.maxConnectionsPerAddress = 4;
        ScriptedFront f(o);
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < 4; ++i)
            held.push_back(std::make_unique<RawConnection>(f.front->port(), "127.0.0.2"));
        for (const auto &c : held)
            QVERIFY(!c->closedByPeer(50));
        RawConnection fifth(f.front->port(), "127.0.0.2");
        // A fifth connection from the same address must be closed within 2000 ms.
        QVERIFY(fifth.closedByPeer(2000));
        QVERIFY(serves(f.front->port())); // another address is not affected
    }

    void authorizationReachesTheServiceAndItsHeadersTheCaller()
    {
        ScriptedFront f;
        f.script = [](const WireRequest &, CallContext &ctx) {
            // One header is clean and the other holds CR LF; the front passes the first and drops
            // the second along with the header its value would start.
            ctx.answerHeaders.push_back({"X-Dovrek-Session", "t0ken"});
            ctx.answerHeaders.push_back({"X-Injected", "a\r\nSet-Cookie: x=1"});
            // Answers the Authorization value the front put in the context, so the test can
            // compare it verbatim.
            return std::vector<WireValue>{WireValue::string(QString::fromLatin1(ctx.authorization))};
        };
        auto c = makeClient(f.front->port());
        c->set_default_headers({{"Authorization", "Basic QkFZSTpCQVlJMTIz"}});
        const auto res = postBody(*c, smallCall());
        QVERIFY(res);
        QCOMPARE(res->get_header_value("X-Dovrek-Session"), std::string("t0ken"));
        QVERIFY(!res->has_header("X-Injected"));
        QVERIFY(!res->has_header("Set-Cookie"));
        QCOMPARE(testing::decodeAnswer(res).values.at(0).toString(), QStringLiteral("Basic QkFZSTpCQVlJMTIz"));

        // Without the header, the context's authorization is empty and so is the answer.
        c->set_default_headers({});
        QCOMPARE(call(*c, QStringLiteral("KayanYaziGetir")).values.at(0).toString(), QString());
    }

    // Stopping does not wait for idle connections; a call in flight still gets its whole answer.
    void stopIsPromptAndFinishesCallsInFlight()
    {
        ScriptedFront f;
        std::atomic<bool> inside{false};
        // Holds the worker 300 ms inside the call, so stop() arrives while the call runs.
        f.script = [&](const WireRequest &, const CallContext &) {
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return std::vector<WireValue>{WireValue::int32(7)};
        };
        std::vector<std::unique_ptr<RawConnection>> idle;
        // Fifty idle connections that must not delay stop().
        for (int i = 0; i < 50; ++i)
            idle.push_back(std::make_unique<RawConnection>(f.front->port()));
        testing::Answer answer;
        std::thread caller([&] {
            auto c = makeClient(f.front->port());
            answer = call(*c, QStringLiteral("KayanYaziGetir"));
        });
        // Waits until the call is inside the dispatcher before stopping.
        QTRY_VERIFY_WITH_TIMEOUT(inside, 5000);
        QElapsedTimer t;
        t.start();
        f.front->stop();
        caller.join();
        // stop() and the finishing call together must take under 1500 ms.
        QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.values.at(0).toInt32(), 7);
        // Every idle connection must be closed within 1000 ms.
        for (const auto &c : idle)
            QVERIFY(c->closedByPeer(1000));
    }

    void handlerFailuresBecomeErrorAnswers()
    {
        ScriptedFront f;
        f.script = [](const WireRequest &r, const CallContext &) -> std::vector<WireValue> {
            // A MethodError becomes a 200 answer carrying its class and message.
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

        // The thrown int also becomes a 500 with an error body.
        a = call(*c, QStringLiteral("AcilisReklamAdet"));
        QCOMPARE(a.status, 500);
        QVERIFY(a.error);
    }

    void dropConnectionCutsTheAnswerShort()
    {
        ScriptedFront f;
        f.script = [](const WireRequest &r, const CallContext &) -> std::vector<WireValue> {
            // DropConnection makes the front cut the answer, so the client sees no response at
            // all.
            if (r.method.endsWith(QLatin1String("KayanYaziGetir")))
                throw DropConnection{};
            return {WireValue::string(QStringLiteral("ok"))};
        };
        auto c = makeClient(f.front->port());
        const auto res = postBody(*c, encodeRequest({QStringLiteral("TServerMethods1.KayanYaziGetir"), {}}));
        QVERIFY2(!res, "a cut answer must reach the client as a transport failure");
        // The same client object then gets a normal answer.
        const auto a = call(*c, QStringLiteral("DepartmanlariVer"));
        QVERIFY(!a.transportFailed);
        QCOMPARE(a.values.at(0).toString(), QStringLiteral("ok"));
    }

    void rawAnswerIsSentVerbatim()
    {
        ScriptedFront f;
        // RawAnswer bytes go out as the body unchanged; here they name an unknown wire type, so
        // the client's decoding fails while the status stays 200.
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
        // Forty calls from one client. Every recorded context must show the same source port,
        // which means one connection carried them all.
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
        // Each call waits up to 10 s until four are inside. If fewer than four workers run at
        // once, the wait times out and the call answers false.
        f.script = [&](const WireRequest &, const CallContext &) {
            std::unique_lock lock(m);
            ++inside;
            cv.notify_all();
            // wait_for with a predicate returns the predicate's value, so all is true only if four
            // calls were inside.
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
        // Even a 404 has a JSON body that begins with an error key.
        QVERIFY(QByteArray::fromStdString(res->body).startsWith("{\"error\""));
    }

    void lifecycle()
    {
        // stop before start, twice, and right after start: all return, none hangs
        {
            // Default options and never started; stopping twice must still return.
            HttpFront idle({}, [](const WireRequest &, const CallContext &) { return std::vector<WireValue>{}; });
            idle.stop();
            idle.stop();
        }
        // Five quick start and stop pairs on port 0 must each return.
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
        // A second front on a port already in use must fail to bind.
        HttpFront clash(same, [](const WireRequest &, const CallContext &) { return std::vector<WireValue>{}; });
        QVERIFY(!clash.bind());

        // After stopping twice, a connection attempt with a 1 s timeout must fail, because the
        // port no longer accepts.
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
        // Binds before serveBlocking runs, so port() is known to the client.
        QVERIFY(front.bind());
        std::thread t([&] { front.serveBlocking(); });
        auto c = makeClient(front.port());
        // Polls ping up to 200 times, 10 ms apart, until the serving thread accepts.
        for (int i = 0; i < 200 && !c->Get("/datasnap/ping"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QVERIFY(!call(*c, QStringLiteral("KayanYaziGetir")).error);
        // The client is released before stop(); stop must then make serveBlocking return so that
        // join ends.
        c.reset();
        front.stop();
        t.join();
    }
};

// Generates main without a GUI application object and runs each private slot as a test.
QTEST_GUILESS_MAIN(TestHttpFront)
#include "tst_httpfront.moc"
