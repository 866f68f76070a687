#include "businessfixture.h"

#include <QTest>

#include <thread>

using namespace dovrek;
using namespace dovrek::server;
using dovrek::test::BusinessFixture;

namespace {

const QString kDealerWorkstation = QStringLiteral("WS-BAYI");
const Credentials kDealer{QStringLiteral("BAYI"), QStringLiteral("SIFRE")};
const QString kLimited = QStringLiteral("Çok fazla başarısız giriş denemesi yapıldı. Lütfen %1 dakika sonra tekrar deneyiniz.");

// A service whose clock the test moves.
struct Clocked : BusinessFixture {
    qint64 now = 1'800'000'000;

    explicit Clocked(ServiceOptions o = {})
    {
        o.clock = [this] { return now; };
        options = o;
        service = std::make_unique<Service>(path, options);
    }

    // Whether the session still opens a read of the dealer's basket.
    bool works(const QByteArray &token)
    {
        try {
            return callAs(token, QStringLiteral("SepetVer2"), {WireValue::int32(10)}).at(0).toTable()->rowCount == 2;
        } catch (const MethodError &e) {
            if (e.className() != kSessionExpiredClass)
                throw;
            return false;
        }
    }

    // The message of a refused sign-in, or empty when it was answered.
    QString refusal(const QString &workstation, const Credentials &c, const QString &address = QStringLiteral("192.0.2.1"))
    {
        try {
            signIn(workstation, c, nullptr, address);
            return {};
        } catch (const MethodError &e) {
            return e.message();
        }
    }

    int rows(const char *sql)
    {
        Db db(path);
        auto q = db.query(sql);
        return q.next() ? q.toInt(0) : -1;
    }
};

struct LogCapture {
    static inline QStringList lines;
    QtMessageHandler previous;
    LogCapture()
    {
        lines.clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { lines << m; });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
};

} // namespace

class TestSessions : public QObject {
    Q_OBJECT

private slots:
    void rightPasswordOpensASessionKeptOnlyAsAHash()
    {
        Clocked f;
        QByteArray token;
        const auto r = f.signIn(kDealerWorkstation, kDealer, &token);
        QCOMPARE(r->SIFRE(), kDealer.password);
        QCOMPARE(token.size(), 43); // 256 random bits, base64url
        QVERIFY(f.works(token));

        Db db(f.path);
        auto q =
            db.query("SELECT user_no, workstation, created, last_used, length(token_hash), token_hash FROM sessions");
        QVERIFY(q.next());
        QCOMPARE(q.toInt(0), 1);
        QCOMPARE(q.toString(1), kDealerWorkstation);
        QCOMPARE(q.toInt64(2), f.now);
        QCOMPARE(q.toInt64(3), f.now);
        QCOMPARE(q.toInt(4), 32);
        QVERIFY(!q.toBlob(5).toHex().contains(token.toHex().toLower()));
        QVERIFY(!q.next());
    }

    void withoutProofNothingIsAnswered_data()
    {
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("wrong password") << basicAuthorization({QStringLiteral("BAYI"), QStringLiteral("YANLIS")});
        QTest::newRow("wrong user name") << basicAuthorization({QStringLiteral("BAYI2"), QStringLiteral("SIFRE")});
        QTest::newRow("user name in other case") << basicAuthorization({QStringLiteral("bayi"), QStringLiteral("SIFRE")});
        QTest::newRow("another user's name and password") << basicAuthorization({QStringLiteral("SATICI"), QStringLiteral("S1")});
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("empty password") << basicAuthorization({QStringLiteral("BAYI"), QString()});
        QTest::newRow("not base64") << QByteArray("Basic ***");
        QTest::newRow("no colon") << QByteArray("Basic ") + QByteArray("BAYISIFRE").toBase64();
        QTest::newRow("a session instead") << QByteArray("Bearer AAAA");
    }
    void withoutProofNothingIsAnswered()
    {
        QFETCH(QByteArray, authorization);
        Clocked f;
        CallContext ctx;
        ctx.authorization = authorization;
        const auto answer = f.call(QStringLiteral("BuyukGetir"), {WireValue::string(kDealerWorkstation)}, {}, &ctx);
        const auto r = TSonucBilgisi::fromWire(*answer.at(0).toObject());
        QVERIFY(r->Varmi()); // known, so the client does not offer the access request
        QCOMPARE(r->Version(), 7);
        QCOMPARE(r->SIFRE(), QString());
        QCOMPARE(r->ADI(), QString());
        QCOMPARE(r->AKTIF(), 0);
        QCOMPARE(r->CARINO(), 0);
        QCOMPARE(r->CariAdi(), QString());
        QVERIFY(ctx.answerHeaders.empty());
        QCOMPARE(f.rows("SELECT COUNT(*) FROM sessions"), 0);
    }

    void sessionsEndWhenIdleOrOldOrTheUserIsClosed()
    {
        Clocked f;
        const int idle = f.options.sessions.idleSeconds;
        QByteArray token;
        f.signIn(kDealerWorkstation, kDealer, &token);

        // Used now and then, it lives until its absolute end.
        const int steps = f.options.sessions.maxSeconds / (idle / 2);
        for (int i = 0; i < steps; ++i) {
            f.now += idle / 2;
            QVERIFY2(f.works(token), qPrintable(QString::number(i)));
        }
        f.now += idle / 2;
        QVERIFY(!f.works(token));
        QCOMPARE(f.rows("SELECT COUNT(*) FROM sessions"), 0);

        f.signIn(kDealerWorkstation, kDealer, &token);
        f.now += idle + 1;
        QVERIFY(!f.works(token));

        f.signIn(kDealerWorkstation, kDealer, &token);
        {
            Db db(f.path);
            db.execScript("UPDATE kullanicilar SET aktif = 0 WHERE kullanicino = 1");
        }
        QVERIFY(!f.works(token));
    }

    void theOldestSessionsOfAWorkstationGiveWay()
    {
        Clocked f;
        std::vector<QByteArray> tokens;
        for (int i = 0; i <= f.options.sessions.perWorkstation; ++i) {
            ++f.now;
            tokens.push_back(f.sessionOf(1));
        }
        QCOMPARE(f.rows("SELECT COUNT(*) FROM sessions"), f.options.sessions.perWorkstation);
        QVERIFY(!f.works(tokens.front()));
        QVERIFY(f.works(tokens[1]));
        // Another workstation of the user keeps its own.
        QByteArray elsewhere;
        {
            Db db(f.path);
            elsewhere = DbAuthStore(db, f.options.sessions, f.options.clock).openSession(1, QStringLiteral("WS-IKINCI"));
        }
        ++f.now;
        f.sessionOf(1);
        QVERIFY(f.works(elsewhere));
        // Within one second every new session is kept, whichever older ones go.
        for (int i = 0; i < 2 * f.options.sessions.perWorkstation; ++i)
            QVERIFY(f.works(f.sessionOf(1)));
    }

    void failedSignInsAreLimitedPerWorkstation()
    {
        Clocked f;
        const RateLimit limit = f.options.limits.failuresPerWorkstation;
        for (int i = 0; i < limit.count; ++i)
            QCOMPARE(f.refusal(kDealerWorkstation, {QStringLiteral("BAYI"), QStringLiteral("TAHMIN%1").arg(i)}), QString());
        // Now even the right password waits, from any address; other workstations do not.
        QCOMPARE(f.refusal(kDealerWorkstation, kDealer, QStringLiteral("198.51.100.7")), kLimited.arg(15));
        QCOMPARE(f.refusal(QStringLiteral("WS-SATICI"), {QStringLiteral("SATICI"), QStringLiteral("S1")}), QString());
        f.now += limit.windowSeconds - 60;
        QCOMPARE(f.refusal(kDealerWorkstation, kDealer), kLimited.arg(1));
        f.now += 60;
        QByteArray token;
        QCOMPARE(f.signIn(kDealerWorkstation, kDealer, &token)->AKTIF(), 1);
        QVERIFY(!token.isEmpty());

        // A sign-in clears the workstation's count.
        for (int i = 0; i < limit.count - 1; ++i)
            f.refusal(kDealerWorkstation, {QStringLiteral("BAYI"), QStringLiteral("X")});
        f.signIn(kDealerWorkstation, kDealer);
        f.refusal(kDealerWorkstation, {QStringLiteral("BAYI"), QStringLiteral("X")});
        QCOMPARE(f.refusal(kDealerWorkstation, kDealer), QString());
    }

    // Several server processes share one database: each accepts the sessions the others open,
    // and failures counted by any of them add up to one limit.
    void sessionsAndLimitsHoldAcrossServerProcesses()
    {
        Clocked f;
        auto other = std::make_unique<Service>(f.path, f.options);
        QByteArray token;
        QCOMPARE(f.signIn(kDealerWorkstation, kDealer, &token)->AKTIF(), 1);
        std::swap(f.service, other);
        QVERIFY(f.works(token));

        const RateLimit limit = f.options.limits.failuresPerWorkstation;
        for (int i = 0; i < limit.count; ++i) {
            std::swap(f.service, other); // every other failure on the other process
            QCOMPARE(f.refusal(kDealerWorkstation, {QStringLiteral("BAYI"), QStringLiteral("X%1").arg(i)}), QString());
        }
        QCOMPARE(f.refusal(kDealerWorkstation, kDealer), kLimited.arg(15));
        std::swap(f.service, other);
        QCOMPARE(f.refusal(kDealerWorkstation, kDealer), kLimited.arg(15));

        // Counted at the same moment on separate connections, no failure is lost.
        constexpr int kThreads = 6, kEach = 25;
        const RateLimit wide{1'000'000, 600};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                Db db(f.path);
                DbAuthStore store(db, f.options.sessions, [&] { return f.now; });
                for (int i = 0; i < kEach; ++i)
                    store.count(QStringLiteral("ws:RACE"), wide);
            });
        for (auto &t : threads)
            t.join();
        QCOMPARE(f.rows("SELECT attempts FROM sign_in_attempts WHERE counter_key = 'ws:RACE'"), kThreads * kEach);
    }

    void failedSignInsAreLimitedPerAddress()
    {
        ServiceOptions o;
        o.limits.failuresPerAddress = {3, 600};
        Clocked f(o);
        const QString address = QStringLiteral("203.0.113.50");
        QCOMPARE(f.refusal(QStringLiteral("WS-BAYI"), {QStringLiteral("BAYI"), QStringLiteral("X")}, address), QString());
        QCOMPARE(f.refusal(QStringLiteral("WS-SATICI"), {QStringLiteral("SATICI"), QStringLiteral("X")}, address), QString());
        QCOMPARE(f.refusal(QStringLiteral("WS-DORT"), {QStringLiteral("DORT"), QStringLiteral("X")}, address), QString());
        QCOMPARE(f.refusal(QStringLiteral("WS-DORT"), {QStringLiteral("DORT"), QStringLiteral("D1")}, address), kLimited.arg(10));
        QCOMPARE(f.refusal(QStringLiteral("WS-DORT"), {QStringLiteral("DORT"), QStringLiteral("D1")}, QStringLiteral("203.0.113.51")), QString());
    }

    void unknownWorkstationLookupsAreLimited()
    {
        ServiceOptions o;
        o.limits.unknownPerAddress = {4, 600};
        o.limits.unknownPerWorkstation = {2, 600};
        Clocked f(o);
        const QString address = QStringLiteral("203.0.113.60");
        // Guessing identifiers from one address.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(f.refusal(QStringLiteral("TAHMIN-%1").arg(i), kDealer, address), QString());
        QCOMPARE(f.refusal(QStringLiteral("TAHMIN-9"), kDealer, address), kLimited.arg(10));
        QCOMPARE(f.refusal(QString(), kDealer, address), kLimited.arg(10)); // an empty one counts as unknown too
        // Known workstations are not held back by it.
        QCOMPARE(f.refusal(kDealerWorkstation, kDealer, address), QString());
        // One identifier asked about from many addresses.
        QCOMPARE(f.refusal(QStringLiteral("YENI-PC"), kDealer, QStringLiteral("192.0.2.10")), QString());
        QCOMPARE(f.refusal(QStringLiteral("YENI-PC"), kDealer, QStringLiteral("192.0.2.11")), QString());
        QCOMPARE(f.refusal(QStringLiteral("YENI-PC"), kDealer, QStringLiteral("192.0.2.12")), kLimited.arg(10));
    }

    void signInLogIsLimitedAndHoldsNoSecret()
    {
        Clocked f;
        LogCapture log;
        QByteArray token;
        f.signIn(kDealerWorkstation, kDealer, &token);
        f.refusal(kDealerWorkstation, {QStringLiteral("BAYI"), QStringLiteral("GIZLI-TAHMIN")});
        for (int i = 0; i < 40; ++i) // each from its own address, so none is limited
            f.refusal(QStringLiteral("BILINMEYEN-%1").arg(i), kDealer, QStringLiteral("10.0.0.%1").arg(i));
        const QString all = LogCapture::lines.join('\n');
        QVERIFY(LogCapture::lines.size() <= 10);
        QVERIFY(all.contains("failed sign-in: workstation WS-BAYI from 192.0.2.1"));
        QVERIFY(all.contains("unknown workstation asked to sign in: workstation BILINMEYEN-0"));
        for (const QString &secret : {kDealer.password, QStringLiteral("GIZLI-TAHMIN"), QString::fromLatin1(token)})
            QVERIFY2(!all.contains(secret), qPrintable(secret));
    }

    void versionOneDatabaseIsUpgraded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("v1.db");
        {
            Db db(path);
            ensureSchema(db, 1);
            db.execScript(
                "INSERT INTO cariler (carino, carikod, adi) VALUES (10, 'C10', 'ÖRNEK');"
                "INSERT INTO kullanicilar (kullanicino, adi, sifre, musteritipi, carino) VALUES (1, 'BAYI', 'ESKI123', 3, 10);"
                "INSERT INTO stoklar (stokno, barkod, adi, eklenme_tarihi) VALUES (1, 'A1', 'PARÇA', '2026-01-01'), (2, 'A2', 'PARÇA', '2026-01-01');"
                "INSERT INTO siparisler (siparisno, carino, tarih) VALUES (1, 10, '2026-01-01');"
                "INSERT INTO siparis_satirlari (siparisno, sepetno, stokno, miktar) VALUES (1, 40, 1, 1);"
                "INSERT INTO sepet (sepetno, carino, stokno, miktar, eklenme_zamani) VALUES (7, 10, 1, 2, 'x');");
            ensureSchema(db);
            QCOMPARE(schemaVersion(db), kSchemaVersion);
            auto users = db.query("SELECT password_hash FROM kullanicilar");
            QVERIFY(users.next());
            QVERIFY(verifyPassword(users.toString(0).toLatin1(), QStringLiteral("ESKI123")));
            auto columns = db.query("SELECT COUNT(*) FROM pragma_table_info('kullanicilar') WHERE name = 'sifre'");
            QVERIFY(columns.next());
            QCOMPARE(columns.toInt(0), 0);
            db.execScript("INSERT INTO sepet (carino, stokno, miktar, eklenme_zamani) VALUES (10, 2, 1, 'x')");
            auto line = db.query("SELECT MAX(sepetno) FROM sepet");
            QVERIFY(line.next());
            QCOMPARE(line.toInt(0), 41); // past the lines already ordered
        }
    }
};

QTEST_GUILESS_MAIN(TestSessions)
#include "tst_sessions.moc"
