// Keys that must not wait on the screen, against a scripted server:
//   Enter on a stock row to the product dialog painted, beside a bare dialog opened and painted;
//   Alt+2 to the loaded basket tab painted, beside the tab made current by a call and painted.
//
//   build/bench/bench_keys [runs]
//   xvfb-run -s "-screen 0 1366x768x24" build/bench/bench_keys --screenshot DIR
//       DIR/keyboard-focus.png (the list reached by the keyboard, in Turkish formats under a C
//       locale), DIR/shortcuts.png ("Kısayollar") and DIR/product-dialog-stock-state.png.

#include "benchclient.h"

#include "basketfixture.h"
#include "fakeclient.h"
#include "stocktable.h"
#include "testhome.h"
#include "windowtest.h"

#include "client/product/stokayarinti.h"
#include "client/shell/shortcutsdialog.h"
#include "client/shell/startup.h"
#include "rpc/baglandene.h"
#include "widgets/grid/gridview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace dovrek;
using dovrek::test::child;

namespace {

// Waits for the first paint of a widget (of the dialog of this class when `dialogs`), then
// runs `then` once.
class FirstPaint final : public QObject {
public:
    // Passing a dialog class waits for the first paint of any window whose class is exactly that
    // one, so the window need not exist yet; passing only a widget waits for it or any widget
    // inside it.
    FirstPaint(QWidget *watched, const QMetaObject *dialogs, std::function<void(QWidget *)> then)
        : m_watched(watched)
        , m_dialogs(dialogs)
        , m_then(std::move(then))
    {
        // The filter sits on the whole application, so it also sees paints of dialogs created
        // after it.
        qApp->installEventFilter(this);
    }
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only the first matching paint counts. Returning false in every case lets the paint go on
        // unchanged.
        if (m_seen || e->type() != QEvent::Paint || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        QWidget *target = m_dialogs ? w->window() : m_watched;
        // The class match compares meta-objects for equality, so a subclass of the dialog class
        // does not count.
        if ((m_dialogs && target->metaObject() == m_dialogs) || (!m_dialogs && (w == target || target->isAncestorOf(w)))) {
            m_seen = true;
            QWidget *window = target;
            // The callback is posted rather than called here, so closing a dialog or quitting a
            // loop never happens inside a paint event; the posted lambda uses this, so the
            // FirstPaint must outlive it.
            QTimer::singleShot(0, [this, window] { m_then(window); });
        }
        return false;
    }

private:
    QWidget *m_watched;
    const QMetaObject *m_dialogs;
    std::function<void(QWidget *)> m_then;
    bool m_seen = false;
};

// Milliseconds from start() to the first paint of what FirstPaint watches.
template <typename Start>
double untilPainted(QWidget *watched, const QMetaObject *dialogs, Start start, std::function<void(QWidget *)> done)
{
    QElapsedTimer clock;
    // Stays -1 when nothing matching is painted before the 10 s guard below ends the loop.
    double ms = -1;
    QEventLoop loop;
    FirstPaint paint(watched, dialogs, [&](QWidget *w) {
        ms = bench::msSince(clock);
        done(w);
        loop.quit();
    });
    // The clock starts inside the running loop, so time spent setting up is not counted, and a
    // start() that blocks in a modal exec still lets the paint arrive.
    QTimer::singleShot(0, [&] {
        clock.start();
        start();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return ms;
}

struct Window {
    test::FakeServer server;
    std::unique_ptr<TForm1> w;

    Window()
    {
        setBaglanDenePause([](int) {});
        // 500 stock rows answer every search, so Enter in the search box fills the grid.
        server.answer(QStringLiteral("StokAraGetirDovrek"), {WireValue::table(test::stockTable(500), WireType::Packet)});
        std::vector<test::BasketLine> lines;
        for (int i = 0; i < 40; ++i) {
            test::BasketLine l;
            l.sirano = 100 + i;
            l.stokno = 1000 + i;
            // Two lines of every three are ticked (i % 3 nonzero), and durum cycles 0 to 5.
            l.sec = i % 3 ? 1 : 0;
            l.tutar = 1042.5 + i;
            l.net = 1042.5 + i;
            l.barkod = QStringLiteral("BRK%1").arg(1000 + i);
            l.stokadi = QStringLiteral("FREN BALATASI ÖN %1").arg(i);
            l.durum = i % 6;
            lines.push_back(l);
        }
        auto basket = test::basketTable(lines);
        server.answerWith(QStringLiteral("SepetVer2"),
            [basket](const WireRequest &) { return std::vector<WireValue>{WireValue::table(basket, WireType::Packet)}; });
        server.answer(QStringLiteral("SepetSecimGuncelle"), {});
        server.answer(QStringLiteral("CariVadeGunGecmismiBul"), {WireValue::string(QString())});
        server.answer(QStringLiteral("TeslimVer"), {WireValue::table(test::idNameTable({"Gel Al", "Adrese"}))});
        server.answer(QStringLiteral("KargoVer"), {WireValue::table(test::idNameTable({"Kargo", "Ambar"}))});
        w = std::make_unique<TForm1>(test::fakeClientConfig(server));
        test::signedInOffline(*w, server);
        w->resize(1366, 740);
        w->show();
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w.get());
        QLineEdit *box = child<QLineEdit>(w.get(), "araedit");
        box->setFocus();
        QEventLoop loop;
        // Waiting on searchFinished leaves the grid filled before any measurement or screenshot.
        QObject::connect(test::stockOf(*w), &StockPage::searchFinished, &loop, &QEventLoop::quit);
        QTest::keyClicks(box, QStringLiteral("FREN"));
        QTest::keyClick(box, Qt::Key_Return);
        loop.exec();
        QTest::keyClick(box, Qt::Key_Down);
    }
    ~Window()
    {
        // The form is destroyed and its jobs drained, for up to 30 s, before the FakeServer member
        // is destroyed after this body.
        w.reset();
        JobGuard::waitForIdle(30000);
    }
    // May be null; measure then sends the key to the form.
    QWidget *focused() const { return QApplication::focusWidget(); }
};

int measure(int runs)
{
    Window win;
    TForm1 &w = *win.w;
    GridView *stock = child<GridView>(&w, "cxGrid1");
    GridView *basket = child<GridView>(&w, "cxGrid2");
    auto *tabs = child<QTabWidget>(&w, "sPageControl1");
    // Rejecting the dialog ends its exec, so the next run starts with no modal open.
    const auto reject = [](QWidget *d) { static_cast<QDialog *>(d)->reject(); };

    std::vector<double> enter, bareDialog, tabKey, bareTab;
    // Runs runs + 1 rounds and drops the first, so runs = 15 gives 15 samples per vector; main
    // keeps runs at least 1, so max_element never sees an empty vector.
    for (int i = 0; i <= runs; ++i) {
        // Enter on a row: the stock row's dialog.
        tabs->setCurrentIndex(0);
        stock->view()->setFocus();
        const double e = untilPainted(nullptr, &Tstokayarinti::staticMetaObject,
            [&] { QTest::keyClick(stock->view(), Qt::Key_Return); }, reject);
        // The bare operation: a dialog of the same class opened and painted.
        const double b = untilPainted(nullptr, &Tstokayarinti::staticMetaObject,
            [&] {
                // Built with the form as parent and shown by exec, which returns once the paint
                // callback rejects it.
                Tstokayarinti d(&w);
                d.exec();
            },
            reject);
        // Alt+2 to the basket painted; back on the stock tab first.
        w.activateWindow();
        (void)QTest::qWaitForWindowActive(&w);
        // Back on the stock tab with pending events handled, so the basket viewport's next paint
        // comes from the key and not from an earlier switch.
        tabs->setCurrentIndex(0);
        stock->view()->setFocus();
        QApplication::processEvents();
        const double t = untilPainted(basket->view()->viewport(), nullptr,
            [&] { QTest::keyClick(win.focused() ? win.focused() : &w, Qt::Key_2, Qt::AltModifier); }, [](QWidget *) {});
        tabs->setCurrentIndex(0);
        QApplication::processEvents();
        // The same paint reached without the key: the tab made current directly.
        const double bt = untilPainted(basket->view()->viewport(), nullptr, [&] { tabs->setCurrentIndex(1); }, [](QWidget *) {});
        if (i == 0)
            continue; // warm-up
        enter.push_back(e);
        bareDialog.push_back(b);
        tabKey.push_back(t);
        bareTab.push_back(bt);
    }
    std::printf("Enter on a stock row to the product dialog painted: median %6.1f ms, max %6.1f ms\n", bench::median(enter),
        *std::max_element(enter.begin(), enter.end()));
    // The 0.001 floor keeps the ratio finite; medians of 30 and 20 ms print 1.50.
    std::printf("  limit, the bare dialog opened and painted:        median %6.1f ms  ratio %.2f\n", bench::median(bareDialog),
        bench::median(enter) / std::max(0.001, bench::median(bareDialog)));
    std::printf("Alt+2 to the loaded basket tab painted:             median %6.1f ms, max %6.1f ms\n", bench::median(tabKey),
        *std::max_element(tabKey.begin(), tabKey.end()));
    std::printf("  limit, the tab made current by a call, painted:   median %6.1f ms  ratio %.2f\n", bench::median(bareTab),
        bench::median(tabKey) / std::max(0.001, bench::median(bareTab)));
    return 0;
}

int screenshots(const QString &dir)
{
    QDir().mkpath(dir);
    Window win;
    TForm1 &w = *win.w;
    w.setWindowState(Qt::WindowMaximized);
    QTest::qWait(300);
    int failures = 0;
    const auto save = [&](QWidget *what, const QString &name) {
        QTest::qWait(200);
        // Each image that cannot be grabbed and written adds one failure.
        if (!what->grab().save(QDir(dir).filePath(name)))
            ++failures;
    };
    save(&w, QStringLiteral("keyboard-focus.png"));

    // The timer is armed before showShortcuts; if no ShortcutsDialog is the active modal 300 ms
    // later, nothing is saved and no failure is counted.
    QTimer::singleShot(300, [&] {
        if (auto *d = qobject_cast<ShortcutsDialog *>(QApplication::activeModalWidget())) {
            save(d, QStringLiteral("shortcuts.png"));
            d->reject();
        }
    });
    w.showShortcuts();

    // A part that is not in stock, as the dealer sees it before adding it.
    GridView *stock = child<GridView>(&w, "cxGrid1");
    Dataset &stok = test::stockOf(w)->stok;
    // Focuses the first row in view order with DURUM 0; if there is none, the focus stays where it
    // was.
    for (int r : stock->recordsInViewOrder())
        if (GridRow(&stok, r).asInteger(QStringLiteral("DURUM")) == 0) {
            stock->setFocusedRecord(r);
            break;
        }
    QTimer::singleShot(300, [&] {
        if (auto *d = qobject_cast<Tstokayarinti *>(QApplication::activeModalWidget())) {
            save(d, QStringLiteral("product-dialog-stock-state.png"));
            d->reject();
        }
    });
    stock->view()->setFocus();
    QTest::keyClick(stock->view(), Qt::Key_Return);
    // The exit status is the number of images not saved, 0 when all were written.
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    // Like a default Linux installation: no regional settings, so the program's Turkish ones show.
    qputenv("LC_ALL", "C.UTF-8");
    QApplication app(argc, argv);
    prepareApplication();
    test::TestHome home;
    // Without the test home set up, nothing runs and the exit status is 1.
    if (!home.setUp())
        return 1;
    bench::ConsoleMessages messages;
    setMessagePresenter(&messages);
    // The directory argument is required; "--screenshot" alone falls through to measure, where its
    // toInt of 0 becomes 1 run.
    if (argc > 2 && qstrcmp(argv[1], "--screenshot") == 0)
        return screenshots(QString::fromLocal8Bit(argv[2]));
    return measure(argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 15);
}
