// The basket against a real dovrek-appserver with its demo data: a basket of 500 lines loaded,
// totalled and painted, and "Hepsini Seç" / "Seçimleri Kaldır" over those lines (one server call
// each). With --screenshot, pictures of the basket tab and of the order confirmation instead.
//
//   build/bench/bench_basket [runs]          (offscreen unless a display is set)
//   xvfb-run -s "-screen 0 1366x768x24" build/bench/bench_basket --screenshot BASKET.png CONFIRM.png [LONGNOTE.png]

#include "benchclient.h"
#include "clientsession.h"

#include "appserver/storage/db.h"
#include "client/basket/basketpage.h"
#include "client/order/orderpanel.h"
#include "client/order/tonaysip.h"
#include "client/shell/startup.h"
#include "client/shell/tform1.h"
#include "client/signin/girisform.h"
#include "platform/async.h"
#include "widgets/grid/gridview.h"
#include "widgets/radiogroup.h"
#include "widgets/testing/find.h"
#include "widgets/testing/modalanswerer.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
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

using bench::median;
using bench::msSince;
using bench::waitFor;

// Makes the basket page (ssepet) current in the sPageControl1 tab widget; both the benchmark and
// the screenshot path call it before waiting for the client to go idle.
void showBasket(TForm1 &form)
{
    auto *tabs = child<QTabWidget>(&form, "sPageControl1");
    tabs->setCurrentWidget(child<QWidget>(&form, "ssepet"));
}

// The connection is made before the sign-in starts, so an ilkYuklemeBitti emitted during it is not
// missed; the result is true only when test::signIn succeeds and that signal then arrives while
// waitFor waits.
bool signIn(TForm1 &form)
{
    bool loaded = false;
    QObject::connect(&form, &TForm1::ilkYuklemeBitti, [&loaded] { loaded = true; });
    return test::signIn(form, QStringLiteral("BAYI"), QStringLiteral("BAYI123")) && waitFor([&loaded] { return loaded; });
}

// "Gönder" with the confirmation pictured into `file` and refused.
bool confirmationShot(TForm1 &form, const QString &file)
{
    bool saved = false;
    // The handler is installed before the click so the confirmation is caught as it is shown;
    // modals of any other type are left alone.
    testing::whenModalShown([&](QWidget *modal) {
        if (auto *d = qobject_cast<TONAYSIP *>(modal)) {
            // The picture is taken 300 ms after the dialog appears, giving it time to show;
            // Button2 then refuses the order, so nothing is sent.
            QTimer::singleShot(300, d, [&, d] {
                saved = d->grab().save(file);
                d->Button2->click();
            });
        }
    });
    // saved is read as soon as the click returns, so it is true only if the picture was saved
    // while the dialog ran within that click.
    child<QPushButton>(&form, "Button1")->click();
    return saved;
}

int screenshots(TForm1 &form, const QString &basketShot, const QString &confirmShot, const QString &longNoteShot)
{
    form.show();
    form.setGeometry(form.screen()->availableGeometry()); // no window manager to maximise it
    showBasket(form);
    JobGuard::waitForIdle(30000); // the overdue warning
    std::printf("overdue warning: %s\n", qPrintable(child<QLabel>(&form, "lbluyarbakiye")->text()));
    // Sets a shipping choice and a note so the basket picture shows them: the first cargo option,
    // the second cargo entry, and the order panel's change handler run on that entry.
    child<TRadioGroup>(&form, "boxkargo")->button(0)->click();
    child<QComboBox>(&form, "kargocombo")->setCurrentIndex(1);
    child<OrderPanel>(&form, "orderPanel")->kargocomboChange();
    child<QPlainTextEdit>(&form, "aciklamagir")->setPlainText(QStringLiteral("Öğleden sonra teslim edilirse sevinirim.\nTeşekkürler"));
    // A predicate that is never true makes waitFor simply turn the event loop for 500 ms, letting
    // the form repaint before it is grabbed.
    waitFor([] { return false; }, 500);
    form.grab().save(basketShot);
    bool saved = confirmationShot(form, confirmShot);
    if (!longNoteShot.isEmpty()) {
        // A note of many words and lines: it wraps, and scrolls inside the window.
        QString note;
        for (int i = 0; i < 40; ++i)
            note += QStringLiteral("Lütfen paketleri ayrı ayrı etiketleyiniz, fatura ile irsaliye aynı koliye konsun. ");
        note += QStringLiteral("\nTeşekkürler");
        child<QPlainTextEdit>(&form, "aciklamagir")->setPlainText(note);
        // saved stays true only when every picture was saved, and the exit code is 0 only then.
        saved = confirmationShot(form, longNoteShot) && saved;
    }
    std::printf("saved %s, %s %s\n", qPrintable(basketShot), qPrintable(confirmShot), qPrintable(longNoteShot));
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Screenshot mode needs the flag and at least two file names; otherwise argv[1] is the run
    // count, at least 1 (for example "0" gives 1 run), 7 when absent.
    const bool screenshotMode = argc > 3 && qstrcmp(argv[1], "--screenshot") == 0;
    const int runs = !screenshotMode && argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 7;
    // Offscreen is forced only when neither a display nor a Qt platform was given.
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // The client's per-user data goes under a temporary home, so each run starts with none kept
    // from earlier runs.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    prepareApplication();
    if (screenshotMode) // the pictures show a workstation with Turkish regional settings
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));

    test::AppServerProcess server(QStringLiteral(DOVREK_APPSERVER), {"--demo-register-any"}, 800);
    // Without a listening server there is nothing to measure, so the run ends with exit code 1 and
    // the server's error output.
    if (!server.isListening()) {
        std::fprintf(stderr, "the demo server did not start: %s\n", server.errorOutput().constData());
        return 1;
    }
    TForm1 form(test::clientConfig(server));
    if (!signIn(form)) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    if (screenshotMode) {
        // An old unpaid invoice, so that the pictures carry the overdue warning.
        server::Db db(server.databasePath());
        const QDate today = QDate::currentDate();
        // The invoice is dated 230 days ago and fell due 200 days ago, so it is long overdue on
        // any day the program runs.
        db.query("INSERT INTO cari_hareketler (carino, tarih, vade, tur, belgeno, aciklama, borc) "
                 "VALUES (?, ?, ?, 'FATURA', 'F-2026-0917', 'Satış faturası', 750000)")
            .args(form.sbilgi.CARINO(), today.addDays(-230).toString(Qt::ISODate), today.addDays(-200).toString(Qt::ISODate))
            .exec();
        return screenshots(form, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
            argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString());
    }

    // 500 lines for the signed-in account, half of them ticked.
    {
        server::Db db(server.databasePath());
        // Clearing the account's basket first keeps the count at exactly 500 on a reused database.
        // Each line is derived from its part number: stokno 13 gives quantity 1+13%7 = 7, price
        // 10+13+0.25 = 23.25, discount 13, and ticked (13%2 = 1).
        db.query("DELETE FROM sepet WHERE carino = ?").args(form.sbilgi.CARINO()).exec();
        db.query("INSERT INTO sepet (carino, stokno, barkod, stokadi, miktar, birimfiyat, ind1, kdv, sec, eklenme_zamani) "
                 "SELECT ?, stokno, barkod, adi, 1 + stokno % 7, 10 + stokno % 90 + 0.25, stokno % 20, 20, stokno % 2, "
                 "'2026-12-01T10:00:00' FROM stoklar ORDER BY stokno LIMIT 500")
            .args(form.sbilgi.CARINO())
            .exec();
    }
    form.resize(1366, 768);
    form.show();
    showBasket(form);
    JobGuard::waitForIdle(30000);
    BasketPage *basket = child<BasketPage>(&form, "basketPage");
    // Timings over a basket that did not load in full would not be comparable, so the run stops
    // here.
    if (basket->sepet.recordCount() != 500) {
        std::fprintf(stderr, "basket holds %d lines, not 500\n", basket->sepet.recordCount());
        return 1;
    }
    GridView *grid = child<GridView>(&form, "cxGrid2");
    QPushButton *selectAllButton = child<QPushButton>(&form, "Button4");
    QPushButton *selectNoneButton = child<QPushButton>(&form, "Button5");

    std::vector<double> load, selectAll, selectNone;
    // runs+1 passes: the first is measured but dropped.
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer t;
        t.start();
        basket->SepetKapatAc();
        // repaint paints at once instead of queueing an update, so the paint falls inside the load
        // timing.
        grid->repaint();
        const double l = msSince(t);
        t.restart();
        // Each button click is timed on its own; the figures are medians over the kept runs, not
        // the first.
        selectAllButton->click();
        const double a = msSince(t);
        t.restart();
        selectNoneButton->click();
        const double n = msSince(t);
        if (i == 0)
            continue; // warms the server's statement cache
        load.push_back(l);
        selectAll.push_back(a);
        selectNone.push_back(n);
        std::printf("run %d: load+totals+paint %.1f ms, Hepsini Seç %.0f ms, Seçimleri Kaldır %.0f ms\n", i, l, a, n);
    }
    std::printf("median over %d runs, 500 lines: load+totals+paint %.1f ms (goal < 150), Hepsini Seç %.0f ms (goal < 3000), "
                "Seçimleri Kaldır %.0f ms\n",
        runs, median(load), median(selectAll), median(selectNone));
    return 0;
}
