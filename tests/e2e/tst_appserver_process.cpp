/*
 * End-to-end tests that start the appserver binary named by DOVREK_APPSERVER as a child process.
 * They drive it through the generated client proxy, through raw request bodies and through its
 * command-line administration options. Each test starts its own server, mostly through
 * AppServerProcess, so no server state passes from one test to the next. The cases cover the demo
 * methods, the busy answer given while first-start data is prepared, malformed requests and
 * stopping on SIGTERM. They also cover workstation registration, password changes and their effect
 * on sessions and on listening off loopback, rejected arguments, configuration files, and refusal
 * as root to touch a database another user owns.
 */
#include "appserverprocess.h"
#include "rpc/baglandene.h"
#include "rpc/proxy.h"
#include "serverclient.h"
#include "wire/records.h"
#include "wire/auth.h"
#include "wire/wireerror.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

using namespace dovrek;
using dovrek::test::AppServerProcess;

namespace {

// Runs --set-password with the password as one line on standard input. It returns the exit code,
// or -1 when the process does not finish within 60 seconds or ends abnormally. Closing the write
// channel gives the command end of input after that line.
int setPassword(const QString &databasePath, const char *user, const char *password)
{
    QProcess p;
    p.start(DOVREK_APPSERVER, {"--db", databasePath, "--set-password", QString::fromLatin1(user)});
    p.write(QByteArray(password) + '\n');
    p.closeWriteChannel();
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

class TestAppServerProcess : public QObject {
    Q_OBJECT

private slots:
    void servesTheDemoThroughTheClientProxy()
    {
        AppServerProcess server(DOVREK_APPSERVER);
        QVERIFY2(server.isListening(), server.errorOutput().constData());
        Connection conn;
        server.configure(conn);
        // Checks that the configured connection reaches the server before the credentials are set
        // and the proxy is built on it.
        QVERIFY(BaglanDene(conn, 0));
        conn.setCredentials(QStringLiteral("BAYI"), QStringLiteral("BAYI123"));
        TServerMethods1Client proxy(&conn);

        // The dealer's record for its demo workstation, with the version and positive CARINO that
        // the demo data holds.
        const TSonucBilgisi *record = proxy.BuyukGetir(QStringLiteral("DEMO-BAYI"));
        QVERIFY(record);
        QVERIFY(record->Varmi());
        QCOMPARE(record->ADI(), QString("BAYI"));
        QCOMPARE(record->Version(), 7);
        QVERIFY(record->CARINO() > 0);

        // The record is passed as a copy, and the demo answers one row of five columns.
        const TableData *badges = proxy.BalonGetir(record->copy());
        QVERIFY(badges);
        QCOMPARE(badges->rowCount, 1);
        QCOMPARE(int(badges->columns.size()), 5);

        // Every banner place announces exactly the length it sends, in the format its place takes.
        const struct {
            // Pointer to a proxy member that writes the announced length into its argument and
            // returns the bytes, so one loop can check all three banner places.
            QBuffer *(TServerMethods1Client::*method)(qint64 &);
            QByteArray magic;
        } banners[] = {{&TServerMethods1Client::BannerResimVer, "GIF8"},
            {&TServerMethods1Client::BannerResimVer2, "GIF8"}, {&TServerMethods1Client::BannerResimVer3, "BM"}};
        for (const auto &b : banners) {
            // Starting at -1 means a method that never sets the length fails the size > 10 check.
            qint64 size = -1;
            QBuffer *stream = (proxy.*b.method)(size);
            QVERIFY(stream);
            QVERIFY(size > 10);
            // The announced length must equal the number of bytes actually received.
            QCOMPARE(stream->data().size(), size);
            QVERIFY(stream->data().startsWith(b.magic));
        }
        QVERIFY(proxy.AcilisReklamAdet() > 0);
        QVERIFY(proxy.DepartmanlariVer().contains(QLatin1Char('|')));
        QVERIFY(!proxy.KayanYaziGetir().trimmed().isEmpty());

        // A salesperson's report asked for by a dealer: the empty answer, not another's orders.
        const TableData *report = proxy.RaporAlinanSiparisler(record->copy(), 46000, 46100);
        QVERIFY(report);
        QCOMPARE(report->rowCount, 0);
    }

    // The first start opens its port before it makes the demo data and says so; the clients it
    // meets meanwhile read why it does not serve yet. "listening on" comes once it serves.
    void firstStartAnswersWhileItPreparesTheDemoData()
    {
        QTemporaryDir dir;
        QProcess p;
        // Port 0 leaves the choice of port to the server, so the test reads it back from the
        // output. The fresh temporary database makes this a real first start, and --parts 5000
        // must reappear in the message.
        p.start(QStringLiteral(DOVREK_APPSERVER), {"--listen", "127.0.0.1", "--port", "0", "--db",
                                                      dir.filePath(QStringLiteral("demo.db")), "--parts", "5000"});
        QByteArray out;
        static const QRegularExpression preparing(
            QStringLiteral("preparing the demo data \\(5000 parts\\) on 127\\.0\\.0\\.1:(\\d+)"));
        int port = 0;
        // Reads standard output in 50 ms waits. It stops when the preparing message yields a port,
        // when 60 seconds pass, or when the process ends. Output may arrive in pieces, so the
        // pattern is matched against everything read so far.
        for (QDeadlineTimer d(60000); !port && !d.hasExpired() && p.state() != QProcess::NotRunning;) {
            p.waitForReadyRead(50);
            out += p.readAllStandardOutput();
            if (const auto m = preparing.match(QString::fromUtf8(out)); m.hasMatch())
                port = m.captured(1).toInt();
        }
        QVERIFY2(port > 0, out.constData());
        // At this point the server must not yet claim to be serving.
        QVERIFY(!out.contains("listening on"));

        Connection conn;
        conn.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        conn.setParam(QStringLiteral("Port"), QString::number(port));
        // Opening a connection during preparation must fail with the busy class, and the message
        // must carry the reason.
        try {
            conn.open();
            QFAIL("served before the demo data was ready");
        } catch (const ServerError &e) {
            QCOMPARE(e.className(), kServerBusyClass);
            QVERIFY(e.message().contains(QStringLiteral("hazırlıyor")));
        }

        // Waits up to two minutes for "listening on", and stops early if the process dies.
        for (QDeadlineTimer d(120000); !out.contains("listening on") && !d.hasExpired() && p.state() == QProcess::Running;) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
        }
        // The same port must be announced, which shows that the listener opened during preparation
        // is the one that later serves.
        QVERIFY2(out.contains(QStringLiteral("listening on 127.0.0.1:%1").arg(port).toUtf8()), out.constData());
        conn.open();
        QVERIFY(conn.connected());
        conn.close();
        // QProcess::terminate sends SIGTERM, and the process must end within ten seconds.
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
    }

    void malformedRequestsGetErrorsAndTheServerKeepsServing()
    {
        AppServerProcess server(DOVREK_APPSERVER);
        QVERIFY(server.isListening());
        auto client = testing::makeClient(server.port());
        // Each body breaks the protocol differently: an empty body, unterminated JSON, a missing
        // parameter, a parameter of the wrong type, 100000 opening brackets, and a method name
        // with path segments.
        const QByteArray bodies[] = {"", "{", "{\"method\":\"TServerMethods1.BuyukGetir\",\"params\":[]}",
            "{\"method\":\"TServerMethods1.BuyukGetir\",\"params\":[{\"type\":\"int32\",\"value\":1}]}",
            QByteArray(100000, '['), "{\"method\":\"../../etc\",\"params\":[]}"};
        for (const QByteArray &body : bodies) {
            // Each body must still get a decodable answer carrying a server error or a protocol
            // error. The first 40 bytes of the body label any failure.
            const auto answer = testing::decodeAnswer(testing::postBody(*client, body));
            QVERIFY(!answer.transportFailed);
            QVERIFY2(answer.error || !answer.protocolError.isEmpty(), body.left(40).constData());
        }
        // A well-formed call on the same client afterwards shows the server survived all of them.
        const auto ok = testing::call(*client, QStringLiteral("AcilisReklamAdet"));
        QVERIFY(!ok.error);
        QCOMPARE(ok.values.size(), size_t(1));
    }

    void stopsCleanlyOnSigtermWithAnIdleConnectionOpen()
    {
        AppServerProcess server(DOVREK_APPSERVER);
        QVERIFY(server.isListening());
        auto client = testing::makeClient(server.port());
        QVERIFY(!testing::call(*client, QStringLiteral("AcilisReklamAdet")).error); // keeps the connection
        // at once: idle connections are closed, not waited for
        QCOMPARE(server.terminate(2000), 0);
    }

    void workstationsAreRegisteredByTheAdministrationCommand()
    {
        AppServerProcess server(DOVREK_APPSERVER);
        QVERIFY(server.isListening());
        // Registering for an existing user succeeds with 0, while the unknown user YOK is refused
        // with exit code 2.
        QCOMPARE(server.runCommand({"--register-workstation", "PC-SATIS-1", "--user", "SATICI"}), 0);
        QByteArray out;
        QCOMPARE(server.runCommand({"--register-workstation", "PC-SATIS-1", "--user", "YOK"}, &out), 2);
        QCOMPARE(server.runCommand({"--list-workstations"}, &out), 0);
        // The listing prints the workstation and its user separated by a tab.
        QVERIFY(out.contains("PC-SATIS-1\tSATICI"));

        Connection conn;
        server.open(conn, QStringLiteral("SATICI"), QStringLiteral("SATICI123"));
        TServerMethods1Client proxy(&conn);
        const TSonucBilgisi *record = proxy.BuyukGetir(QStringLiteral("PC-SATIS-1"));
        QVERIFY(record && record->Varmi());
        QCOMPARE(record->MusteriTipi(), 1);
        // Without --demo-register-any an unknown workstation stays unknown.
        QVERIFY(!proxy.BuyukGetir(QStringLiteral("PC-BILINMEYEN"))->Varmi());
    }

    // Passwords are set from standard input and take effect at once: the old one and the sessions
    // opened with it stop working.
    // The published demo passwords keep the server on loopback until every one is changed.
    void demoPasswordsKeepTheServerOffTheNetwork()
    {
        AppServerProcess demo(DOVREK_APPSERVER);
        QVERIFY(demo.isListening());
        // This first server only creates the demo database. It is stopped cleanly so the processes
        // below can reuse its file.
        QCOMPARE(demo.terminate(), 0);
        // Listening on all interfaces with plain HTTP allowed is the setting the demo passwords
        // must block.
        const QStringList offLoopback{"--db", demo.databasePath(), "--listen", "0.0.0.0", "--port", "0", "--allow-plain-http"};
        QProcess refused;
        refused.start(DOVREK_APPSERVER, offLoopback);
        QVERIFY(refused.waitForFinished(60000));
        QCOMPARE(refused.exitCode(), 2);
        const QByteArray message = refused.readAllStandardError();
        // BAYI is searched for with its comma, because a bare BAYI would also match inside BAYI4.
        for (const char *name : {"BAYI,", "BAYI4", "SATICI", "YETKILI"})
            QVERIFY2(message.contains(name), message.constData());
        QVERIFY2(!message.contains("PASIF"), message.constData()); // inactive: its password opens nothing

        // After three of the four passwords change, the refusal still names the remaining user.
        for (const char *name : {"BAYI", "BAYI4", "SATICI"})
            QCOMPARE(setPassword(demo.databasePath(), name, "kendi-sifresi-1"), 0);
        refused.start(DOVREK_APPSERVER, offLoopback);
        QVERIFY(refused.waitForFinished(60000));
        QCOMPARE(refused.exitCode(), 2);
        QVERIFY(refused.readAllStandardError().contains(": YETKILI still have"));

        QCOMPARE(setPassword(demo.databasePath(), "YETKILI", "kendi-sifresi-2"), 0);
        AppServerProcess served(DOVREK_APPSERVER, offLoopback); // the later --db and --listen hold
        QVERIFY2(served.isListening(), served.errorOutput().constData());
    }

    void passwordIsSetByTheAdministrationCommand()
    {
        AppServerProcess server(DOVREK_APPSERVER);
        QVERIFY(server.isListening());
        Connection conn;
        server.open(conn, QStringLiteral("BAYI"), QStringLiteral("BAYI123"));
        TServerMethods1Client proxy(&conn);
        // After this call the connection holds a session token, which the password change below
        // must end.
        QCOMPARE(proxy.BuyukGetir(QStringLiteral("DEMO-BAYI"))->AKTIF(), 1);
        QVERIFY(!conn.sessionToken().isEmpty());

        QProcess p;
        // The new password goes in on standard input, and it must not be echoed to standard
        // output.
        p.start(DOVREK_APPSERVER, {"--db", server.databasePath(), "--set-password", "BAYI"});
        p.write("YENI-SIFRE-2\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!p.readAllStandardOutput().contains("YENI-SIFRE-2"));

        // Ctrl-C ends the command while it waits for the password.
        QProcess waiting;
        // Waits 500 ms so the command is blocked reading the password, then sends SIGINT. It must
        // exit within ten seconds.
        waiting.start(DOVREK_APPSERVER, {"--db", server.databasePath(), "--set-password", "BAYI"});
        QVERIFY(waiting.waitForStarted());
        QTest::qWait(500);
        ::kill(pid_t(waiting.processId()), SIGINT);
        QVERIFY(waiting.waitForFinished(10000));

        // AcilisReklamAdet must succeed, so the catch can only be reached through SepetVer2, which
        // must report an expired session.
        try {
            proxy.AcilisReklamAdet(); // public: still answered
            proxy.SepetVer2(1001);    // the old session ended, and the old password cannot renew it
            QFAIL("answered");
        } catch (const ServerError &e) {
            QCOMPARE(e.className(), kSessionExpiredClass);
        }
        // With the old credentials the record's SIFRE comes back empty. Once the new ones are set,
        // it shows the new password and SepetVer2 works again.
        QCOMPARE(proxy.BuyukGetir(QStringLiteral("DEMO-BAYI"))->SIFRE(), QString());
        conn.setCredentials(QStringLiteral("BAYI"), QStringLiteral("YENI-SIFRE-2"));
        QCOMPARE(proxy.BuyukGetir(QStringLiteral("DEMO-BAYI"))->SIFRE(), QStringLiteral("YENI-SIFRE-2"));
        QVERIFY(proxy.SepetVer2(1001));
    }

    void unusableArgumentsEndWithAMessage_data()
    {
        // Each row holds arguments the server must reject at start-up, exiting with code 2 and
        // writing a message to standard error.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("port out of range") << QStringList{"--port", "70000"};
        QTest::newRow("port not a number") << QStringList{"--port", "x"};
        QTest::newRow("user without workstation") << QStringList{"--user", "BAYI"};
        QTest::newRow("unknown option") << QStringList{"--bilinmeyen"};
        QTest::newRow("demo registration off this machine") << QStringList{"--demo-register-any", "--listen", "0.0.0.0"};
        QTest::newRow("client version not a number") << QStringList{"--client-version", "yedi"};
    }
    void unusableArgumentsEndWithAMessage()
    {
        QFETCH(QStringList, arguments);
        QProcess p;
        p.start(DOVREK_APPSERVER, arguments);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(!p.readAllStandardError().isEmpty());
    }

    // What the file sets reaches the running server; what the command line sets (here address,
    // port and database) wins over it.
    void servesWithTheSettingsOfItsConfigurationFile()
    {
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("appserver.conf"));
        QFile f(config);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The command-line port overrides port 1 here. demo-register-any is given only in the
        // file, so its effect shows that the file was read.
        f.write("# as the package ships it, and a little more\nlisten = 127.0.0.1\nport = 1\n"
                "demo-register-any = yes\n");
        f.close();
        AppServerProcess server(DOVREK_APPSERVER, {"--config", config});
        QVERIFY2(server.isListening(), server.errorOutput().constData());
        Connection conn;
        server.open(conn, QStringLiteral("BAYI"), QStringLiteral("BAYI123"));
        TServerMethods1Client proxy(&conn);
        // An unknown workstation gets a record only because demo-register-any is on.
        const TSonucBilgisi *record = proxy.BuyukGetir(QStringLiteral("YENI-PC"));
        QVERIFY(record && record->Varmi());
        QCOMPARE(record->AKTIF(), 1); // registered to the demo dealer on its first sign-in
    }

    // Run as root on a database whose folder belongs to someone else (the service's user), the
    // server would leave files there that this user cannot write: it refuses and says how instead.
    void rootLeavesAnotherUsersDatabaseAlone_data()
    {
        QTest::addColumn<bool>("databaseExists");
        QTest::newRow("a new database") << false;
        QTest::newRow("an existing database") << true;
    }
    void rootLeavesAnotherUsersDatabaseAlone()
    {
        QFETCH(bool, databaseExists);
        // Handing a folder to another user needs root, so the test is skipped for anyone else.
        if (geteuid() != 0)
            QSKIP("needs root");
        const passwd *nobody = getpwnam("nobody");
        QVERIFY(nobody);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkdir(data));
        // The data folder now belongs to nobody, which is the situation the server must refuse.
        QVERIFY(::chown(QFile::encodeName(data).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        const QString db = data + QStringLiteral("/dovrek.db");
        if (databaseExists) {
            QFile file(db); // an empty file is an empty database to SQLite
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QVERIFY(::chown(QFile::encodeName(db).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        }
        // A snapshot of the folder's files. The server must leave it unchanged and create no new
        // file there.
        const QStringList before = QDir(data).entryList(QDir::Files);
        QProcess p;
        p.start(DOVREK_APPSERVER, {"--db", db, "--list-workstations"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        const QByteArray error = p.readAllStandardError();
        // The message must name the owner and suggest running the command as that user with
        // runuser.
        QVERIFY2(error.contains("belongs to nobody") && error.contains("runuser -u nobody"), error.constData());
        QCOMPARE(QDir(data).entryList(QDir::Files), before);
    }
};

QTEST_GUILESS_MAIN(TestAppServerProcess)
#include "tst_appserver_process.moc"
