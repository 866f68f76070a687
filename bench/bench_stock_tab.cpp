// The stock tab from the user's side: from Enter in the search box to the filled grid painted,
// and the longest stall of the UI thread meanwhile (a 1 ms heartbeat timer runs throughout).
//
//   build/bench/bench_stock_tab [runs]
//       500 and 10,000 rows from a scripted server over loopback (the real server stops at 1,000),
//       then searches against a dovrek-appserver with the demo data, signed in as its dealer.
//   xvfb-run -s "-screen 0 1366x768x24" build/bench/bench_stock_tab --screenshot FILE
//   xvfb-run -s "-screen 0 1366x768x24" build/bench/bench_stock_tab --dialog-screenshot FILE
//       the main window after a search on the demo server (a width after FILE: the narrow layout).

#include "benchclient.h"
#include "fakeserver.h"
#include "stocktable.h"

#include "client/config.h"
#include "client/shell/startup.h"
#include "client/content/acilisreklam.h"
#include "client/shell/tform1.h"
#include "client/signin/girisform.h"
#include "client/basket/basketpage.h"
#include "client/stock/stockpage.h"
#include "platform/async.h"
#include "platform/identity.h"
#include "platform/message.h"
#include "widgets/grid/gridview.h"
#include "widgets/testing/find.h"
#include "widgets/testing/modalanswerer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace dovrek;
using dovrek::testing::child;

namespace {

struct Run {
    double ms = 0;      // Enter to the grid painted
    double stallMs = 0; // longest gap between two heartbeats
    int rows = 0;
};

// One search as the user makes it: text, Enter, the completion step, the grid painted.
Run searchOnce(TForm1 &w, const QString &text)
{
    bench::StallMeter stalls;
    QEventLoop loop;
    StockPage *page = child<StockPage>(&w, "stockPage");
    QLineEdit *araedit = child<QLineEdit>(&w, "araedit");
    GridView *grid = child<GridView>(&w, "cxGrid1");
    QObject::connect(page, &StockPage::searchFinished, &loop, &QEventLoop::quit);
    araedit->setText(text);
    stalls.start();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(araedit, &enter);
    stalls.beat();
    loop.exec();
    grid->view()->viewport()->repaint();
    Run r;
    r.ms = double(stalls.clock().nsecsElapsed()) / 1e6;
    r.stallMs = stalls.longestMs();
    r.rows = grid->rowCount();
    QObject::disconnect(page, &StockPage::searchFinished, &loop, &QEventLoop::quit);
    return r;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void report(const char *what, const std::vector<Run> &runs)
{
    std::vector<double> ms, stalls;
    for (const Run &r : runs) {
        ms.push_back(r.ms);
        stalls.push_back(r.stallMs);
    }
    std::printf("%-44s rows %6d  runs %2zu  median %7.1f ms  p90 %7.1f ms  max %7.1f ms  longest UI stall %5.1f ms\n",
        what, runs.empty() ? 0 : runs.back().rows, runs.size(), percentile(ms, 0.5), percentile(ms, 0.9),
        percentile(ms, 1.0), percentile(stalls, 1.0));
}

std::vector<Run> repeat(TForm1 &w, const QString &text, int runs)
{
    searchOnce(w, text); // warm-up
    std::vector<Run> out;
    for (int i = 0; i < runs; ++i)
        out.push_back(searchOnce(w, text));
    return out;
}

void scriptedServer(int runs)
{
    test::FakeServer server;
    TForm1 w(DeploymentConfig::fromEnvironment());
    server.configure(w.bagc);
    w.resize(1350, 652);
    w.show();
    for (int rows : {500, 10000}) {
        server.answer(QStringLiteral("StokAraGetirDovrek"),
            {WireValue::table(test::stockTable(rows), WireType::Packet)});
        const QByteArray what = QByteArray::number(rows) + " rows, scripted server";
        report(what.constData(), repeat(w, QStringLiteral("FREN"), runs));
    }
    w.hide();
    JobGuard::waitForIdle(30000);
}

// The demo server in a child process; its unknown workstations become the demo dealer "BAYI".
struct DemoServer {
    QTemporaryDir dir;
    QProcess process;
    int port = 0;

    explicit DemoServer(int parts)
    {
        process.setProgram(QStringLiteral(DOVREK_APPSERVER));
        process.setArguments({"--listen", "127.0.0.1", "--port", "0", "--db", dir.filePath("demo.db"),
            "--demo-register-any", "--parts", QString::number(parts)});
        process.start();
        QByteArray out;
        static const QRegularExpression listening(QStringLiteral("listening on [^ ]+:(\\d+)"));
        for (QDeadlineTimer d(300000); !d.hasExpired() && port == 0 && process.state() != QProcess::NotRunning;) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
            if (const auto m = listening.match(QString::fromUtf8(out)); m.hasMatch())
                port = m.captured(1).toInt();
        }
    }
    ~DemoServer()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

// Signs in on the demo server with remembered credentials, as a dealer would start the program.
bool signIn(TForm1 &w)
{
    setSlideshowHook([](Tacilisreklam &) { return int(QDialog::Rejected); }); // the searches are timed, not the slideshow
    testing::whenModalShown([](QWidget *modal) {
        if (auto *giris = qobject_cast<Tgirisform *>(modal))
            giris->Button1->click();
    });
    QEventLoop loop;
    QObject::connect(&w, &TForm1::ilkYuklemeBitti, &loop, &QEventLoop::quit);
    if (!w.FormCreate())
        return false;
    w.show();
    loop.exec();
    return true;
}

DeploymentConfig demoConfig(const DemoServer &server)
{
    DeploymentConfig c;
    c.serverHost = QStringLiteral("127.0.0.1");
    c.serverPort = QString::number(server.port);
    c.webHost = QStringLiteral("127.0.0.1:%1").arg(server.port);
    c.ipHost = c.webHost;
    c.downloadHost = c.webHost;
    return c;
}

void rememberDemoCredentials(const QTemporaryDir &dir)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    QDir().mkpath(dir.filePath(QStringLiteral("data/dovrek")));
    QFile ini(dir.filePath(QStringLiteral("data/dovrek/ayar.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write("[kullanici]\nisim=BAYI\nsifre=BAYI123\nhat\xc4\xb1rla=1\n");
}

int demoServer(int runs, int parts)
{
    DemoServer server(parts);
    if (server.port == 0) {
        std::fprintf(stderr, "the demo server did not start\n");
        return 1;
    }
    rememberDemoCredentials(server.dir);
    TForm1 w(demoConfig(server));
    if (!signIn(w))
        return 1;
    w.resize(1350, 652);
    for (const char *text : {"FILTRE", "BALATA", "04E", "AMORTISOR"}) {
        const QByteArray what = "\"" + QByteArray(text) + "\", demo server of " + QByteArray::number(parts) + " parts";
        report(what.constData(), repeat(w, QString::fromLatin1(text), runs));
    }
    w.hide();
    JobGuard::waitForIdle(30000);
    return 0;
}

// The product dialog of the first part with a picture in a "FREN" search.
int dialogScreenshot(const QString &file)
{
    DemoServer server(2000);
    if (server.port == 0)
        return 1;
    rememberDemoCredentials(server.dir);
    TForm1 w(demoConfig(server));
    w.resize(1366, 740);
    if (!signIn(w))
        return 1;
    searchOnce(w, QStringLiteral("FREN"));
    Dataset &stok = child<StockPage>(&w, "stockPage")->stok;
    if (!stok.locate(QStringLiteral("RESIM"), 1))
        return 1;
    w.show();
    bool saved = false;
    testing::whenModalShown([&](QWidget *dialog) {
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        saved = dialog->grab().save(file);
        static_cast<QDialog *>(dialog)->reject();
    });
    child<BasketPage>(&w, "basketPage")->StokAc(stok.fieldByName(QStringLiteral("STOK_STOKNO")).asInteger(), stok, {});
    std::printf("dialog %s to %s\n", saved ? "saved" : "not saved", qPrintable(file));
    JobGuard::waitForIdle(30000);
    return saved ? 0 : 1;
}

int screenshot(const QString &file, int width)
{
    DemoServer server(2000);
    if (server.port == 0)
        return 1;
    rememberDemoCredentials(server.dir);
    TForm1 w(demoConfig(server));
    w.resize(width, 740); // no window manager maximises it under a bare X server
    if (!signIn(w))
        return 1;
    const Run r = searchOnce(w, QStringLiteral("FREN"));
    GridView *grid = child<GridView>(&w, "cxGrid1");
    grid->setFocusedRecord(grid->recordsInViewOrder().at(1));
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500) // let the scrolling lines come in
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    w.grab().save(file);
    std::printf("%d rows; window saved to %s\n", r.rows, qPrintable(file));
    JobGuard::waitForIdle(30000);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareApplication();
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    bench::ConsoleMessages messages;
    setMessagePresenter(&messages);
    if (argc > 2 && qstrcmp(argv[1], "--dialog-screenshot") == 0)
        return dialogScreenshot(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath());
    if (argc > 2 && qstrcmp(argv[1], "--screenshot") == 0)
        return screenshot(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath(), argc > 3 ? atoi(argv[3]) : 1366);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    scriptedServer(runs);
    return demoServer(runs, argc > 2 ? std::max(100, atoi(argv[2])) : 20000);
}
