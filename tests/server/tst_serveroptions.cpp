#include "appserver/serveroptions.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace dovrek::server;

// The server's settings from its configuration file (--config) and the command line.
class TestServerOptions : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString configFile(const QByteArray &text)
    {
        static int n = 0;
        const QString path = dir.filePath(QStringLiteral("appserver-%1.conf").arg(++n));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    ParsedArguments parse(const QByteArray &config, const QStringList &arguments = {})
    {
        return parseServerArguments(QStringList{"dovrek-appserver", "--config", configFile(config)} + arguments);
    }

private slots:
    void settingsComeFromTheFile()
    {
        const auto parsed = parse("# the service's settings\r\n"
                                  "\r\n"
                                  "listen = 0.0.0.0\r\n"
                                  "port=9443\r\n"
                                  "  db = \"/var/lib/dovrek-appserver/dovrek.db\"  \r\n"
                                  "tls-cert = /etc/dovrek/tls/server.pem\r\n"
                                  "tls-key = /etc/dovrek/tls/server.key\r\n"
                                  "demo = no\r\n"
                                  "threads = 4\r\n"
                                  "max-connections-per-address = 16\r\n"
                                  "client-version = 9\r\n");
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        const ServerOptions &o = parsed.options;
        QCOMPARE(o.host, QStringLiteral("0.0.0.0"));
        QCOMPARE(o.port, 9443);
        QCOMPARE(o.databasePath, QStringLiteral("/var/lib/dovrek-appserver/dovrek.db"));
        QCOMPARE(o.tlsCertificateFile, QStringLiteral("/etc/dovrek/tls/server.pem"));
        QCOMPARE(o.tlsKeyFile, QStringLiteral("/etc/dovrek/tls/server.key"));
        QVERIFY(!o.demoData);
        QCOMPARE(o.threads, 4);
        QCOMPARE(o.maxConnectionsPerAddress, 16);
        QCOMPARE(o.maxConnections, 1024); // not in the file: the default
        QCOMPARE(o.clientVersion, 9);
    }

    // Wherever --config stands, what the command line says wins; the administration commands run
    // on the file's database.
    void theCommandLineOverridesTheFile()
    {
        const QByteArray config = "port = 9443\ndb = /srv/dovrek.db\nthreads = 4\n";
        for (const QStringList &arguments : {QStringList{"--port", "7000"}, QStringList{"--port", "7000", "--threads", "2"}}) {
            const auto parsed = parse(config, arguments);
            QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
            QCOMPARE(parsed.options.port, 7000);
            QCOMPARE(parsed.options.databasePath, QStringLiteral("/srv/dovrek.db"));
        }
        const auto before = parseServerArguments(
            {"dovrek-appserver", "--port", "7000", "--config", configFile(config), "--list-workstations"});
        QVERIFY2(before.error.isEmpty(), qPrintable(before.error));
        QCOMPARE(before.options.port, 7000);
        QCOMPARE(before.options.threads, 4);
        QVERIFY(before.options.listWorkstations);
        QCOMPARE(before.options.databasePath, QStringLiteral("/srv/dovrek.db"));
    }

    void flagsTakeYesOrNo_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("demoData");
        QTest::addColumn<bool>("registerAny");
        QTest::addColumn<bool>("plainHttp");
        QTest::newRow("nothing said") << QByteArray() << true << false << false;
        QTest::newRow("demo = no") << QByteArray("demo = no") << false << false << false;
        QTest::newRow("demo = yes") << QByteArray("demo = YES") << true << false << false;
        QTest::newRow("no-demo = true") << QByteArray("no-demo = true") << false << false << false;
        QTest::newRow("demo-register-any = on") << QByteArray("demo-register-any = on") << true << true << false;
        QTest::newRow("demo-register-any = 0") << QByteArray("demo-register-any = 0") << true << false << false;
        QTest::newRow("allow-plain-http = yes") << QByteArray("allow-plain-http = yes") << true << false << true;
        QTest::newRow("allow-plain-http = no") << QByteArray("allow-plain-http = no") << true << false << false;
    }
    void flagsTakeYesOrNo()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, demoData);
        QFETCH(bool, registerAny);
        QFETCH(bool, plainHttp);
        const auto parsed = parse("listen = 127.0.0.1\n" + line + "\n");
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QCOMPARE(parsed.options.demoData, demoData);
        QCOMPARE(parsed.options.registerAnyWorkstation, registerAny);
        QCOMPARE(parsed.options.allowPlainHttp, plainHttp);
    }

    // A setting left empty keeps its default, so a file can name every setting it does not use.
    void anEmptyValueKeepsTheDefault()
    {
        const auto parsed = parse("tls-cert =\ntls-key =\nport =\n");
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QCOMPARE(parsed.options.port, 9090);
        QVERIFY(parsed.options.tlsCertificateFile.isEmpty());
    }

    void unusableFilesAreRefusedWithTheirLine_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown name") << QByteArray("port = 9090\nlisten-address = 0.0.0.0\n") << ":2: unknown setting \"listen-address\"";
        QTest::newRow("no value") << QByteArray("\n\nport 9090\n") << ":3: expected \"name = value\"";
        QTest::newRow("flag without yes or no") << QByteArray("demo = maybe\n") << ":1: demo takes yes or no";
        QTest::newRow("administration: a password") << QByteArray("set-password = BAYI\n") << ":1: unknown setting \"set-password\"";
        QTest::newRow("administration: a listing") << QByteArray("list-workstations = yes\n")
                                                   << ":1: unknown setting \"list-workstations\"";
        QTest::newRow("another file") << QByteArray("config = /etc/passwd\n") << ":1: unknown setting \"config\"";
        QTest::newRow("help") << QByteArray("help = yes\n") << ":1: unknown setting \"help\"";
        QTest::newRow("too large") << QByteArray(70 * 1024, '#') << "is larger than 65536 bytes";
        // The file's values meet the command line's checks.
        QTest::newRow("a port out of range") << QByteArray("port = 70000\n") << "--port must be a whole number from 0 to 65535";
        QTest::newRow("plain HTTP off loopback") << QByteArray("listen = 0.0.0.0\n") << "0.0.0.0 is not a loopback address";
        QTest::newRow("a certificate without its key") << QByteArray("tls-cert = /etc/dovrek/tls/server.pem\n")
                                                       << "--tls-cert and --tls-key go together";
    }
    void unusableFilesAreRefusedWithTheirLine()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, error);
        const auto parsed = parse(config);
        QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
        QVERIFY2(parsed.error.contains(QStringLiteral("appserver-")), qPrintable(parsed.error)); // names the file
    }

    void aMissingFileIsNamed()
    {
        const QString missing = dir.filePath(QStringLiteral("nowhere.conf"));
        const auto parsed = parseServerArguments({"dovrek-appserver", "--config", missing});
        QVERIFY2(parsed.error.startsWith(QStringLiteral("cannot read ") + missing), qPrintable(parsed.error));
        QVERIFY(parsed.helpText.contains(QStringLiteral("--config <file>")));
    }

    // The files that belong to a database lie beside a SQLite file; for a PostgreSQL connection
    // string they go into the data folder under the database's name, never into a path made of
    // the string (its host, user or password).
    void filesOfADatabase_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("base");
        const QString data = QFileInfo(defaultDatabasePath()).absolutePath() + QLatin1Char('/');
        QTest::newRow("sqlite") << "/srv/dovrek.db" << "/srv/dovrek.db";
        QTest::newRow("relative sqlite") << "veri/dovrek.db" << "veri/dovrek.db";
        QTest::newRow("postgresql") << "postgresql://dovrek:gizli@db.example:5432/b2b?sslmode=require" << data + "b2b";
        QTest::newRow("postgres, socket") << "postgres:///bench1m?host=/tmp/pg" << data + "bench1m";
        QTest::newRow("no name") << "postgresql://db.example" << data + "postgresql";
        QTest::newRow("a dot") << "postgresql://h/b2b.prod" << data + "b2bprod";
        QTest::newRow("a way up") << "postgresql://h/../etc" << data + "postgresql";
    }
    void filesOfADatabase()
    {
        QFETCH(QString, database);
        QFETCH(QString, base);
        QCOMPARE(filesBaseOf(database), base);
        QCOMPARE(defaultMaildirOf(database), base + "-posta");
        QCOMPARE(demoSetupFileOf(database), base + "-kurulum/DovrekSetup.exe");
    }
};

QTEST_GUILESS_MAIN(TestServerOptions)
#include "tst_serveroptions.moc"
