/*
 * Runs the client and the reference server over TLS with certificates from the project's script.
 * initTestCase makes three folders in a temporary directory (trusted, stranger with its own
 * authority, misnamed with the trusted authority but another name) and starts one TLS server on
 * the trusted set, shared by all tests. The tests place an order over TLS. They check that each
 * kind of unverifiable server throws CertificateError and that BaglanDene gives up after one
 * message and no pause. They also check that plain and TLS transports fail as ordinary connection
 * errors, which arguments let a server listen, and that the sign-in dialog reports the refusal and
 * stays open.
 */
#include "windowtest.h"
#include "testhome.h"
#include "appserverprocess.h"
#include "clientsession.h"

#include "appserver/storage/db.h"
#include "client/shell/tform1.h"
#include "client/signin/girisform.h"
#include "ipservice.h"
#include "platform/async.h"
#include "platform/identity.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/baglandene.h"
#include "rpc/httpclient.h"
#include "rpc/proxy.h"
#include "rpc/servercall.h"
#include "wire/records.h"
#include "wire/wireerror.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace dovrek;
using dovrek::test::AppServerProcess;
using dovrek::testing::MessageRecorder;

namespace {

// Certificates made by the script the README gives for the demo.
bool makeCertificates(const QString &dir, const QStringList &names = {})
{
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(DOVREK_SOURCE_DIR "/scripts/make-tls-cert.sh"), dir} + names);
    // True only when the script ends within 60 s, exits normally and returns 0.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList tlsArguments(const QString &dir)
{
    // Expects server.pem and server.key in dir, as read after makeCertificates ran for it.
    return {QStringLiteral("--tls-cert"), dir + QStringLiteral("/server.pem"), QStringLiteral("--tls-key"), dir + QStringLiteral("/server.key")};
}

} // namespace

// The client and the reference server over TLS: a client that trusts the server's authority signs
// in and orders; a server it cannot verify is refused with a message, without retries.
class TestTls : public QObject {
    Q_OBJECT

    dovrek::test::TestHome home;
    QTemporaryDir dir;
    QString trusted, stranger, misnamed; // certificate folders
    std::unique_ptr<AppServerProcess> server;

private slots:
    void initTestCase()
    {
        QVERIFY(home.setUp());
        trusted = dir.filePath(QStringLiteral("trusted"));
        stranger = dir.filePath(QStringLiteral("stranger"));
        misnamed = dir.filePath(QStringLiteral("misnamed"));
        QVERIFY(makeCertificates(trusted));
        QVERIFY(makeCertificates(stranger));
        // signed by the trusted authority, but for another name than the one the client dials
        QVERIFY(QDir().mkpath(misnamed));
        // The authority files are copied before the script runs for misnamed, so they must be in
        // place first.
        QVERIFY(QFile::copy(trusted + QStringLiteral("/ca.pem"), misnamed + QStringLiteral("/ca.pem")));
        QVERIFY(QFile::copy(trusted + QStringLiteral("/ca.key"), misnamed + QStringLiteral("/ca.key")));
        QVERIFY(makeCertificates(misnamed, {QStringLiteral("b2b.example")}));

        // Shared by every test and stopped only in cleanupTestCase.
        server = std::make_unique<AppServerProcess>(DOVREK_APPSERVER, tlsArguments(trusted));
        QVERIFY2(server->isListening(), server->errorOutput().constData());
    }
    void cleanup() { test::endOfWindowTest(30000); }
    void cleanupTestCase() { server.reset(); }

    void dealerSignsInAndOrdersOverTls()
    {
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-BAYI")));
        MessageRecorder messages;
        DeploymentConfig config = test::clientConfig(*server);
        config.serverHost = QStringLiteral("https://127.0.0.1");
        // The lookup address carries the server's port explicitly, so the address lookup also goes
        // to this TLS server.
        config.ipHost = QStringLiteral("https://127.0.0.1:%1").arg(server->port());
        config.caFile = trusted + QStringLiteral("/ca.pem");
        TForm1 w(config);
        QSignalSpy loaded(&w, &TForm1::ilkYuklemeBitti);
        QVERIFY(test::signIn(w, QStringLiteral("BAYI"), QStringLiteral("BAYI123")));
        QVERIFY(loaded.wait(30000));
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('|'))));
        QCOMPARE(w.sbilgi.Disip(), QStringLiteral("127.0.0.1")); // the address lookup went over TLS too

        const auto orders = [&] {
            server::Db db(server->databasePath());
            auto q = db.query("SELECT COUNT(*) FROM siparisler");
            // Reads the server's database directly; -1 means the count query returned no row.
            return q.next() ? q.toInt(0) : -1;
        };
        const int before = orders();
        const int carino = w.sbilgi.CARINO();
        bool ordered = false;
        // A QVERIFY inside the lambda only leaves the lambda; its failure is still recorded, and
        // ordered stays false so the check after it fails too.
        QVERIFY(SunucuCagir(w.bagc, Via::Clone, 0, [&](TServerMethods1Client &proxy) {
            QVERIFY(proxy.SepetEkle2(w.sbilgi.copy(), carino, 1, QStringLiteral("B"), QStringLiteral("A"), 2, 20, 1, 0,
                        w.sbilgi.Sirano(), 0, 0, 0, 0)
                > 0);
            ordered = proxy.SiparisKaydet(w.sbilgi.copy(), carino, 1, 1, QStringLiteral("TLS"), w.sbilgi.Sirano(), 1);
        }));
        QVERIFY(ordered);
        // Exactly one new order row must appear.
        QCOMPARE(orders(), before + 1);
    }

    void unverifiedServerIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("caFile");
        QTest::addColumn<bool>("misnamedServer");
        QTest::newRow("another authority") << stranger + QStringLiteral("/ca.pem") << false;
        // An empty file name stands for the system's authorities.
        QTest::newRow("the system's authorities") << QString() << false;
        QTest::newRow("trusted authority, other name") << trusted + QStringLiteral("/ca.pem") << true;
        // A path inside the temporary directory that no test creates.
        QTest::newRow("unreadable authority file") << dir.filePath(QStringLiteral("none.pem")) << false;
    }
    void unverifiedServerIsRefusedAtOnce()
    {
        QFETCH(QString, caFile);
        QFETCH(bool, misnamedServer);
        std::unique_ptr<AppServerProcess> other;
        if (misnamedServer) {
            other = std::make_unique<AppServerProcess>(DOVREK_APPSERVER, tlsArguments(misnamed));
            QVERIFY(other->isListening());
        }
        // Only the misnamed row dials a second server; the others use the shared one.
        const AppServerProcess &target = other ? *other : *server;

        Connection conn;
        conn.setParam(QStringLiteral("HostName"), QStringLiteral("https://127.0.0.1"));
        conn.setParam(QStringLiteral("Port"), QString::number(target.port()));
        conn.setParam(QStringLiteral("CertificateAuthorities"), caFile);
        // Opening directly must already throw the certificate error, before BaglanDene is
        // involved.
        QVERIFY_THROWS_EXCEPTION(CertificateError, conn.open());

        int pauses = 0;
        // The pause hook counts waits between attempts, so zero means no retry happened.
        setBaglanDenePause([&](int) { ++pauses; });
        MessageRecorder messages;
        QVERIFY(!BaglanDene(conn, 0));
        setBaglanDenePause({});
        QCOMPARE(pauses, 0); // no second attempt
        QCOMPARE(messages.texts().size(), 1);
        // A missing authority file is reported with its path; every other refusal gives exactly
        // kCertificateRefused.
        if (caFile.endsWith(QLatin1String("none.pem")))
            QVERIFY(messages.texts().at(0).contains(caFile));
        else
            QCOMPARE(messages.texts().at(0), kCertificateRefused);
        // A refused handshake must not bring the server down.
        QVERIFY(target.running());
    }

    // The wrong transport fails like any unreachable server, not as a certificate refusal.
    void plainAndTlsDoNotMix()
    {
        Connection plain;
        // No authority file means a plain host name, sent to a TLS server.
        server->configure(plain);
        QVERIFY_THROWS_EXCEPTION(ConnectionError, plain.open());

        AppServerProcess plainServer(DOVREK_APPSERVER);
        QVERIFY(plainServer.isListening());
        Connection tls;
        // Now the reverse: TLS, trusting the right authority, sent to a plain server.
        plainServer.configure(tls, trusted + QStringLiteral("/ca.pem"));
        // Only ConnectionError passes; opening or a certificate error fails the row.
        try {
            tls.open();
            QFAIL("opened");
        } catch (const CertificateError &) {
            QFAIL("a plain server is not a certificate problem");
        } catch (const ConnectionError &) {
        }
        QVERIFY(server->running() && plainServer.running());
    }

    void serverListensOffLoopbackOnlyWithTlsOrWhenTold_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("listens");
        // No demo data: its published passwords keep a server off the network (tested elsewhere).
        const QStringList anyAddress{QStringLiteral("--listen"), QStringLiteral("0.0.0.0"), QStringLiteral("--no-demo")};
        // Listening on every address without TLS is refused unless told by the flag below.
        QTest::newRow("plain, all addresses") << anyAddress << false;
        QTest::newRow("plain, loopback by name") << QStringList{QStringLiteral("--listen"), QStringLiteral("localhost")} << true;
        QTest::newRow("plain, all addresses, told") << anyAddress + QStringList{QStringLiteral("--allow-plain-http")} << true;
        QTest::newRow("TLS, all addresses") << anyAddress + tlsArguments(trusted) << true;
        // A certificate alone, or a key that is not PEM, must stop the server from starting.
        QTest::newRow("certificate without key")
            << QStringList{QStringLiteral("--tls-cert"), trusted + QStringLiteral("/server.pem")} << false;
        QTest::newRow("key is not PEM")
            << QStringList{QStringLiteral("--tls-cert"), trusted + QStringLiteral("/server.pem"), QStringLiteral("--tls-key"),
                   QStringLiteral(DOVREK_SOURCE_DIR "/README.md")}
            << false;
    }
    void serverListensOffLoopbackOnlyWithTlsOrWhenTold()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, listens);
        AppServerProcess p(DOVREK_APPSERVER, arguments);
        // isListening is true only if the server announced its port within 60 s.
        QCOMPARE(p.isListening(), listens);
        if (!listens)
            QVERIFY(!p.errorOutput().isEmpty());
    }

    // The sign-in of a client that cannot verify the server: the user reads why, then the
    // sign-in's own message, and the dialog stays for another try. The address lookup, which
    // otherwise retries for as long as it takes, gives up on an unverified server too.
    void signInReportsAnUnverifiedServer_data()
    {
        QTest::addColumn<bool>("lookupOverTls");
        QTest::addColumn<QString>("signInMessage");
        // The sign-in message depends on where the address lookup goes, since an unverified lookup
        // host also fails first.
        QTest::newRow("address lookup at the server") << true << QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyiniz !");
        QTest::newRow("address lookup elsewhere") << false << QStringLiteral("Bağlantı Kurulamadı !");
    }
    void signInReportsAnUnverifiedServer()
    {
        QFETCH(bool, lookupOverTls);
        QFETCH(QString, signInMessage);
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-BAYI")));
        test::IpService ip;
        DeploymentConfig config = test::clientConfig(*server);
        config.serverHost = QStringLiteral("https://127.0.0.1");
        // The fake IP service answers without TLS, so only the sign-in meets the unverified
        // server.
        config.ipHost = lookupOverTls ? QStringLiteral("https://127.0.0.1:%1").arg(server->port()) : ip.host();
        config.caFile = stranger + QStringLiteral("/ca.pem");
        MessageRecorder messages;
        int pauses = 0;
        // Counts pauses, which must stay at zero when the lookup is also refused over TLS.
        setBaglanDenePause([&](int) { ++pauses; });
        test::DialogAlone d(config, *server);
        d.attempt(QStringLiteral("BAYI"), QStringLiteral("BAYI123"));
        setBaglanDenePause({});
        // Exactly two messages, in this order: the refusal first, then the sign-in's own text.
        QCOMPARE(messages.texts(), (QStringList{kCertificateRefused, signInMessage}));
        QCOMPARE(pauses, 0);
        QVERIFY(d.form.isVisible());
        // No user data was filled in, since sign-in never succeeded.
        QVERIFY(d.bilgi.ADI().isEmpty());
    }
};

QTEST_MAIN(TestTls)
#include "tst_tls.moc"
