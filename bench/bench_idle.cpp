// What the signed-in client costs while nobody touches it: the share of a core it uses and how
// often its threads wake up, with the scrolling lines and banners running, then minimised. Beside
// it, its limit: a bare Qt program showing an empty window of the same size, measured the same way.
//
//   xvfb-run -s "-screen 0 1366x768x24" build/bench/bench_idle [seconds=15]
//
// The parent starts a demo server, then runs itself as the client (or the bare program) and reads
// the child's CPU time and context switches from /proc while the child idles.

#include "client/config.h"
#include "client/content/acilisreklam.h"
#include "client/shell/startup.h"
#include "client/shell/tform1.h"
#include "client/signin/girisform.h"
#include "widgets/testing/modalanswerer.h"

#include "appserverprocess.h"
#include "democlient.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <map>
#include <unistd.h>

using namespace dovrek;

namespace {

// The child: answers "FRONT" (its window takes the focus), "MIN", "NORMAL" and "QUIT" on its
// standard input, says "READY" when idle. The bare program takes the focus when it comes up: it is
// the other program in front of the client.
int runChild(int argc, char **argv, bool bare)
{
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TForm1> form;
    if (bare) {
        window = std::make_unique<QWidget>();
    } else {
        prepareApplication();
        form = std::make_unique<TForm1>(DeploymentConfig::fromEnvironment());
        // The opening slideshow would wait for a click (FormCreate forgets it was seen).
        setSlideshowHook([](Tacilisreklam &) { return int(QDialog::Rejected); });
        testing::whenModalShown([](QWidget *modal) {
            if (auto *giris = qobject_cast<Tgirisform *>(modal))
                giris->Button1->click();
        });
        QObject::connect(form.get(), &TForm1::ilkYuklemeBitti, &app, [] {
            std::printf("READY\n");
            std::fflush(stdout);
        });
        if (!form->FormCreate())
            return 1;
    }
    QWidget *w = bare ? window.get() : form.get();
    w->show();
    w->setGeometry(w->screen()->availableGeometry()); // no window manager maximises it under a bare X server
    if (bare)
        QTimer::singleShot(0, [w] {
            w->activateWindow();
            std::printf("READY\n");
            std::fflush(stdout);
        });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        const QByteArray command = QByteArray(line, n > 0 ? int(n) : 0).trimmed();
        if (command == "FRONT")
            w->activateWindow(); // no window manager: the window takes the X input focus itself
        else if (command == "MIN")
            w->showMinimized();
        else if (command == "NORMAL")
            w->showNormal();
        else
            QCoreApplication::exit(0);
        std::printf("DONE %s\n", command.constData());
        std::fflush(stdout);
    });
    return app.exec();
}

// CPU ticks (user and system) and context switches of a process, per thread: a thread that ends
// between two readings must not take its switches off the other threads' count.
struct Usage {
    double cpuSeconds = 0;
    std::map<QString, long long> switches; // by thread id
};

Usage usageOf(qint64 pid)
{
    Usage u;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            u.cpuSeconds = double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &l : status.readAll().split('\n'))
            if (l.startsWith("voluntary_ctxt_switches:") || l.startsWith("nonvoluntary_ctxt_switches:"))
                u.switches[task] += l.mid(l.indexOf(':') + 1).trimmed().toLongLong();
    }
    return u;
}

bool waitForLine(QProcess &p, const QByteArray &text, int ms = 60000)
{
    QByteArray seen;
    QElapsedTimer t;
    t.start();
    while (!t.hasExpired(ms)) {
        p.waitForReadyRead(100);
        seen += p.readAllStandardOutput();
        if (seen.contains(text))
            return true;
    }
    return false;
}

struct Figure {
    double percentOfCore = 0;
    double wakeupsPerSecond = 0;
};

Figure measure(qint64 pid, int seconds)
{
    const Usage before = usageOf(pid);
    QElapsedTimer t;
    t.start();
    QThread::sleep(seconds);
    const Usage after = usageOf(pid);
    const double elapsed = double(t.nsecsElapsed()) / 1e9;
    long long switches = 0;
    for (const auto &[task, n] : after.switches) {
        const auto was = before.switches.find(task);
        const long long delta = n - (was == before.switches.end() ? 0 : was->second);
        switches += delta;
        if (delta > 0) { // which threads wake up, on the error stream
            QFile comm(QStringLiteral("/proc/%1/task/%2/comm").arg(pid).arg(task));
            const QByteArray name = comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray("?");
            std::fprintf(stderr, "  thread %s: %.1f wake-ups/s\n", name.constData(), double(delta) / elapsed);
        }
    }
    return {100.0 * (after.cpuSeconds - before.cpuSeconds) / elapsed, double(switches) / elapsed};
}

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0;
}

// A child process (the client or the bare program), driven through its standard input.
class Child {
public:
    Child(const QProcessEnvironment &env, bool bare)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments({bare ? QStringLiteral("--bare") : QStringLiteral("--client")});
        m_process.start();
        m_up = waitForLine(m_process, "READY");
        if (!m_up)
            std::fprintf(stderr, "the child did not come up: %s\n", m_process.readAllStandardError().constData());
    }
    ~Child()
    {
        m_process.write("QUIT\n");
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    bool isUp() const { return m_up; }
    void command(const QByteArray &what)
    {
        m_process.write(what + '\n');
        waitForLine(m_process, "DONE " + what);
        QThread::sleep(1); // the change has come through
    }
    Figure measure(int seconds) { return ::measure(m_process.processId(), seconds); }

private:
    QProcess m_process;
    bool m_up = false;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && (qstrcmp(argv[1], "--client") == 0 || qstrcmp(argv[1], "--bare") == 0))
        return runChild(argc, argv, qstrcmp(argv[1], "--bare") == 0);
    const int seconds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 15;
    QCoreApplication app(argc, argv);
    test::AppServerProcess server(QStringLiteral(DOVREK_APPSERVER), {"--demo-register-any"}, 2000);
    if (!server.isListening()) {
        std::fprintf(stderr, "the demo server did not start\n");
        return 1;
    }
    QTemporaryDir dir;
    const QProcessEnvironment env = bench::demoClientEnvironment(dir, server.port());
    const double load = loadAverage();
    Child client(env, false);
    if (!client.isUp())
        return 1;
    QThread::sleep(3); // the scrolling lines come in, first pictures decoded
    client.command("FRONT");
    const Figure clientFront = client.measure(seconds);
    Figure clientBehind, bareIdle, bareMin, clientMin;
    {
        Child bare(env, true); // in front of the client from now on
        if (!bare.isUp())
            return 1;
        QThread::sleep(1);
        clientBehind = client.measure(seconds);
        bareIdle = bare.measure(seconds);
        bare.command("MIN");
        bareMin = bare.measure(seconds);
    }
    client.command("MIN");
    clientMin = client.measure(seconds);
    const auto line = [](const char *what, const Figure &f, const Figure &limit) {
        std::printf("signed-in client, %-24s %.2f %% of a core, %5.1f wake-ups/s (limit, a bare Qt window: %.2f %%, %.1f/s)\n", what,
            f.percentOfCore, f.wakeupsPerSecond, limit.percentOfCore, limit.wakeupsPerSecond);
    };
    line("in front, idle:", clientFront, bareIdle);
    line("behind another program:", clientBehind, bareIdle);
    line("minimised:", clientMin, bareMin);
    std::printf("%d s each, load average %.2f at the start\n", seconds, load);
    return 0;
}
