/*
 * Tests the self-update window, which downloads the setup program over HTTP, checks it against a
 * published SHA-256, starts it and ends the client. SetupHost runs a cpp-httplib server on a
 * background thread that serves the program and its checksum, either correctly or in one of
 * several broken ways. run() shows the window pointed at that host, waits for its finished signal
 * and collects the error text, the programs started, the exit code and the messages shown
 * meanwhile. Every test expects exit code 0, whether or not the download worked.
 */
#include "testhome.h"
#include "windowtest.h"

#include "client/content/dosyaindir.h"
#include "platform/folders.h"
#include "platform/processexit.h"
#include "platform/testing/messagerecorder.h"
#include "platform/testing/shellrecorder.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <thread>

using namespace dovrek;
using dovrek::testing::MessageRecorder;
using dovrek::testing::ShellRecorder;

namespace {

// How the scripted download server answers.
enum class Answer { Good, NotFound, Short, WrongChecksum, NoChecksum, NoLength };

// A download host on a free loopback port with the setup program and its published checksum.
class SetupHost {
public:
    // The handlers are registered before binding. The checksum is computed once from the program,
    // and the Good answer publishes it as hex digest, two blanks, file name.
    explicit SetupHost(Answer how, QByteArray program)
        : m_how(how)
        , m_program(std::move(program))
    {
        const std::string sum = QCryptographicHash::hash(m_program, QCryptographicHash::Sha256).toHex().toStdString();
        m_server.Get("/exe/DovrekSetup.exe.sha256", [this, sum](const httplib::Request &, httplib::Response &res) {
            if (m_how == Answer::NoChecksum) {
                res.status = 404;
                return;
            }
            // WrongChecksum sends 64 'a' characters: a well-formed digest that matches no program
            // here.
            res.set_content((m_how == Answer::WrongChecksum ? std::string(64, 'a') : sum) + "  DovrekSetup.exe\n", "text/plain");
        });
        m_server.Get("/exe/DovrekSetup.exe", [this](const httplib::Request &, httplib::Response &res) {
            const std::string body = m_program.toStdString();
            switch (m_how) {
            case Answer::NotFound:
                res.status = 404;
                res.set_content("yok", "text/plain");
                return;
            case Answer::Short:
                // Announces the whole program, sends half of it and closes.
                res.set_content_provider(body.size(), "application/octet-stream",
                    [body](size_t offset, size_t, httplib::DataSink &sink) {
                        // The first call writes half the body and returns true. The next call, at
                        // that offset, returns false, which ends the response short of the
                        // announced length.
                        if (offset == 0)
                            sink.write(body.data(), body.size() / 2);
                        return offset == 0;
                    });
                return;
            case Answer::NoLength:
                // A chunked response sends no Content-Length: the whole body goes in the first
                // chunk, then done() closes it.
                res.set_chunked_content_provider("application/octet-stream", [body](size_t offset, httplib::DataSink &sink) {
                    if (offset == 0)
                        sink.write(body.data(), body.size());
                    else
                        sink.done();
                    return true;
                });
                return;
            default:
                res.set_content(body, "application/octet-stream");
            }
        });
        // Binds to a free port picked by the system, so parallel runs do not collide.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Spins until the server thread is listening, so the window never connects before it is
        // ready.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SetupHost()
    {
        // stop() must come before join(), because listen_after_bind blocks until the server is
        // stopped.
        m_server.stop();
        m_thread.join();
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    // Read by the handlers on the server thread; it is set once in the constructor and never
    // changed.
    Answer m_how;
    QByteArray m_program;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// A loopback port nothing listens on.
QString closedHost()
{
    // The port is released when s is destroyed on return, so connections to the returned address
    // are refused.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return QStringLiteral("127.0.0.1:%1").arg(s.serverPort());
}

QByteArray program(int size)
{
    // A small shell script padded with comment lines until it is at least size bytes long.
    QByteArray b = "#!/bin/sh\nexit 0\n";
    while (b.size() < size)
        b += "# dolgu satiri\n";
    return b;
}

} // namespace

class TestSelfUpdate : public QObject {
    Q_OBJECT

    test::TestHome home;
    // Path in the downloads folder where the window saves the setup program; set in initTestCase.
    QString target;

    // Runs the window as the sign-in does; the result of its end.
    struct Run {
        QString error;
        QStringList started;
        std::optional<int> exitCode;
        QStringList messages;
    };
    // The recorders and the exit interceptor are installed before the window shows, so everything
    // it does lands in them. The run waits up to 20 s for finished, whose first argument is the
    // error text, empty on success.
    Run run(const QString &host)
    {
        MessageRecorder messages;
        ShellRecorder shell;
        ExitInterceptor exits;
        std::unique_ptr<Tdosyaindir> w(Tdosyaindir::Yeni(nullptr, 8));
        w->setDownloadHost(host);
        QSignalSpy finished(w.get(), &Tdosyaindir::finished);
        w->show();
        Run r;
        if (!finished.wait(20000))
            r.error = QStringLiteral("<no end>");
        else
            r.error = finished.first().first().toString();
        for (const auto &p : shell.startedPrograms())
            r.started << p.program + QLatin1Char(' ') + p.arguments.join(QLatin1Char(' '));
        r.exitCode = exits.lastCode();
        r.messages = messages.texts();
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.setUp());
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
        target = QDir(GetDownloads()).filePath("DovrekSetup.exe");
    }
    void cleanup() { test::endOfWindowTest(); }

    void captionAndAddress()
    {
        std::unique_ptr<Tdosyaindir> w(Tdosyaindir::Yeni(nullptr, 8));
        QCOMPARE(w->windowTitle(), QStringLiteral("Dosya İndir"));
        QCOMPARE(w->sLabel1->text(), QStringLiteral("Dovrek Otomotiv B2B Programının\nYeni versiyonu indirilecektir\nLütfen Bekleyiniz...!\nVersion: 8-7"));
        QCOMPARE(w->bilgi->text(), QStringLiteral("bilgi"));
        w->setDownloadHost(QStringLiteral("indir.ornek.com:8080"));
        QCOMPARE(w->address(), QStringLiteral("http://indir.ornek.com:8080/exe/DovrekSetup.exe"));
    }

    void progressText_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        // The percentage is received over total, with two decimals; sizes are in Mb of 1048576
        // bytes. Example: 4750000 / 10485760 gives 45,30 % and 4,53 Mb, while 1536 bytes round to
        // 0,00 Mb.
        QTest::newRow("start") << qint64(0) << qint64(10 * 1024 * 1024) << "Bilgi: %0,00  İndirilen: 0,00/10,00 Mb";
        QTest::newRow("middle") << qint64(4750000) << qint64(10485760) << "Bilgi: %45,30  İndirilen: 4,53/10,00 Mb";
        QTest::newRow("end") << qint64(1536) << qint64(1536) << "Bilgi: %100,00  İndirilen: 0,00/0,00 Mb";
    }
    void progressText()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(downloadProgressText(received, total), text);
    }

    // Only a whole program whose checksum is the published one is started, with "/silent", and
    // the client ends with 0 right after.
    void goodDownloadStartsTheProgram()
    {
        // A stale file at the target must be replaced by the downloaded program.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("eski kurulum");
        old.close();
        const QByteArray bytes = program(300000);
        SetupHost host(Answer::Good, bytes);
        const Run r = run(host.host());
        QCOMPARE(r.error, QString());
        QCOMPARE(r.started, QStringList{target + QStringLiteral(" /silent")});
        QCOMPARE(r.exitCode, std::optional<int>(0));
        QVERIFY(r.messages.isEmpty());
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == bytes);
        // The saved program must be executable by its owner so it can be started.
        QVERIFY(saved.permissions().testFlag(QFileDevice::ExeOwner));
    }

    // Every broken answer is told, nothing is started, no setup program is left to start by hand,
    // and the client ends as before.
    void brokenAnswersStartNothing_data()
    {
        QTest::addColumn<int>("how"); // -1: nothing listens
        QTest::addColumn<QString>("reason");
        QTest::newRow("404") << int(Answer::NotFound) << "HTTP 404";
        // An empty reason matches any error text, so this row only requires that some error was
        // reported.
        QTest::newRow("short body") << int(Answer::Short) << "";
        QTest::newRow("wrong checksum") << int(Answer::WrongChecksum) << "SHA-256";
        QTest::newRow("no checksum published") << int(Answer::NoChecksum) << "doğrulama bilgisi";
        QTest::newRow("no length") << int(Answer::NoLength) << "uzunluğunu";
        QTest::newRow("refused connection") << -1 << "bağlanılamadı";
    }
    void brokenAnswersStartNothing()
    {
        QFETCH(int, how);
        QFETCH(QString, reason);
        std::unique_ptr<SetupHost> host;
        if (how >= 0)
            host = std::make_unique<SetupHost>(Answer(how), program(200000));
        const Run r = run(host ? host->host() : closedHost());
        QVERIFY(!r.error.isEmpty());
        QVERIFY2(r.error.contains(reason), qPrintable(r.error));
        QVERIFY(r.started.isEmpty());
        QCOMPARE(r.exitCode, std::optional<int>(0));
        // The message shown is the fixed prefix followed by the same error text that finished
        // carried.
        QCOMPARE(r.messages, QStringList{QStringLiteral("Hata Oluştu !\r\nHata: ") + r.error});
        // No setup file is left at the target after any failure.
        QVERIFY(!QFile::exists(target));
    }

    // Showing the window again does not start a second download.
    void secondActivationDownloadsOnce()
    {
        // A 404 answer makes the download end quickly.
        SetupHost host(Answer::NotFound, program(10));
        MessageRecorder messages;
        ExitInterceptor exits;
        std::unique_ptr<Tdosyaindir> w(Tdosyaindir::Yeni(nullptr, 8));
        w->setDownloadHost(host.host());
        QSignalSpy finished(w.get(), &Tdosyaindir::finished);
        w->show();
        // Hiding and showing again activates the window a second time.
        w->hide();
        w->show();
        QVERIFY(finished.wait(20000));
        // The extra 100 ms gives a second download time to finish and be counted.
        QTest::qWait(100);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(exits.count(), 1);
    }
};

QTEST_MAIN(TestSelfUpdate)
#include "tst_selfupdate.moc"
