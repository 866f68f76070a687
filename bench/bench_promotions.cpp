// The distributor's promotions in the client against a real dovrek-appserver, each step timed beside
// its limit, the bare operation underneath measured in the same run:
//  - the campaign tab over a 1,000,000-part catalogue (about 15,000 campaign parts): tab shown to
//    the grid painted, and the longest the UI thread was busy meanwhile; limit: the same call
//    decoded into a dataset, without the tab;
//  - the announcements tab with twenty pictures of about 300 KB: shown to painted, longest stall;
//    limit: the call and the decoding of its pictures, one after the other, without the tab;
//  - the opening slideshow over twenty such advertisements: the Right key to the next picture
//    painted; limit: the two calls of one step and the decoding of its picture.
//
//   build/bench/bench_promotions [runs]        (offscreen unless a display is set)
//   xvfb-run -s "-screen 0 1366x768x24" build/bench/bench_promotions --screenshots DIR
//
// The catalogue is the parts-search benchmark's database (DOVREK_BENCH_DB, default
// /tmp/dovrek-bench-1000000.db); when it is missing, that benchmark builds it first (minutes).

#include "clientsession.h"

#include "appserver/storage/db.h"
#include "client/content/acilisreklam.h"
#include "client/content/announcementspage.h"
#include "client/shell/startup.h"
#include "client/shell/tform1.h"
#include "client/stock/productlistpage.h"
#include "data/hextext.h"
#include "data/money.h"
#include "platform/async.h"
#include "rpc/servercall.h"
#include "widgets/grid/gridview.h"
#include "widgets/picturedecoder.h"
#include "widgets/testing/find.h"
#include "widgets/zoompicturebox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace dovrek;
using dovrek::testing::child;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

bool waitFor(const std::function<bool()> &done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && !t.hasExpired(ms))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A 1 ms timer on the UI thread: the longest gap between two of its ticks is the longest the UI
// thread was busy.
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    void reset()
    {
        m_last = m_clock.nsecsElapsed();
        m_longest = 0;
    }
    double longestMs() const { return double(std::max(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_longest = 0;
};

struct Figures {
    std::vector<double> step, stall, limit;
    void print(const char *what, const char *goal) const
    {
        const double s = median(step), l = median(limit);
        std::printf("%s: median %.1f ms (goal %s), longest UI stall %.1f ms (goal < 50), limit %.1f ms, ratio %.2f\n",
            what, s, goal, *std::max_element(stall.begin(), stall.end()), l, l > 0 ? s / l : 0.0);
    }
};

// A picture of about `bytes` as JPEG: colour bands, a few shapes and some grain, its quality
// chosen so the file comes close to the size.
QByteArray posterJpeg(int index, qsizetype bytes)
{
    QImage img(1200, 800, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 1200, 800);
    g.setColorAt(0, QColor::fromHsv(index * 37 % 360, 180, 230));
    g.setColorAt(1, QColor::fromHsv((index * 37 + 120) % 360, 200, 120));
    p.fillRect(img.rect(), g);
    QRandomGenerator rng(quint32(index + 1));
    for (int i = 0; i < 60; ++i) {
        p.setBrush(QColor::fromHsv(int(rng.bounded(360)), 160, 220, 120));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(rng.bounded(1200), rng.bounded(800)), 20 + rng.bounded(120), 20 + rng.bounded(120));
    }
    p.end();
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(rng.bounded(24)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255), std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    QByteArray best;
    for (int lo = 5, hi = 98; lo <= hi;) {
        const int q = (lo + hi) / 2;
        QByteArray out;
        QBuffer b(&out);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "JPEG", q);
        if (best.isEmpty() || std::abs(out.size() - bytes) < std::abs(best.size() - bytes))
            best = out;
        if (out.size() < bytes)
            lo = q + 1;
        else
            hi = q - 1;
    }
    return best;
}

// Twenty announcements and twenty opening advertisements of about 300 KB each, instead of the demo's.
void twentyPosters(const QString &database)
{
    server::Db db(database);
    db.execScript("DELETE FROM duyurular; DELETE FROM acilis_reklamlari;");
    for (int i = 1; i <= 20; ++i) {
        const QByteArray picture = posterJpeg(i, 300 * 1024);
        const char *actions[] = {"#KAMPANYA#", "#YENİ#", "FREN BALATASI"};
        for (const char *table : {"duyurular", "acilis_reklamlari"})
            db.query(std::string("INSERT INTO ") + table + " (baslik, resim, arama, sira) VALUES (?, ?, ?, ?)")
                .bind(1, QStringLiteral("AFİŞ %1").arg(i))
                .bindBlob(2, picture)
                .bind(3, actions[i % 3])
                .bind(4, i)
                .exec();
    }
}

bool signIn(TForm1 &form)
{
    bool loaded = false;
    QObject::connect(&form, &TForm1::ilkYuklemeBitti, [&loaded] { loaded = true; });
    return test::signIn(form, QStringLiteral("BAYI"), QStringLiteral("BAYI123")) && waitFor([&loaded] { return loaded; });
}

// Shows the tab and waits for the page's load to end, then paints its grid at once.
template<class Page>
double showTab(TForm1 &form, Page *page, const char *sheet, GridView *grid)
{
    auto *tabs = child<QTabWidget>(&form, "sPageControl1");
    tabs->setCurrentWidget(child<QWidget>(&form, "sstoklistesi"));
    bool done = false;
    const auto c = QObject::connect(page, &Page::loadFinished, [&done] { done = true; });
    QElapsedTimer t;
    t.start();
    tabs->setCurrentWidget(child<QWidget>(&form, sheet));
    waitFor([&done] { return done; });
    grid->view()->viewport()->repaint();
    const double ms = msSince(t);
    QObject::disconnect(c);
    return ms;
}

QString benchDatabase()
{
    const QString path = qEnvironmentVariable("DOVREK_BENCH_DB", QStringLiteral("/tmp/dovrek-bench-1000000.db"));
    if (!QFile::exists(path)) {
        std::printf("building %s with bench_stock_search (minutes)...\n", qPrintable(path));
        std::fflush(stdout);
        QProcess::execute(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_stock_search"),
            {QStringLiteral("--benchmark_filter=^$")});
    }
    return QFile::exists(path) ? path : QString();
}

// The campaign tab over the million-part catalogue.
int campaignList(int runs, Heartbeat &heartbeat)
{
    const QString database = benchDatabase();
    if (database.isEmpty()) {
        std::fprintf(stderr, "no benchmark database\n");
        return 1;
    }
    test::AppServerProcess server(QStringLiteral(DOVREK_APPSERVER), {"--demo-register-any", "--db", database});
    if (!server.isListening()) {
        std::fprintf(stderr, "the server did not start: %s\n", server.errorOutput().constData());
        return 1;
    }
    TForm1 form(test::clientConfig(server));
    if (!signIn(form))
        return 1;
    form.resize(1366, 768);
    form.show();
    auto *page = child<CampaignPage>(&form, "campaignPage");
    Figures f;
    int rows = 0;
    for (int i = 0; i <= runs; ++i) {
        heartbeat.reset();
        const double step = showTab(form, page, "skampanyali", page->grid());
        const double stall = heartbeat.longestMs();
        rows = page->kampstok.recordCount();
        Dataset bare;
        QElapsedTimer t;
        t.start();
        serverCall(form.bagc, Via::Clone, Report::Nothing, [&](TServerMethods1Client &proxy) {
            bare.load(*proxy.KampanyaliVer2(form.sbilgi.CARINO(), form.sbilgi.MusteriTipi()));
            ParaDuzenle(bare);
        });
        const double limit = msSince(t);
        if (i == 0)
            continue; // warms the server's pages and statements
        f.step.push_back(step);
        f.stall.push_back(stall);
        f.limit.push_back(limit);
        std::printf("run %d: %d rows, shown to painted %.1f ms, stall %.1f ms, bare call %.1f ms\n", i, rows, step, stall, limit);
    }
    f.print(qPrintable(QStringLiteral("campaign tab, %1 rows").arg(rows)), "< 300");
    JobGuard::waitForIdle(30000);
    return 0;
}

// The announcements tab and the slideshow over twenty 300 KB pictures.
int posters(int runs, Heartbeat &heartbeat)
{
    test::AppServerProcess server(QStringLiteral(DOVREK_APPSERVER), {"--demo-register-any"}, 2000);
    if (!server.isListening()) {
        std::fprintf(stderr, "the demo server did not start: %s\n", server.errorOutput().constData());
        return 1;
    }
    twentyPosters(server.databasePath());
    TForm1 form(test::clientConfig(server));
    if (!signIn(form))
        return 1;
    form.resize(1366, 768);
    form.show();

    auto *page = child<AnnouncementsPage>(&form, "announcementsPage");
    Figures tab;
    for (int i = 0; i <= runs; ++i) {
        heartbeat.reset();
        const double step = showTab(form, page, "sTabSheetduyuru", page->grid());
        const double stall = heartbeat.longestMs();
        QElapsedTimer t;
        t.start();
        serverCall(form.bagc, Via::Clone, Report::Nothing, [&](TServerMethods1Client &proxy) {
            for (const TAcilisEkran &e : proxy.AcilisEkranlarVer2()->Ekranlar())
                TZoomPictureBox::fitted(decodePicture(ResimVer1(e.Resim())).image, QSize(605, 405));
        });
        const double limit = msSince(t);
        if (i == 0)
            continue;
        tab.step.push_back(step);
        tab.stall.push_back(stall);
        tab.limit.push_back(limit);
        std::printf("run %d: %d announcements, shown to painted %.1f ms, stall %.1f ms, bare %.1f ms\n", i,
            page->duyurular.recordCount(), step, stall, limit);
    }
    tab.print("announcements tab, 20 pictures of 300 KB", "< 1000");

    Tacilisreklam slideshow(&form);
    slideshow.Ac(form.sbilgi, form.bagc);
    slideshow.show();
    waitFor([&slideshow] { return !slideshow.loading(); });
    Figures next;
    int direction = Qt::Key_Right;
    for (int i = 0; i <= runs * 3; ++i) {
        if ((direction == Qt::Key_Right && slideshow.sirasi >= slideshow.adet) || (direction == Qt::Key_Left && slideshow.sirasi <= 1))
            direction = direction == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right;
        const int target = slideshow.sirasi + (direction == Qt::Key_Right ? 1 : -1);
        heartbeat.reset();
        QElapsedTimer t;
        t.start();
        QKeyEvent key(QEvent::KeyPress, direction, Qt::NoModifier);
        QApplication::sendEvent(&slideshow, &key);
        waitFor([&slideshow] { return !slideshow.loading(); });
        slideshow.cxImage1->repaint();
        const double step = msSince(t);
        const double stall = heartbeat.longestMs();
        t.restart();
        serverCall(form.bagc, Via::Clone, Report::Nothing, [&](TServerMethods1Client &proxy) {
            proxy.AcilisReklamAdet();
            const TAcilisEkran *e = proxy.AcilisREklamVer(target - 1);
            TZoomPictureBox::fitted(decodePicture(ResimVer1(e->Resim())).image, slideshow.cxImage1->viewSize());
        });
        const double limit = msSince(t);
        if (i == 0)
            continue;
        next.step.push_back(step);
        next.stall.push_back(stall);
        next.limit.push_back(limit);
    }
    next.print("slideshow, key to the next 300 KB picture painted", "< 150");
    slideshow.reject();
    JobGuard::waitForIdle(30000);
    return 0;
}

// The pictures for docs/screenshots: both lists, the announcements tab and the slideshow.
int screenshots(const QString &folder)
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    test::AppServerProcess server(QStringLiteral(DOVREK_APPSERVER), {"--demo-register-any"}, 20000);
    if (!server.isListening())
        return 1;
    TForm1 form(test::clientConfig(server));
    if (!signIn(form))
        return 1;
    form.show();
    form.setGeometry(form.screen()->availableGeometry()); // no window manager to maximise it
    const auto settle = [] { waitFor([] { return false; }, 400); };
    const auto shoot = [&](auto *page, const char *sheet, GridView *grid, const char *file) {
        showTab(form, page, sheet, grid);
        settle();
        return form.grab().save(QDir(folder).filePath(QString::fromLatin1(file)));
    };
    bool ok = shoot(child<NewProductsPage>(&form, "newProductsPage"), "syeniler",
        child<NewProductsPage>(&form, "newProductsPage")->grid(), "new-products.png");
    ok = shoot(child<CampaignPage>(&form, "campaignPage"), "skampanyali", child<CampaignPage>(&form, "campaignPage")->grid(),
             "campaign-products.png")
        && ok;
    ok = shoot(child<AnnouncementsPage>(&form, "announcementsPage"), "sTabSheetduyuru",
             child<AnnouncementsPage>(&form, "announcementsPage")->grid(), "announcements.png")
        && ok;
    Tacilisreklam slideshow(&form);
    slideshow.Ac(form.sbilgi, form.bagc);
    slideshow.show();
    waitFor([&slideshow] { return !slideshow.loading(); });
    settle();
    ok = slideshow.grab().save(QDir(folder).filePath(QStringLiteral("slideshow.png"))) && ok;
    slideshow.reject();
    JobGuard::waitForIdle(30000);
    std::printf("pictures %s in %s\n", ok ? "saved" : "NOT saved", qPrintable(folder));
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const bool screenshotMode = argc > 2 && qstrcmp(argv[1], "--screenshots") == 0;
    const int runs = !screenshotMode && argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 7;
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    prepareApplication();
    // The slideshow after the sign-in is timed on its own below.
    setSlideshowHook([](Tacilisreklam &) { return int(QDialog::Rejected); });
    if (screenshotMode)
        return screenshots(QString::fromLocal8Bit(argv[2]));
    Heartbeat heartbeat;
    if (const int failed = posters(runs, heartbeat))
        return failed;
    return campaignList(runs, heartbeat);
}
