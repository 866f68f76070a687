// The order history from the user's side, against a dovrek-appserver with its demo data and the
// demo dealer given 5,000 orders of four lines (2,000 of them still open) and one order of 500
// lines:
//  - the tab "Önceki Siparişler" shown → its first page painted, and the longest stall of the UI
//    thread meanwhile (a 1 ms heartbeat runs throughout);
//  - the detail of the 500-line order opened (both calls, totals, window shown and painted);
//  - the tab "Bakiyeler" shown with its 2,000 open lines (window built, loaded, painted).
// Each beside its limit: the bare server calls underneath, decoded, on a connection of their own.
//
//   build/bench/bench_order_history [runs]
//   xvfb-run -s "-screen 0 1366x768x24" build/bench/bench_order_history --screenshot DIR
//       the pictures of the tab, an order's detail and the balances of the demo dealer

#include "benchclient.h"
#include "clientsession.h"

#include "appserver/storage/db.h"
#include "client/balances/bakiyesiparisler.h"
#include "client/balances/balancespage.h"
#include "client/history/ayrintisiparis.h"
#include "client/history/orderspage.h"
#include "client/shell/startup.h"
#include "client/shell/tform1.h"
#include "platform/async.h"
#include "platform/message.h"
#include "rpc/baglandene.h"
#include "rpc/proxy.h"
#include "widgets/grid/gridview.h"
#include "widgets/testing/find.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace dovrek;
using dovrek::testing::child;

namespace {

using bench::median;
using bench::msSince;
using bench::waitFor;

void showTab(TForm1 &w, const char *sheet)
{
    child<QTabWidget>(&w, "sPageControl1")->setCurrentWidget(child<QWidget>(&w, sheet));
}

bool signIn(TForm1 &w)
{
    bool loaded = false;
    QObject::connect(&w, &TForm1::ilkYuklemeBitti, [&loaded] { loaded = true; });
    return test::signIn(w, QStringLiteral("BAYI"), QStringLiteral("BAYI123")) && waitFor([&loaded] { return loaded; });
}

// 5,000 orders of four lines for the account, 2,000 lines of them open and the rest delivered,
// and one order of 500 delivered lines; answers that order's number.
int manyOrders(const QString &database, int carino)
{
    server::Db db(database);
    server::Transaction t(db);
    db.query("INSERT INTO siparisler (carino, tarih, teslimno, secenekno, firmano, aciklama, verenid, durum, bizim_mesaj) "
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
             "SELECT ?1, strftime('%Y-%m-%dT%H:%M:%S', 'now', '-' || (1 + i % 900) || ' days', '-' || (i % 600) || ' minutes'), "
             "       1 + i % 3, 1 + i % 3, 1, CASE WHEN i % 4 = 0 THEN 'Acil, lütfen aynı gün kargolayınız.' ELSE '' END, 1, "
             "       1 + i % 6, CASE WHEN i % 5 = 0 THEN 'Hazırlanıyor.' ELSE '' END FROM n")
        .args(carino)
        .exec();
    db.query("INSERT INTO siparis_satirlari (siparisno, stokno, barkod, stokadi, miktar, teslim_miktari, birimfiyat, ind1, kdv, durum) "
             "SELECT o.siparisno, s.stokno, s.barkod, s.adi, 1 + (o.siparisno + k.k) % 9, 1 + (o.siparisno + k.k) % 9, "
             "       s.liste_fiyati, 10, s.kdv, 1 "
             "FROM siparisler o CROSS JOIN (SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3) k "
             "JOIN stoklar s ON s.stokno = 1 + (o.siparisno * 4 + k.k) % 2000 "
             "WHERE o.carino = ?1 AND NOT EXISTS (SELECT 1 FROM siparis_satirlari x WHERE x.siparisno = o.siparisno)")
        .args(carino)
        .exec();
    db.query("UPDATE siparis_satirlari SET teslim_miktari = miktar, iptal_miktari = 0 "
             "WHERE siparisno IN (SELECT siparisno FROM siparisler WHERE carino = ?)")
        .args(carino)
        .exec();
    db.query("UPDATE siparis_satirlari SET teslim_miktari = 0 WHERE satirno IN (SELECT l.satirno FROM siparis_satirlari l "
             "JOIN siparisler o ON o.siparisno = l.siparisno WHERE o.carino = ? AND o.durum <> 9 ORDER BY l.satirno DESC LIMIT 2000)")
        .args(carino)
        .exec();
    db.query("INSERT INTO siparisler (carino, tarih, teslimno, secenekno, firmano, aciklama, verenid, durum) "
             "VALUES (?, strftime('%Y-%m-%dT%H:%M:%S', 'now', '-1 days'), 1, 1, 1, 'Büyük sipariş', 1, 6)")
        .args(carino)
        .exec();
    const int big = int(db.lastInsertId());
    db.query("INSERT INTO siparis_satirlari (siparisno, stokno, barkod, stokadi, miktar, teslim_miktari, birimfiyat, ind1, kdv, durum) "
             "SELECT ?, stokno, barkod, adi, 1 + stokno % 7, 1 + stokno % 7, liste_fiyati, 5, kdv, 1 FROM stoklar "
             "ORDER BY stokno LIMIT 500")
        .args(big)
        .exec();
    t.commit();
    return big;
}

// The bare call underneath: a connection of its own, the call, the answer decoded.
double bareCall(Connection &bagc, const std::function<void(TServerMethods1Client &)> &call)
{
    std::unique_ptr<Connection> c = bagc.clone();
    QElapsedTimer t;
    t.start();
    if (!BaglanDene(*c, 0))
        return -1;
    {
        TServerMethods1Client proxy(c.get());
        call(proxy);
    }
    c->close();
    return msSince(t);
}

struct Figures {
    std::vector<double> ms, stall, limit;
    void print(const char *what, double goal) const
    {
        const double m = median(ms), l = median(limit);
        std::printf("%-52s median %7.1f ms (goal < %.0f)  longest UI stall %6.1f ms  limit %7.1f ms  ratio %.2f\n", what, m,
            goal, stall.empty() ? 0.0 : *std::max_element(stall.begin(), stall.end()), l, l > 0 ? m / l : 0.0);
    }
};

// The tab shown until its first page is painted, with a 1 ms heartbeat watching the UI thread.
void ordersTab(TForm1 &w, Figures &f)
{
    OrdersPage *page = child<OrdersPage>(&w, "ordersPage");
    GridView *grid = child<GridView>(&w, "cxGrid3");
    bench::StallMeter stalls;
    QEventLoop loop;
    const auto c = QObject::connect(page, &OrdersPage::loadFinished, &loop, &QEventLoop::quit);
    stalls.start();
    showTab(w, "sonceki");
    stalls.beat();
    loop.exec();
    grid->view()->viewport()->repaint();
    f.ms.push_back(msSince(stalls.clock()));
    f.stall.push_back(stalls.longestMs());
    QObject::disconnect(c);
    showTab(w, "sstoklistesi");
}

// The detail of the order in the focused row, from the menu item to the window painted.
double openDetail(OrdersPage *page)
{
    QElapsedTimer clock;
    double shown = -1;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<Tayrinti_siparis *>(QApplication::activeModalWidget());
        if (!d)
            return;
        d->repaint();
        shown = msSince(clock);
        d->reject();
    });
    clock.start();
    page->S1Click();
    return shown;
}

double showBalances(TForm1 &w)
{
    QElapsedTimer clock;
    clock.start();
    showTab(w, "sTabbakiyeler");
    Tbakiyesiparisler *b = child<BalancesPage>(&w, "balancesPage")->benimbakiyesiparisler;
    b->repaint();
    const double ms = msSince(clock);
    showTab(w, "sstoklistesi");
    return ms;
}

int measure(TForm1 &w, int big, int runs)
{
    w.resize(1366, 768);
    w.show();
    QApplication::processEvents();
    const int carino = w.sbilgi.CARINO();
    Figures tab, detail, balances;
    OrdersPage *page = child<OrdersPage>(&w, "ordersPage");
    for (int i = 0; i <= runs; ++i) {
        ordersTab(w, tab);
        tab.limit.push_back(bareCall(w.bagc, [carino](TServerMethods1Client &p) { p.OncekiSiparisler(carino); }));
        if (i == 0) { // warm-up
            tab = {};
            std::printf("orders listed: %d\n", page->ONCEKILER.recordCount());
        }
    }
    bool listed = false;
    const auto c = QObject::connect(page, &OrdersPage::loadFinished, [&listed] { listed = true; });
    showTab(w, "sonceki");
    waitFor([&listed] { return listed; });
    QObject::disconnect(c);
    GridView *grid = child<GridView>(&w, "cxGrid3");
    if (!page->ONCEKILER.locate(QStringLiteral("IDNO"), big) || !grid->setFocusedRecord(page->ONCEKILER.recNo())) {
        std::fprintf(stderr, "the order of 500 lines is not listed\n");
        return 1;
    }
    for (int i = 0; i <= runs; ++i) {
        const double ms = openDetail(page);
        const double limit = bareCall(w.bagc, [&](TServerMethods1Client &p) {
            p.SiparisAyrintisi2(carino, big);
            p.SiparisAytintisiDip(0, big);
        });
        if (i == 0)
            continue;
        detail.ms.push_back(ms);
        detail.limit.push_back(limit);
    }
    showTab(w, "sstoklistesi");
    for (int i = 0; i <= runs; ++i) {
        const double ms = showBalances(w);
        const double limit = bareCall(w.bagc, [carino](TServerMethods1Client &p) { p.BakiyelerVer2(carino); });
        if (i == 0)
            continue;
        balances.ms.push_back(ms);
        balances.limit.push_back(limit);
    }
    std::printf("runs: %d\n", runs);
    tab.print("5,000 orders: tab shown to first page painted", 200);
    detail.print("order of 500 lines: detail opened and painted", 150);
    balances.print("2,000 open lines: balances tab shown and painted", 200);
    return 0;
}

int screenshots(TForm1 &w, const QString &dir)
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    w.show();
    w.setGeometry(w.screen()->availableGeometry()); // no window manager to maximise it
    const auto settle = [] { waitFor([] { return false; }, 500); };
    showTab(w, "sonceki");
    waitFor([] { return JobGuard::running() == 0; });
    OrdersPage *page = child<OrdersPage>(&w, "ordersPage");
    GridView *grid = child<GridView>(&w, "cxGrid3");
    // An order partly delivered, with the salesperson's note if one has it.
    Dataset &list = page->ONCEKILER;
    list.locate(QStringLiteral("DURUM"), QStringLiteral("PARÇALI HAZIRLANDI"));
    grid->setFocusedRecord(list.recNo());
    settle();
    bool saved = w.grab().save(dir + QStringLiteral("/previous-orders.png"));
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<Tayrinti_siparis *>(QApplication::activeModalWidget());
        if (!d)
            return;
        d->cxGrid2->setFocusedRecord(0);
        settle();
        saved = d->grab().save(dir + QStringLiteral("/order-detail.png")) && saved;
        d->reject();
    });
    page->S1Click();
    showTab(w, "sTabbakiyeler");
    Tbakiyesiparisler *b = child<BalancesPage>(&w, "balancesPage")->benimbakiyesiparisler;
    b->cxGrid2->setFocusedRecord(0);
    settle();
    saved = w.grab().save(dir + QStringLiteral("/balances.png")) && saved;
    std::printf("pictures %s in %s\n", saved ? "saved" : "NOT saved", qPrintable(dir));
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const bool screenshotMode = argc > 2 && qstrcmp(argv[1], "--screenshot") == 0;
    const int runs = !screenshotMode && argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    prepareApplication();
    bench::ConsoleMessages messages;
    setMessagePresenter(&messages);

    test::AppServerProcess server(QStringLiteral(DOVREK_APPSERVER), {"--demo-register-any"}, 2000);
    if (!server.isListening()) {
        std::fprintf(stderr, "the demo server did not start: %s\n", server.errorOutput().constData());
        return 1;
    }
    TForm1 w(test::clientConfig(server));
    if (!signIn(w)) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    if (screenshotMode)
        return screenshots(w, QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
    const int big = manyOrders(server.databasePath(), w.sbilgi.CARINO());
    return measure(w, big, runs);
}
