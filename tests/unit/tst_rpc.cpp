/*
 * Tests the client's RPC layer against an in-process FakeServer scripted per method: connection
 * retries in BaglanDene, the TServerMethods1Client proxy's arguments, results and ownership,
 * session sign-in and renewal, authorization-header parsing, and the SunucuCagir and serverCall
 * wrappers that connect, call, close and report. init builds a fresh server and points the shared
 * conn at it before each test; cleanup closes conn before dropping the server. Retry pauses go
 * through a replaceable hook, so tests record them instead of sleeping, and MessageRecorder
 * captures the messages the code would show.
 */
#include "fakeserver.h"

#include "platform/testing/messagerecorder.h"
#include "rpc/baglandene.h"
#include "rpc/proxy.h"
#include "rpc/servercall.h"
#include "rpc/streamread.h"
#include "wire/auth.h"
#include "wire/wireerror.h"

#include <QBuffer>
#include <QMutex>
#include <QTest>

#include <atomic>
#include <thread>

using namespace dovrek;
using dovrek::test::FakeServer;

// Data rows carry Report and MsgDlgType values, which Qt Test can store only once the types are
// declared to the meta-type system.
Q_DECLARE_METATYPE(dovrek::Report)
Q_DECLARE_METATYPE(dovrek::MsgDlgType)

namespace {

// A one-row table with an integer ID and a string ADI column, used both as a Table and as a Packet
// answer.
std::shared_ptr<TableData> smallTable()
{
    auto t = std::make_shared<TableData>();
    t->columns.emplace_back(FieldDef{QStringLiteral("ID"), FieldType::Int32});
    t->columns.emplace_back(FieldDef{QStringLiteral("ADI"), FieldType::String});
    t->columns[0].appendInt(1);
    t->columns[1].appendString(QStringLiteral("KARGO A"));
    t->rowCount = 1;
    return t;
}

// Counts the pauses between connection attempts instead of waiting them out.
struct PauseCounter {
    QList<int> pauses;
    // The hook gets each pause's length in milliseconds; installing it here and clearing it in the
    // destructor limits it to one test's scope.
    PauseCounter() { setBaglanDenePause([this](int ms) { pauses << ms; }); }
    ~PauseCounter() { setBaglanDenePause({}); }
};

// A server with sessions, scripted: each sign-in opens session "T1", "T2", ...; SepetVer2 answers
// only the session held as valid, others get the expiry error.
struct SessionScript {
    FakeServer &server;
    // Guards opened and valid, which both handlers and expire change; the renewal test calls the
    // server from two client threads at once.
    QMutex mutex;
    // Sessions handed out so far; the next is named "T" followed by opened + 1.
    int opened = 0;
    // The one session token currently accepted; empty means none is.
    QByteArray valid;
    bool renewals = true; // false: sign-ins after the first bring no session (the password changed)

    explicit SessionScript(FakeServer &s)
        : server(s)
    {
        server.answerWithContext(QStringLiteral("BuyukGetir"), [this](const WireRequest &, server::CallContext &ctx) {
            QMutexLocker lock(&mutex);
            // The first sign-in always opens a session; with renewals off, later sign-ins still
            // succeed but send no session header.
            if (opened == 0 || renewals) {
                valid = "T" + QByteArray::number(++opened);
                ctx.answerHeaders.emplace_back(kSessionHeader, valid);
            }
            TSonucBilgisi r;
            r.setVarmi(true);
            return std::vector<WireValue>{WireValue::object(r.toWire())};
        });
        server.answerWithContext(QStringLiteral("SepetVer2"), [this](const WireRequest &, server::CallContext &ctx) {
            QMutexLocker lock(&mutex);
            // Only a Bearer header with exactly the current token passes; after expire, or with an
            // older token, the call fails with the session-expired class that drives renewal in
            // the tests below.
            if (valid.isEmpty() || ctx.authorization != bearerAuthorization(valid))
                throw server::MethodError(QStringLiteral("Oturumunuz sona erdi"), kSessionExpiredClass);
            return std::vector<WireValue>{WireValue::table(smallTable(), WireType::Packet)};
        });
    }
    void expire()
    {
        QMutexLocker lock(&mutex);
        // Clearing the token makes every later SepetVer2 fail until a sign-in opens a new session.
        valid.clear();
    }
};

} // namespace

class TestRpc : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Reconfigured for each test's fresh server; tests needing their own sign-in state build a
    // local Connection instead.
    Connection conn;

private slots:
    // A file from the server counts only when it is exactly as long as announced.
    void announcedStream_data()
    {
        QTest::addColumn<int>("sent");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<bool>("used");
        // Only an announced length above zero that matches the bytes exactly yields data; shorter,
        // longer and zero-announced streams give nothing, even when nothing was sent.
        QTest::newRow("exact") << 3000 << qint64(3000) << true;
        QTest::newRow("exact block multiple") << 2048 << qint64(2048) << true;
        QTest::newRow("one block short") << 1024 << qint64(2048) << false;
        QTest::newRow("short") << 10 << qint64(11) << false;
        QTest::newRow("longer than announced") << 12 << qint64(11) << false;
        QTest::newRow("nothing announced") << 5 << qint64(0) << false;
        QTest::newRow("empty and nothing announced") << 0 << qint64(0) << false;
    }
    void announcedStream()
    {
        QFETCH(int, sent);
        QFETCH(qint64, announced);
        QFETCH(bool, used);
        QByteArray bytes(sent, 'x');
        // The bytes vary with position, so data read from the seek position onward would not
        // compare equal to the whole buffer.
        for (int i = 0; i < sent; ++i)
            bytes[i] = char(i % 251);
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        stream.seek(sent / 2); // read from the start whatever the position
        const std::optional<QByteArray> got = readAnnouncedStream(&stream, announced);
        QCOMPARE(got.has_value(), used);
        if (used)
            QCOMPARE(*got, bytes);
        // A null stream yields nothing whatever length is announced.
        QVERIFY(!readAnnouncedStream(nullptr, announced));
    }

    void init()
    {
        server = std::make_unique<FakeServer>();
        server->configure(conn);
    }
    void cleanup()
    {
        // Closing first leaves no open connection to the server about to be destroyed.
        conn.close();
        server.reset();
    }

    void baglanDeneAnswersOnThirdAttempt()
    {
        testing::MessageRecorder messages;
        PauseCounter pc;
        // The first two pings fail, so the third attempt succeeds after two 500 ms pauses and
        // shows nothing.
        server->failPings(2);
        QVERIFY(BaglanDene(conn, 1));
        QVERIFY(conn.connected());
        QCOMPARE(server->pingCount(), 3);
        QCOMPARE(pc.pauses, (QList<int>{500, 500}));
        QCOMPARE(messages.count(), 0);
    }

    void baglanDeneGivesUpAfterElevenAttempts_data()
    {
        QTest::addColumn<int>("mesaj");
        QTest::addColumn<int>("shown");
        QTest::newRow("silent") << 0 << 0;
        QTest::newRow("asked for the message") << 1 << 1;
    }
    void baglanDeneGivesUpAfterElevenAttempts()
    {
        QFETCH(int, mesaj);
        QFETCH(int, shown);
        testing::MessageRecorder messages;
        PauseCounter pc;
        // Set inside the message callback to the pauses already taken, showing when the message
        // appeared relative to the retries.
        int pausesWhenShown = -1;
        messages.onMessage([&](const MessageRequest &) { pausesWhenShown = int(pc.pauses.size()); });
        server->stop(); // nothing answers on the port any more
        QVERIFY(!BaglanDene(conn, mesaj));
        QVERIFY(!conn.connected());
        // BaglanDene pauses eleven times before giving up; when asked for, the message is the
        // fixed connection-failure text in an error box with only OK.
        QCOMPARE(pc.pauses.size(), 11);
        QCOMPARE(int(messages.count()), shown);
        if (shown) {
            QCOMPARE(pausesWhenShown, 11); // only after the last attempt
            QCOMPARE(messages.last().text, kBaglantiKurulamiyor);
            QCOMPARE(messages.last().type, MsgDlgType::Error);
            QCOMPARE(messages.last().buttons, MsgDlgButtons(MsgDlgBtn::OK));
        }
    }

    // A server preparing its data answers, but cannot serve: it is tried as one that does not
    // answer, and when it is still busy at the last attempt its reason is the error of the call.
    void baglanDeneWaitsForABusyServer()
    {
        testing::MessageRecorder messages;
        const QString why = QStringLiteral("Sunucu hazırlanıyor");
        server->setBusy(why);
        int pauses = 0;
        // The pause hook doubles as a clock: on the third pause the server stops being busy, so
        // the next attempt connects.
        setBaglanDenePause([&](int) {
            if (++pauses == 3)
                server->setBusy({});
        });
        QVERIFY(BaglanDene(conn, 1));
        QCOMPARE(pauses, 3);
        QCOMPARE(messages.count(), 0);

        // Second round: the server stays busy through every attempt.
        pauses = 0;
        server->setBusy(why);
        setBaglanDenePause([&](int) { ++pauses; });
        try {
            // A server still busy after the last try makes BaglanDene throw a ServerError with the
            // busy reason instead of returning false, and it shows no message itself.
            BaglanDene(conn, 1);
            QFAIL("a busy server must not count as connected");
        } catch (const ServerError &e) {
            QCOMPARE(e.className(), kServerBusyClass);
            QCOMPARE(e.message(), why);
        }
        QCOMPARE(pauses, 11);
        QCOMPARE(messages.count(), 0); // the caller tells it, once
        QVERIFY(!conn.connected());
        // The hook captures locals by reference, so it is cleared before they go out of scope.
        setBaglanDenePause({});
    }

    void proxyRoundTripsEveryWireType()
    {
        QByteArray picture(2048, 'x');
        server->answer(QStringLiteral("AcilisReklamAdet"), {WireValue::int32(-3)});
        // ResimVer5 answers with the length first and the stream second; the proxy writes the
        // length into its out-parameter and returns the stream.
        server->answer(QStringLiteral("ResimVer5"), {WireValue::int64(2048), WireValue::stream(picture)});
        server->answer(QStringLiteral("KayanYaziGetir"), {WireValue::string(QStringLiteral("Hoş geldiniz\r\nİyi çalışmalar"))});
        server->answer(QStringLiteral("SiparisKaydet"), {WireValue::boolean(true)});
        server->answer(QStringLiteral("KargoVer"), {WireValue::table(smallTable(), WireType::Table)});
        server->answer(QStringLiteral("SepetVer2"), {WireValue::table(smallTable(), WireType::Packet)});
        // An empty answer: the method returns nothing.
        server->answer(QStringLiteral("SepetSecimGuncelle"), {});
        // BelgeIndir has two out-values, size then name, before the stream it returns.
        server->answer(QStringLiteral("BelgeIndir"), {WireValue::int64(3), WireValue::string(QStringLiteral("fiyat listesi.pdf")),
                                                      WireValue::stream("abc")});
        TSonucBilgisi reply;
        reply.setADI(QStringLiteral("OZOTO"));
        reply.setVarmi(true);
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(reply.toWire())});

        QVERIFY(BaglanDene(conn, 0));
        TServerMethods1Client p(&conn);
        QCOMPARE(p.AcilisReklamAdet(), -3);
        qint64 boy = 0;
        QBuffer *s = p.ResimVer5(12, boy);
        QCOMPARE(boy, 2048);
        QCOMPARE(s->readAll(), picture);
        QCOMPARE(p.KayanYaziGetir(), QStringLiteral("Hoş geldiniz\r\nİyi çalışmalar"));
        TSonucBilgisi arg;
        arg.setCARINO(1001);
        // The proxy receives a copy, so arg stays with the test.
        QVERIFY(p.SiparisKaydet(arg.copy(), 1001, 2, 3, QStringLiteral("not\r\nikinci satır"), 12, 4));
        QCOMPARE(p.KargoVer()->columns[1].stringAt(0), QStringLiteral("KARGO A"));
        QCOMPARE(p.SepetVer2(1001)->rowCount, 1);
        p.SepetSecimGuncelle(5, 1);
        qint64 size = 0;
        QString adi;
        QCOMPARE(p.BelgeIndir(9, size, adi)->readAll(), QByteArray("abc"));
        QCOMPARE(size, 3);
        QCOMPARE(adi, QStringLiteral("fiyat listesi.pdf"));
        // The returned object stays owned by the proxy, as ownershipFollowsTheCalls shows.
        TSonucBilgisi *back = p.BuyukGetir(QStringLiteral("WS1"));
        QVERIFY(back);
        QCOMPARE(back->ADI(), QStringLiteral("OZOTO"));
        QVERIFY(back->Varmi());

        // inputs arrive by position with their wire types
        const WireRequest sent = server->calls(QStringLiteral("SiparisKaydet")).constFirst();
        QCOMPARE(sent.method, QStringLiteral("TServerMethods1.SiparisKaydet"));
        QCOMPARE(sent.params.size(), size_t(7));
        // The object argument is rebuilt from its wire form to read CARINO back.
        QCOMPARE(TSonucBilgisi::fromWire(*sent.params[0].toObject())->CARINO(), 1001);
        QCOMPARE(sent.params[4].toString(), QStringLiteral("not\r\nikinci satır"));
        QCOMPARE(sent.params[6].toInt32(), 4);
        const WireRequest tick = server->calls(QStringLiteral("SepetSecimGuncelle")).constFirst();
        QCOMPARE(tick.params[0].toInt32(), 5);
        QCOMPARE(tick.params[1].toInt32(), 1);
    }

    void ownershipFollowsTheCalls()
    {
        TSonucBilgisi reply;
        reply.setCARINO(1);
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(reply.toWire())});
        server->answer(QStringLiteral("SepetHepsiniSil"), {WireValue::int32(1)});
        QVERIFY(BaglanDene(conn, 0));
        // liveCount counts existing TSonucBilgisi objects, so differences from before show which
        // objects the proxy still holds.
        const int before = TSonucBilgisi::liveCount();
        {
            TServerMethods1Client p(&conn);
            // the argument is consumed by the call
            QCOMPARE(p.SepetHepsiniSil(std::make_unique<TSonucBilgisi>()), 1);
            QCOMPARE(TSonucBilgisi::liveCount(), before);
            // a returned object lives until the same method is called again
            p.BuyukGetir(QStringLiteral("A"));
            QCOMPARE(TSonucBilgisi::liveCount(), before + 1);
            // The second call releases the first result while holding the new one, so the count
            // stays one above.
            p.BuyukGetir(QStringLiteral("B"));
            QCOMPARE(TSonucBilgisi::liveCount(), before + 1);
        }
        // ... or the proxy goes
        QCOMPARE(TSonucBilgisi::liveCount(), before);
        // A proxy cannot be built on a null connection; the constructor throws RpcError.
        QVERIFY_THROWS_EXCEPTION(RpcError, TServerMethods1Client(nullptr));
    }

    void nullResultGivesNoObject()
    {
        // A null object on the wire gives a null pointer, not an empty object.
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(nullptr)});
        QVERIFY(BaglanDene(conn, 0));
        TServerMethods1Client p(&conn);
        QVERIFY(!p.BuyukGetir(QStringLiteral("X")));
    }

    void failuresReachTheCaller_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("errorClass");
        // The server's own class passes through, a broken connection becomes a connection error,
        // and any answer not fitting the method's signature is a protocol error.
        QTest::newRow("server error") << "error" << "EStokHatasi";
        QTest::newRow("dropped mid-answer") << "drop" << "EConnectionError";
        QTest::newRow("wrong result type") << "wrongtype" << "EProtocolError";
        QTest::newRow("missing out-parameter") << "short" << "EProtocolError";
        QTest::newRow("result of another class") << "class" << "EProtocolError";
    }
    void failuresReachTheCaller()
    {
        QFETCH(QString, mode);
        QFETCH(QString, errorClass);
        const QString m = QStringLiteral("ResimVer5");
        if (mode == QLatin1String("error"))
            server->fail(m, QStringLiteral("Resim okunamadı"), QStringLiteral("EStokHatasi"));
        else if (mode == QLatin1String("drop"))
            server->drop(m);
        else if (mode == QLatin1String("wrongtype"))
            server->answer(m, {WireValue::int64(1), WireValue::string(QStringLiteral("x"))});
        else if (mode == QLatin1String("short"))
            server->answer(m, {WireValue::stream("x")});
        // This mode scripts BuyukGetir instead, answering with a TTusSonuclari where TSonucBilgisi
        // is expected.
        if (mode == QLatin1String("class")) {
            TTusSonuclari other;
            server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(other.toWire())});
        }
        QVERIFY(BaglanDene(conn, 0));
        TServerMethods1Client p(&conn);
        try {
            if (mode == QLatin1String("class")) {
                p.BuyukGetir(QStringLiteral("X"));
            } else {
                qint64 boy = 0;
                p.ResimVer5(1, boy);
            }
            QFAIL("no error");
        } catch (const RpcError &e) {
            QCOMPARE(e.className(), errorClass);
            if (mode == QLatin1String("error"))
                QCOMPARE(e.message(), QStringLiteral("Resim okunamadı"));
        }
    }

    // The sign-in as the server sees it: the credentials only with BuyukGetir, the session with
    // every later call, clones included.
    void credentialsGoWithTheSignInAndTheSessionWithEveryLaterCall()
    {
        SessionScript script(*server);
        server->answer(QStringLiteral("AcilisReklamAdet"), {WireValue::int32(1)});
        Connection c;
        server->configure(c);
        // The user name holds a non-ASCII letter and the password a colon and a space, so the
        // Basic round trip below shows both encoded and split without loss.
        const Credentials typed{QStringLiteral("BAYİ"), QStringLiteral("ŞİFRE:1 2")};
        c.setCredentials(typed.user, typed.password);
        QVERIFY(BaglanDene(c, 0));
        TServerMethods1Client p(&c);
        // No session exists yet, so this call carries an empty authorization.
        p.AcilisReklamAdet(); // before the sign-in: nothing to send
        p.BuyukGetir(QStringLiteral("WS1"));
        QCOMPARE(c.sessionToken(), QByteArray("T1"));
        p.AcilisReklamAdet();
        // The clone shares the session: its call carries Bearer T1 without another sign-in.
        auto clone = c.clone();
        QVERIFY(BaglanDene(*clone, 0));
        TServerMethods1Client(clone.get()).AcilisReklamAdet();

        const auto signIns = server->authorizations(QStringLiteral("BuyukGetir"));
        // Only BuyukGetir carries Basic credentials; the three AcilisReklamAdet calls carry
        // nothing, then Bearer T1 twice.
        QCOMPARE(signIns.size(), 1);
        const auto sent = parseBasicAuthorization(signIns[0]);
        QVERIFY(sent);
        QCOMPARE(sent->user, typed.user);
        QCOMPARE(sent->password, typed.password);
        QCOMPARE(server->authorizations(QStringLiteral("AcilisReklamAdet")), (QList<QByteArray>{{}, "Bearer T1", "Bearer T1"}));
        // Never inside the arguments.
        QCOMPARE(server->calls(QStringLiteral("BuyukGetir")).constFirst().params.size(), size_t(1));

        // A new sign-in ends the session held so far.
        c.setCredentials(QStringLiteral("BAŞKA"), QStringLiteral("X"));
        // New credentials on c clear the token the clone sees too, since the session state is
        // shared.
        QCOMPARE(clone->sessionToken(), QByteArray());
    }

    void expiredSessionIsRenewedOnceAndTheCallRepeated()
    {
        SessionScript script(*server);
        Connection c;
        server->configure(c);
        c.setCredentials(QStringLiteral("BAYI"), QStringLiteral("BAYI123"));
        QVERIFY(BaglanDene(c, 0));
        // The sign-in opens T1; expire then rejects it, so the next SepetVer2 from any clone fails
        // once.
        TServerMethods1Client(&c).BuyukGetir(QStringLiteral("WS1"));
        script.expire();

        // Two clones meet the expiry at about the same time: one sign-in serves both.
        std::vector<std::thread> workers;
        std::atomic<int> served{0};
        for (int i = 0; i < 2; ++i)
            workers.emplace_back([&] {
                try {
                    auto clone = c.clone();
                    clone->open();
                    if (TServerMethods1Client(clone.get()).SepetVer2(1001)->rowCount == 1)
                        ++served;
                } catch (const RpcError &) {
                }
            });
        for (auto &w : workers)
            w.join();
        QCOMPARE(served.load(), 2);
        // Two BuyukGetir calls in all: the first sign-in and a single renewal that served both
        // workers.
        QCOMPARE(server->callCount(QStringLiteral("BuyukGetir")), 2);
        const auto renewal = server->calls(QStringLiteral("BuyukGetir")).constLast();
        QCOMPARE(renewal.params[0].toString(), QStringLiteral("WS1")); // the same sign-in, repeated
        QCOMPARE(server->authorizations(QStringLiteral("BuyukGetir")).constLast(), basicAuthorization({QStringLiteral("BAYI"), QStringLiteral("BAYI123")}));
        // The renewal's token reaches the original connection too, and the repeated SepetVer2
        // carries it.
        QCOMPARE(c.sessionToken(), QByteArray("T2"));
        QVERIFY(server->authorizations(QStringLiteral("SepetVer2")).contains("Bearer T2"));
    }

    void failedRenewalLeavesTheServersErrorToTheCaller_data()
    {
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<int>("signIns");
        // With credentials the client signs in once more, gets no new session and passes the
        // server's expiry error on; without credentials it does not try.
        QTest::newRow("password changed meanwhile") << true << 2;
        QTest::newRow("no credentials held") << false << 1;
    }
    void failedRenewalLeavesTheServersErrorToTheCaller()
    {
        QFETCH(bool, credentials);
        QFETCH(int, signIns);
        SessionScript script(*server);
        script.renewals = false;
        Connection c;
        server->configure(c);
        if (credentials)
            c.setCredentials(QStringLiteral("BAYI"), QStringLiteral("BAYI123"));
        QVERIFY(BaglanDene(c, 0));
        TServerMethods1Client p(&c);
        p.BuyukGetir(QStringLiteral("WS1"));
        script.expire();
        try {
            p.SepetVer2(1001);
            QFAIL("answered");
        } catch (const ServerError &e) {
            QCOMPARE(e.className(), kSessionExpiredClass);
            QCOMPARE(e.message(), QStringLiteral("Oturumunuz sona erdi"));
        }
        QCOMPARE(server->callCount(QStringLiteral("BuyukGetir")), signIns);
        // SepetVer2 is not repeated when renewal brings no session.
        QCOMPARE(server->callCount(QStringLiteral("SepetVer2")), 1);
    }

    // A server that sends the password itself and knows no sessions.
    void serverWithoutSessionsIsServedAsBefore()
    {
        TSonucBilgisi reply;
        reply.setVarmi(true);
        reply.setSIFRE(QStringLiteral("BAYI123"));
        // This answer brings no session header, so the client keeps no token and sends no
        // authorization on later calls.
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(reply.toWire())});
        server->answer(QStringLiteral("AcilisReklamAdet"), {WireValue::int32(4)});
        Connection c;
        server->configure(c);
        c.setCredentials(QStringLiteral("BAYI"), QStringLiteral("BAYI123"));
        QVERIFY(BaglanDene(c, 0));
        TServerMethods1Client p(&c);
        QCOMPARE(p.BuyukGetir(QStringLiteral("WS1"))->SIFRE(), QStringLiteral("BAYI123"));
        QCOMPARE(p.AcilisReklamAdet(), 4);
        QCOMPARE(c.sessionToken(), QByteArray());
        QCOMPARE(server->authorizations(QStringLiteral("AcilisReklamAdet")), QList<QByteArray>{QByteArray()});
    }

    void authorizationHeadersAreReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("bearer");
        QTest::addColumn<bool>("basic");
        // The scheme ignores case and the token allows letters, digits, '-' and '_' only; other
        // characters, a missing token or space, or an over-long header give an empty result.
        QTest::newRow("bearer") << QByteArray("Bearer abc-_09") << QByteArray("abc-_09") << false;
        QTest::newRow("scheme in any case") << QByteArray("bEARER abc") << QByteArray("abc") << false;
        QTest::newRow("bearer with other characters") << QByteArray("Bearer ab/c=") << QByteArray() << false;
        QTest::newRow("bearer without token") << QByteArray("Bearer ") << QByteArray() << false;
        QTest::newRow("no space") << QByteArray("Bearerabc") << QByteArray() << false;
        QTest::newRow("basic") << basicAuthorization({QStringLiteral("A"), QStringLiteral("B")}) << QByteArray() << true;
        // A Basic header is accepted only when its decoded text is valid UTF-8.
        QTest::newRow("basic, not UTF-8") << QByteArray("Basic ") + QByteArray("A:\xff").toBase64() << QByteArray() << false;
        QTest::newRow("too long") << QByteArray("Bearer ") + QByteArray(2000, 'a') << QByteArray() << false;
    }
    void authorizationHeadersAreReadStrictly()
    {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, bearer);
        QFETCH(bool, basic);
        QCOMPARE(parseBearerAuthorization(header), bearer);
        QCOMPARE(parseBasicAuthorization(header).has_value(), basic);
    }

    void sunucuCagirClosesAndReportsFailure()
    {
        server->answer(QStringLiteral("AcilisReklamAdet"), {WireValue::int32(2)});
        int adet = 0;
        // Via::Clone runs the callback on a clone, so the main connection stays closed.
        QVERIFY(SunucuCagir(conn, Via::Clone, 0, [&](TServerMethods1Client &p) { adet = p.AcilisReklamAdet(); }));
        QCOMPARE(adet, 2);
        QVERIFY(!conn.connected()); // the clone did the work
        // Via::Main uses conn itself and closes it after the callback.
        QVERIFY(SunucuCagir(conn, Via::Main, 0, [&](TServerMethods1Client &p) { adet = p.AcilisReklamAdet(); }));
        QVERIFY(!conn.connected()); // closed afterwards

        testing::MessageRecorder messages;
        PauseCounter pc;
        server->stop();
        bool ran = false;
        // With the server stopped and the message flag set, the callback never runs and one
        // connection-failure message is shown.
        QVERIFY(!SunucuCagir(conn, Via::Clone, 1, [&](TServerMethods1Client &) { ran = true; }));
        QVERIFY(!ran);
        QCOMPARE(messages.texts(), QStringList{kBaglantiKurulamiyor});
    }

    // A window's call tells each failure once, in Turkish, the way its report says; the caller
    // learns whether the connection or the work failed.
    void serverCallTellsAFailureOnce_data()
    {
        QTest::addColumn<Report>("report");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<MsgDlgType>("type");
        QTest::addColumn<int>("outcome");
        // Text shown when an answer cannot be read as the method's result.
        const QString protocol = QStringLiteral("Sunucudan gelen yanıt okunamadı, lütfen tekrar deneyiniz.");
        const auto failed = int(CallResult::Failed);
        const auto E = MsgDlgType::Error;
        const auto C = MsgDlgType::Custom;
        // ErrorPlain keeps a connection failure quiet and ConnectionOnly a server error; ErrorKind
        // prefixes the server's error class; ErrorKind and ErrorPlain use a Custom box, the others
        // an Error box.
        QTest::newRow("no connection") << Report::Errors << "connection" << QStringList{kBaglantiKurulamiyor} << E
                                       << int(CallResult::NoConnection);
        QTest::newRow("no connection, quietly") << Report::ErrorPlain << "connection" << QStringList{} << E
                                                << int(CallResult::NoConnection);
        QTest::newRow("server error") << Report::Errors << "server" << QStringList{"Kayıt yok"} << E << failed;
        QTest::newRow("server error, with its kind") << Report::ErrorKind << "server"
                                                     << QStringList{"EKayitHatasi: Kayıt yok"} << C << failed;
        QTest::newRow("server error, plain") << Report::ErrorPlain << "server" << QStringList{"Kayıt yok"} << C << failed;
        QTest::newRow("server error, the caller words it") << Report::ConnectionOnly << "server" << QStringList{} << E
                                                           << failed;
        QTest::newRow("protocol error") << Report::Errors << "protocol" << QStringList{protocol} << E << failed;
        QTest::newRow("protocol error has no kind to tell") << Report::ErrorKind << "protocol" << QStringList{protocol}
                                                            << C << failed;
        // A bad_alloc, and even a thrown int, both end as the fixed unexpected-error text.
        QTest::newRow("any other failure") << Report::Errors << "other" << QStringList{kBeklenmeyenHata} << E << failed;
        QTest::newRow("not even an exception") << Report::ErrorKind << "unknown" << QStringList{kBeklenmeyenHata} << C
                                               << failed;
        QTest::newRow("nothing told") << Report::Nothing << "other" << QStringList{} << E << failed;
        QTest::newRow("server busy") << Report::Errors << "busy" << QStringList{"Sunucu hazırlanıyor"} << E << failed;
        QTest::newRow("server busy, the sign-in's plain box") << Report::ErrorPlain << "busy"
                                                              << QStringList{"Sunucu hazırlanıyor"} << C << failed;
        QTest::newRow("server busy, quietly") << Report::Nothing << "busy" << QStringList{} << E << failed;
        QTest::newRow("success") << Report::Errors << "" << QStringList{} << E << int(CallResult::Done);
    }
    void serverCallTellsAFailureOnce()
    {
        QFETCH(Report, report);
        QFETCH(QString, failure);
        QFETCH(QStringList, told);
        QFETCH(MsgDlgType, type);
        QFETCH(int, outcome);
        // Keeps the connection-failure row from waiting out real pauses between its attempts.
        PauseCounter pc;
        testing::MessageRecorder messages;
        server->answer(QStringLiteral("AcilisReklamAdet"), {WireValue::int32(2)});
        if (failure == QLatin1String("connection"))
            server->stop();
        else if (failure == QLatin1String("server"))
            server->fail(QStringLiteral("AcilisReklamAdet"), QStringLiteral("Kayıt yok"), QStringLiteral("EKayitHatasi"));
        else if (failure == QLatin1String("busy"))
            server->setBusy(QStringLiteral("Sunucu hazırlanıyor"));
        else if (failure == QLatin1String("protocol"))
            server->answer(QStringLiteral("AcilisReklamAdet"), {WireValue::string(QStringLiteral("iki"))});
        int adet = 0;
        // The callback throws the other failures itself, after its call succeeded.
        const CallResult r = serverCall(conn, Via::Main, report, [&](TServerMethods1Client &p) {
            adet = p.AcilisReklamAdet();
            if (failure == QLatin1String("other"))
                throw std::bad_alloc();
            if (failure == QLatin1String("unknown"))
                throw 42;
        });
        QCOMPARE(int(r.outcome), outcome);
        // A CallResult converts to true only when the outcome is Done.
        QCOMPARE(bool(r), outcome == int(CallResult::Done));
        QCOMPARE(messages.texts(), told);
        if (!told.isEmpty())
            QCOMPARE(messages.last().type, type);
        if (r)
            QCOMPARE(adet, 2);
        QVERIFY(!conn.connected()); // closed whatever happened
    }
};

// Builds main without a GUI application object; the .moc include is required because TestRpc
// declares Q_OBJECT in this .cpp file.
QTEST_GUILESS_MAIN(TestRpc)
#include "tst_rpc.moc"
