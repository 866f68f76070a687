// The statement tab and its documents from the user's side.
//
//   build/bench/bench_statement [runs] [rows]
//       a statement of 20,000 movements from a scripted server over loopback: from the tab shown
//       to the grid painted, the longest stall of the UI thread meanwhile (a 1 ms heartbeat timer
//       runs throughout), and the running balance over the loaded rows; each beside its limit.
//   QTWEBENGINE_DISABLE_SANDBOX=1 xvfb-run -s "-screen 0 1366x768x24" build/bench/bench_statement --screenshots DIR
//       statement.png, invoice.png, collection.png and card-page.png of the demo dealer against a
//       dovrek-appserver with the demo data.

#include "appserverprocess.h"
#include "benchclient.h"
#include "clientsession.h"
#include "fakeserver.h"

#include "client/account/ayrintifatura.h"
#include "client/account/ayrintitahsilat.h"
#include "client/account/sanalpospage.h"
#include "client/account/statementbalance.h"
#include "client/account/statementpage.h"
#include "client/shell/startup.h"
#include "platform/async.h"
#include "platform/identity.h"
#include "platform/message.h"
#include "rpc/servercall.h"
#include "widgets/grid/gridview.h"
#include "widgets/testing/find.h"
#include "widgets/testing/modalanswerer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

#ifdef DOVREK_HAVE_WEBENGINE
#include <QWebEngineView>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace dovrek;
using dovrek::testing::child;

namespace {

// Columns are appended by index below, so this order fixes which index is which field.
std::shared_ptr<TableData> statementRows(int rows)
{
    auto t = std::make_shared<TableData>();
    for (const FieldDef &d : std::vector<FieldDef>{{"CARINO", FieldType::Int32}, {"TARIH", FieldType::Date},
             {"TURADI", FieldType::String}, {"EVRAK", FieldType::String}, {"BORC", FieldType::Double},
             {"ALACAK", FieldType::Double}, {"KUR", FieldType::String}, {"BAKIYE", FieldType::Double},
             {"D", FieldType::String}, {"IDNO", FieldType::Int32}, {"ACIKLAMA", FieldType::String}})
        t->columns.emplace_back(d);
    const QDate start(2020, 1, 1);
    for (int i = 0; i < rows; ++i) {
        // Two invoices, then one collection: rows with i % 3 == 2 are "Tahsilat". 20,000 rows give
        // 6,666 collections.
        const bool invoice = i % 3 != 2;
        t->columns[0].appendInt(1001);
        // The date advances one day every ten rows. Row 25 is two days after start, and 20,000
        // rows span 2,000 days.
        t->columns[1].appendInt(start.addDays(i / 10).toJulianDay());
        t->columns[2].appendString(invoice ? QStringLiteral("Satış Faturası") : QStringLiteral("Tahsilat"));
        // Document numbers are zero-padded to 8 digits. For example, i = 42 gives "DVR00000042".
        t->columns[3].appendString(QStringLiteral("DVR%1").arg(i, 8, 10, QLatin1Char('0')));
        if (invoice) {
            // Invoices carry only BORC and collections only ALACAK, so every row has exactly one
            // amount and one null.
            t->columns[4].appendDouble(100 + (i % 997) * 1.37);
            t->columns[5].appendNull();
        } else {
            t->columns[4].appendNull();
            t->columns[5].appendDouble(250 + (i % 389) * 2.11);
        }
        t->columns[6].appendString(QStringLiteral("TL"));
        // BAKIYE is sent as 0 in every row.
        t->columns[7].appendDouble(0);
        t->columns[8].appendString(QString());
        t->columns[9].appendInt(i + 1);
        t->columns[10].appendString(invoice ? QStringLiteral("Satış faturası") : QStringLiteral("Nakit tahsilat"));
        ++t->rowCount;
    }
    return t;
}

// Takes the upper middle for an even count: {1, 2, 3, 4} gives 3. An empty vector gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double maximum(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// One showing of the statement tab, as measured by StallMeter.
struct Shown {
    double ms = 0;
    double stallMs = 0;    // wall time between two heartbeats
    double stallCpuMs = 0; // the UI thread's own CPU time between two heartbeats
};

// The tab shown as the user shows it, to its grid painted.
Shown showOnce(TForm1 &w)
{
    // Switches to another tab first, so that each showing is a real change of tab.
    auto *tabs = child<QTabWidget>(&w, "sPageControl1");
    auto *page = child<StatementPage>(&w, "statementPage");
    tabs->setCurrentWidget(child<QWidget>(&w, "sstoklistesi"));
    bench::StallMeter meter;
    QEventLoop loop;
    // Connected before the switch, so a load that ends during the switch still quits the loop.
    QObject::connect(page, &StatementPage::loaded, &loop, &QEventLoop::quit);
    meter.start();
    tabs->setCurrentWidget(child<QWidget>(&w, "sccariekstre"));
    // Marks the end of the switch itself, so a stall inside setCurrentWidget is counted.
    meter.beat();
    loop.exec();
    // A synchronous repaint, so the painted grid is inside the measured time.
    page->grid()->view()->viewport()->repaint();
    meter.beat();
    // Removes the connection before the loop goes out of scope.
    QObject::disconnect(page, &StatementPage::loaded, &loop, &QEventLoop::quit);
    return Shown{meter.elapsedMs(), meter.longestMs(), meter.longestCpuMs()};
}

int measure(int runs, int rows)
{
    // The fake server answers CariEkstreVer with the same table on every call.
    test::FakeServer server;
    server.answer(QStringLiteral("CariEkstreVer"), {WireValue::table(statementRows(rows))});
    TForm1 w(DeploymentConfig::fromEnvironment());
    server.configure(w.bagc);
    // CARINO 1001 is the account number carried by every generated row.
    w.sbilgi.setCARINO(1001);
    w.resize(1350, 652);
    w.show();

    // The limit of a showing: the call alone on a clone, as the worker makes it, without the
    // dataset, the balance and the grid.
    std::vector<double> shown, stalls, stallsCpu, bare;
    // Untimed, so the first real measurement does not carry the start-up cost.
    showOnce(w); // warm-up
    for (int i = 0; i < runs; ++i) {
        const Shown s = showOnce(w);
        shown.push_back(s.ms);
        stalls.push_back(s.stallMs);
        stallsCpu.push_back(s.stallCpuMs);
        QElapsedTimer t;
        t.start();
        serverCall(w.bagc, Via::Clone, Report::Nothing, [](TServerMethods1Client &proxy) { proxy.CariEkstreVer(1001); });
        bare.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("statement of %d movements: tab shown -> painted  median %7.1f ms  max %7.1f ms  "
                "(limit: the call alone %6.1f ms, ratio %.2f)  longest UI stall %5.1f ms wall, %5.1f ms CPU\n",
        rows, median(shown), maximum(shown), median(bare), median(shown) / std::max(0.001, median(bare)), maximum(stalls),
        maximum(stallsCpu));

    // The running balance over the loaded rows, and its limit: the same walk over the two amount
    // columns into a plain array, without writing the dataset.
    Dataset &ekstre = child<StatementPage>(&w, "statementPage")->EKSTRE;
    std::vector<double> balance, limit;
    // Sized once to the loaded row count and reused by every pass.
    std::vector<double> out(size_t(ekstre.recordCount()));
    // At least 20 passes, since each pass is short.
    for (int i = 0; i < std::max(runs, 20); ++i) {
        QElapsedTimer t;
        t.start();
        BakiyeBul(ekstre);
        balance.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        const Column &borc = ekstre.column(ekstre.fieldByName(QStringLiteral("BORC")).index());
        const Column &alacak = ekstre.column(ekstre.fieldByName(QStringLiteral("ALACAK")).index());
        // The sum is kept in whole kuruş, rounding each amount separately. For example, 101.37
        // becomes 10137, so no fractional drift builds up over 20,000 rows.
        qint64 kurus = 0;
        for (int r = 0; r < ekstre.recordCount(); ++r) {
            kurus += std::llround((borc.isNull(r) ? 0 : borc.doubleAt(r)) * 100)
                - std::llround((alacak.isNull(r) ? 0 : alacak.doubleAt(r)) * 100);
            out[size_t(r)] = double(kurus) / 100.0;
        }
        limit.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // The last value is printed, so the walk's result is used.
    std::printf("running balance over %d rows: median %6.2f ms  max %6.2f ms  (limit: the bare walk %6.3f ms, ratio %.1f)  last %.2f\n",
        ekstre.recordCount(), median(balance), maximum(balance), median(limit), median(balance) / std::max(0.0001, median(limit)),
        out.empty() ? 0.0 : out.back());
    w.hide();
    // Waits for background jobs before the window is destroyed.
    JobGuard::waitForIdle(30000);
    return 0;
}

// Pumps events for ms milliseconds, in slices of up to 20 ms.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Opens the first row of a kind and saves the window it opens.
bool shootDocument(TForm1 &w, StatementPage *page, const std::function<bool(Dataset &, int)> &wanted, const QString &file)
{
    Dataset &e = page->EKSTRE;
    // Scans from the last row upward, so the match is the bottom-most row of that kind.
    for (int r = e.recordCount() - 1; r >= 0; --r) {
        if (!wanted(e, r))
            continue;
        GridView *g = page->grid();
        // Selects row r in its TURADI column, so H1Click opens that row.
        g->view()->setCurrentIndex(g->view()->model()->index(r, g->columnIndex(QStringLiteral("TURADI"))));
        bool saved = false;
        // Registered before H1Click, because the dialog runs modally. The handler waits, saves the
        // picture and rejects the dialog so H1Click returns.
        testing::whenModalShown([&](QWidget *dialog) {
            settle(400);
            saved = dialog->grab().save(file);
            static_cast<QDialog *>(dialog)->reject();
        });
        page->H1Click();
        std::printf("%s %s\n", qPrintable(file), saved ? "saved" : "not saved");
        // Returns after the first matching row, whether or not the picture was saved.
        return saved;
    }
    return false;
}

int screenshots(const QString &dir)
{
    QDir().mkpath(dir);
    test::AppServerProcess server(QStringLiteral(DOVREK_APPSERVER), {"--demo-register-any"}, 2000);
    if (!server.isListening())
        return 1;
    // Installs the DEMO-BAYI workstation identity for the sign-in.
    ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-BAYI")));
    TForm1 w(test::clientConfig(server));
    w.resize(1366, 740);
    // The spy is created before signing in, so ilkYuklemeBitti cannot be missed.
    QSignalSpy loaded(&w, &TForm1::ilkYuklemeBitti);
    if (!test::signIn(w, QStringLiteral("BAYI"), QStringLiteral("BAYI123")))
        return 1;
    w.show();
    loaded.wait(30000);
    auto *page = child<StatementPage>(&w, "statementPage");
    showOnce(w);
    // Focuses the last record before the picture is taken.
    page->grid()->setFocusedRecord(page->EKSTRE.recordCount() - 1);
    settle(1000);
    w.grab().save(QDir(dir).filePath(QStringLiteral("statement.png")));

    const auto kind = [](Dataset &e, int r, const char *name) {
        return e.valueAt(r, e.fieldByName(QStringLiteral("TURADI")).index()).toString() == QString::fromUtf8(name);
    };
    shootDocument(w, page, [&](Dataset &e, int r) { return kind(e, r, "Satış Faturası"); }, QDir(dir).filePath("invoice.png"));
    // a collection by card: the one the demo dealer paid last on the page, else any
    int sirano = 0;
    // This predicate makes one server call for each Tahsilat row, from the bottom up, until
    // SanalposSiranoVer returns a number above 0.
    shootDocument(w, page, [&](Dataset &e, int r) {
        if (!kind(e, r, "Tahsilat"))
            return false;
        serverCall(w.bagc, Via::Clone, Report::Nothing, [&](TServerMethods1Client &proxy) {
            sirano = proxy.SanalposSiranoVer(e.valueAt(r, e.fieldByName(QStringLiteral("IDNO")).index()).toInt());
        });
        return sirano > 0;
    }, QDir(dir).filePath("collection.png"));

    child<QTabWidget>(&w, "sPageControl1")->setCurrentWidget(child<QWidget>(&w, "ss"));
#ifdef DOVREK_HAVE_WEBENGINE
    if (auto *view = qobject_cast<QWebEngineView *>(child<SanalPosPage>(&w, "sanalPosPage")->browser())) {
        QSignalSpy pageLoaded(view, &QWebEngineView::loadFinished);
        pageLoaded.wait(60000);
    }
#endif
    settle(1500);
    // Grabs the window's area from the screen rather than rendering the widget.
    const QPixmap shot = w.screen()->grabWindow(0, w.geometry().x(), w.geometry().y(), w.width(), w.height());
    const bool saved = shot.save(QDir(dir).filePath(QStringLiteral("card-page.png")));
    std::printf("card page %s\n", saved ? "saved" : "not saved");
    w.hide();
    JobGuard::waitForIdle(30000);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Falls back to offscreen only when neither a display nor a platform is set.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QtWebEngine needs this attribute set before QApplication is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    prepareApplication();
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    bench::ConsoleMessages messages;
    setMessagePresenter(&messages);
    if (argc > 2 && qstrcmp(argv[1], "--screenshots") == 0)
        return screenshots(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath());
    // Runs are at least 1 and default to 15. Rows are at least 100 and default to 20,000, so
    // "bench_statement 5 50" uses 100 rows.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    return measure(runs, argc > 2 ? std::max(100, atoi(argv[2])) : 20000);
}
