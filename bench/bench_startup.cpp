// Start-up time of the client: from starting the program to its main window on screen after a
// demo sign-in, and to the end of the first load. The parent starts a dovrek-appserver with the
// demo data, then runs itself as the client several times and times each child from its start.
//
//   build/bench/bench_startup [runs]        (offscreen unless a display is set)
//   xvfb-run -s "-screen 0 1366x768x24" build/bench/bench_startup --screenshot MAIN.png SIGNIN.png
//                                           (one start, pictures of the window and the sign-in)

#include "client/config.h"
#include "client/content/acilisreklam.h"
#include "client/shell/startup.h"
#include "client/shell/tform1.h"
#include "client/signin/girisform.h"
#include "widgets/testing/modalanswerer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace dovrek;

namespace {

// The client side: the program's own start with "Giriş" pressed as soon as the dialog is up.
int runOnce(int argc, char **argv, const QString &screenshot, const QString &signInShot)
{
    QApplication app(argc, argv);
    prepareApplication();
    TForm1 form(DeploymentConfig::fromEnvironment());
    // Timed to the first load's end; the opening advertisements after it wait for the user.
    setSlideshowHook([](Tacilisreklam &) { return int(QDialog::Rejected); });
    testing::whenModalShown([signInShot](QWidget *modal) {
        auto *giris = qobject_cast<Tgirisform *>(modal);
        if (!giris)
            return;
        if (!signInShot.isEmpty())
            giris->grab().save(signInShot);
        giris->Button1->click();
    });
    bool shown = false, loaded = false;
    const auto finish = [&] {
        if (!shown || !loaded)
            return;
        if (screenshot.isEmpty()) {
            QCoreApplication::exit(0); // quit() would ask the exit question first
            return;
        }
        // Let the scrolling lines come in from the right first.
        QTimer::singleShot(9000, &form, [&] {
            form.grab().save(screenshot);
            QCoreApplication::exit(0);
        });
    };
    QObject::connect(&form, &TForm1::ilkYuklemeBitti, &app, [&] {
        std::printf("LOADED\n");
        std::fflush(stdout);
        loaded = true;
        finish();
    });
    if (!form.FormCreate())
        return 1;
    form.showMaximized();
    if (!screenshot.isEmpty()) // no window manager maximises it under a bare X server
        form.setGeometry(form.screen()->availableGeometry());
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (form.windowHandle() && form.windowHandle()->isExposed()) {
            poll.stop();
            std::printf("SHOWN\n");
            std::fflush(stdout);
            shown = true;
            finish();
        }
    });
    poll.start(1);
    return app.exec();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--once") == 0)
        return runOnce(argc, argv, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString(),
            argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());

    const bool screenshotMode = argc > 2 && qstrcmp(argv[1], "--screenshot") == 0;
    const QString screenshot = screenshotMode ? QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath() : QString();
    const QString signInShot = screenshotMode && argc > 3 ? QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath() : QString();
    const int runs = screenshotMode ? 0 : argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 7;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    // The demo server, whose unknown workstations become the demo dealer "BAYI".
    QProcess server;
    server.setProgram(QStringLiteral(DOVREK_APPSERVER));
    server.setArguments({"--listen", "127.0.0.1", "--port", "0", "--db", dir.filePath("demo.db"), "--demo-register-any"});
    server.start();
    int port = 0;
    QByteArray out;
    static const QRegularExpression listening(QStringLiteral("listening on [^ ]+:(\\d+)"));
    for (QDeadlineTimer d(120000); !d.hasExpired() && port == 0 && server.state() != QProcess::NotRunning;) {
        server.waitForReadyRead(100);
        out += server.readAllStandardOutput();
        if (const auto m = listening.match(QString::fromUtf8(out)); m.hasMatch())
            port = m.captured(1).toInt();
    }
    if (port == 0) {
        std::fprintf(stderr, "the demo server did not start\n");
        return 1;
    }

    // A home of its own with remembered demo credentials, so the sign-in only needs "Giriş".
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath("data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath("config"));
    env.insert(QStringLiteral("DOVREK_SERVER_HOST"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("DOVREK_SERVER_PORT"), QString::number(port));
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QDir().mkpath(dir.filePath("data/dovrek"));
    QFile ini(dir.filePath("data/dovrek/ayar.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[kullanici]\nisim=BAYI\nsifre=BAYI123\nhatırla=1\n");
    ini.close();

    std::vector<double> shown, loaded;
    for (int i = 0; i <= runs; ++i) {
        QProcess client;
        client.setProcessEnvironment(env);
        client.setProgram(QCoreApplication::applicationFilePath());
        client.setArguments(screenshot.isEmpty() ? QStringList{"--once"} : QStringList{"--once", screenshot, signInShot});
        QElapsedTimer t;
        t.start();
        client.start();
        double s = -1, l = -1;
        QByteArray lines;
        while ((s < 0 || l < 0) && client.waitForReadyRead(30000)) {
            lines += client.readAllStandardOutput();
            if (s < 0 && lines.contains("SHOWN"))
                s = t.nsecsElapsed() / 1e6;
            if (lines.contains("LOADED"))
                l = t.nsecsElapsed() / 1e6;
        }
        client.waitForFinished(10000);
        if (s < 0 || l < 0) {
            std::fprintf(stderr, "run %d failed: %s\n", i, client.readAllStandardError().constData());
            return 1;
        }
        if (i == 0) {
            if (!screenshot.isEmpty())
                std::printf("window saved to %s\n", qPrintable(screenshot));
            continue; // warms the disk cache and the server's first sign-in
        }
        shown.push_back(s);
        loaded.push_back(l);
        std::printf("run %d: window shown %.0f ms, first load done %.0f ms\n", i, s, l);
    }
    if (!screenshot.isEmpty()) {
        server.terminate();
        server.waitForFinished(10000);
        return 0;
    }
    std::printf("median over %d runs: window shown %.0f ms (goal < 1500), first load done %.0f ms\n", runs,
        median(shown), median(loaded));
    server.terminate();
    server.waitForFinished(10000);
    return 0;
}
