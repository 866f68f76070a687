/*
 * Drives the dealer window TForm1 through two end-to-end scenarios against one appserver child
 * process, created in initTestCase and destroyed in cleanupTestCase. The first sends the basket's
 * ticked lines as an order, reads the new order number straight from the server's database, then
 * checks the history list and its detail dialog against the totals the basket panel showed. The
 * second edits and cancels open balance lines, then switches tabs away and back so the balances
 * page loads again from the server. Modal dialogs are answered by callbacks registered before the
 * click that opens them, and message boxes are captured by a MessageRecorder.
 */
#include "clientsession.h"
#include "testhome.h"
#include "windowtest.h"

#include "appserver/storage/db.h"
#include "client/balances/bakiyedegistir.h"
#include "client/balances/bakiyesiparisler.h"
#include "client/balances/balancespage.h"
#include "client/basket/totalspanel.h"
#include "client/history/ayrintisiparis.h"
#include "client/history/orderinfopanel.h"
#include "client/history/orderspage.h"
#include "client/order/tonaysip.h"
#include "client/shell/tform1.h"
#include "platform/async.h"
#include "platform/identity.h"
#include "platform/testing/messagerecorder.h"
#include "widgets/grid/gridview.h"
#include "widgets/radiogroup.h"
#include "widgets/testing/modalanswerer.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

using namespace dovrek;
using dovrek::test::AppServerProcess;
using dovrek::test::child;
using dovrek::testing::MessageRecorder;

// The order history of a dealer against a real dovrek-appserver with its demo data: an order sent
// from the basket is listed first with the basket's totals, its detail shows its lines, and
// balance changes reach the server.
class TestOrderHistoryE2e : public QObject {
    Q_OBJECT

    std::unique_ptr<AppServerProcess> server;
    dovrek::test::TestHome home;

    // Signs in with the demo dealer's fixed credentials and returns the result of
    // test::signInAndLoad, so each caller can QVERIFY it.
    static bool signIn(TForm1 &w) { return test::signInAndLoad(w, QStringLiteral("BAYI"), QStringLiteral("BAYI123")); }

    static QString text(Dataset &ds, int row, const char *field)
    {
        // Returns the display text rather than the raw value, so list columns can be compared as
        // strings with the basket panel's labels, both formatted under the locale set in
        // initTestCase.
        return ds.displayTextAt(row, ds.fieldByName(QString::fromLatin1(field)).index());
    }

    // Linear scan that returns the first row whose field equals value, or -1 when none matches or
    // the dataset is empty; callers use it both to focus a row and to prove a row is gone.
    static int rowWith(Dataset &ds, const char *field, int value)
    {
        for (int r = 0; r < ds.recordCount(); ++r)
            if (ds.valueAt(r, ds.fieldByName(QString::fromLatin1(field)).index()).toInt() == value)
                return r;
        return -1;
    }

private slots:
    void initTestCase()
    {
        // Set before any window exists so all formatted numbers in both tests use the same locale;
        // the totals are compared as text.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        QVERIFY(home.setUp());
        server = std::make_unique<AppServerProcess>(DOVREK_APPSERVER);
        // On failure the server's error output becomes the failure message.
        QVERIFY2(server->isListening(), server->errorOutput().constData());
    }
    void cleanup()
    {
        // After every test, the test home must not have seen an exit request, and the window test
        // is closed down within 30000 ms.
        QVERIFY(!home.exitRequested());
        test::endOfWindowTest(30000);
    }
    void cleanupTestCase() { server.reset(); }

    void aSentOrderIsListedFirstWithTheBasketsTotals()
    {
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-BAYI")));
        MessageRecorder messages;
        TForm1 w(test::clientConfig(*server));
        QVERIFY(signIn(w));

        // The basket's totals of the ticked lines, then the order.
        test::showTab(&w, "ssepet");
        // Waits until no JobGuard job is running, so the basket dataset is fully loaded before its
        // rows are counted.
        QTRY_VERIFY_WITH_TIMEOUT(JobGuard::running() == 0, 15000);
        int ticked = 0;
        Dataset &sepet = test::basketOf(w)->sepet;
        // Counts rows whose SEC is 1; the comparison adds 0 or 1, and the order's detail must
        // later hold exactly this many lines.
        for (sepet.first(); !sepet.eof(); sepet.next())
            ticked += sepet.fieldByName(QStringLiteral("SEC")).asInteger() == 1;
        QVERIFY(ticked > 0);
        // The three totals are read as text before sending, to be compared with the history row
        // and the detail dialog afterwards.
        const TotalsPanel *basketTotals = child<TotalsPanel>(child<QWidget>(&w, "Panel4"), "Panel6");
        const QString net = basketTotals->nettutarl->text(), tax = basketTotals->vergil->text(),
                      grand = basketTotals->geneltoplaml->text();
        // Picks the second boxkargo button; the detail's _kargocinsi label is later required to be
        // non-empty.
        child<TRadioGroup>(&w, "boxkargo")->button(1)->click();
        // Registered before the basket's Button1 click because that click opens the TONAYSIP
        // modal, which this callback answers by pressing its Button1.
        testing::whenModalShown([](QWidget *modal) { qobject_cast<TONAYSIP *>(modal)->Button1->click(); });
        child<QPushButton>(child<QWidget>(&w, "Panel4"), "Button1")->click();
        // Exactly one message box, the sent notice, may appear during sending.
        QCOMPARE(messages.texts(), QStringList{"Siparişiniz Gönderildi !"});
        int sent = 0;
        {
            // The highest siparisno in the server's database is taken as the order just sent; the
            // block keeps the Db handle to this one query.
            server::Db db(server->databasePath());
            auto q = db.query("SELECT MAX(siparisno) FROM siparisler");
            QVERIFY(q.next());
            sent = q.toInt(0);
        }

        // Listed first, with the totals the basket showed.
        OrdersPage *orders = child<OrdersPage>(&w, "ordersPage");
        // The spy is attached before the tab is shown, so the load that showing it starts is
        // recorded.
        QSignalSpy loaded(orders, &OrdersPage::loadFinished);
        test::showTab(&w, "sonceki");
        QVERIFY(loaded.wait(15000));
        // loadFinished's first argument must be false for the load to count as good.
        QCOMPARE(loaded.first().first().toBool(), false);
        GridView *grid = child<GridView>(&w, "cxGrid3");
        // Uses the first record in the grid's view order, which is a dataset row index usable with
        // valueAt below.
        const int first = grid->recordsInViewOrder().front();
        Dataset &list = orders->ONCEKILER;
        QCOMPARE(list.valueAt(first, list.fieldByName(QStringLiteral("IDNO")).index()).toInt(), sent);
        QCOMPARE(text(list, first, "NETTUTAR"), net);
        QCOMPARE(text(list, first, "VERGI"), tax);
        QCOMPARE(text(list, first, "TUTAR"), grand);
        QCOMPARE(text(list, first, "DURUM"), QStringLiteral("ALINDI"));
        // The tab caption carries the list's record count before the '='.
        QCOMPARE(test::tabCaption(&w, "sonceki"), QStringLiteral("%1=Önceki Siparişler").arg(list.recordCount()));

        // Its detail: its lines and the same totals.
        QVERIFY(grid->setFocusedRecord(first));
        int lines = -1;
        QStringList totals, info;
        // The detail dialog is reachable only while it is open, so its line count and label texts
        // are copied into locals and the dialog is closed with its Button1.
        testing::whenModalShown([&](QWidget *modal) {
            auto *d = qobject_cast<Tayrinti_siparis *>(modal);
            lines = d->sepet.recordCount();
            totals << d->Panel1->totals->nettutarl->text() << d->Panel1->totals->vergil->text()
                   << d->Panel1->totals->geneltoplaml->text();
            info << d->Panel1->_sipdurun->text() << d->Panel1->_veren->text() << d->Panel1->_kargocinsi->text();
            d->Panel1->Button1->click();
        });
        // Opens the detail for the focused record; the callback above has run by the time the
        // comparisons below execute.
        orders->S1Click();
        QCOMPARE(lines, ticked);
        QCOMPARE(totals, QStringList({net, tax, grand}));
        // The first two labels must be the status and user exactly; the third only has to be
        // filled, since it follows the boxkargo choice.
        QCOMPARE(info.mid(0, 2), QStringList({"ALINDI", "BAYI"}));
        QVERIFY(!info[2].isEmpty());
    }

    void balanceChangesAreSeenByTheNextLoad()
    {
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-BAYI")));
        MessageRecorder messages;
        TForm1 w(test::clientConfig(*server));
        QVERIFY(signIn(w));
        BalancesPage *page = child<BalancesPage>(&w, "balancesPage");
        test::showTab(&w, "sTabbakiyeler");
        Tbakiyesiparisler *b = page->benimbakiyesiparisler;
        QVERIFY(b);
        Dataset &open = b->bakiyesepet;
        const int before = open.recordCount();
        // At least two open lines are needed: one to change and a different one to cancel.
        QVERIFY(before >= 2);
        QCOMPARE(test::tabCaption(&w, "sTabbakiyeler"), QStringLiteral("%1=Bakiyeler").arg(before));

        // A line with more than one piece open gets one piece less; another one is cancelled.
        int changed = -1, changedTo = 0, cancelled = -1;
        // Stops as soon as both lines are chosen. With KALAN values 1 then 3, row 0 becomes the
        // cancelled line and row 1 the changed one, going from 3 to 2.
        for (int r = 0; r < before && (changed < 0 || cancelled < 0); ++r) {
            const int line = open.valueAt(r, open.fieldByName(QStringLiteral("SIRANO")).index()).toInt();
            const double kalan = open.valueAt(r, open.fieldByName(QStringLiteral("KALAN")).index()).toDouble();
            // Only whole values of 2 or more qualify, because adet takes an int and the reloaded
            // KALAN is compared exactly with changedTo as a double.
            if (changed < 0 && kalan >= 2 && kalan == std::floor(kalan)) {
                changed = line;
                changedTo = int(kalan) - 1;
            } else if (cancelled < 0) {
                cancelled = line;
            }
        }
        // Both sentinels start at -1; requiring more than zero also treats a SIRANO of 0 as not
        // found.
        QVERIFY(changed > 0 && cancelled > 0);

        // Rows are located by SIRANO, not by position, before each action.
        QVERIFY(b->cxGrid2->setFocusedRecord(rowWith(open, "SIRANO", changed)));
        // Queues a Yes for the next question box raised during B2Click, before the change dialog
        // is filled and confirmed by the callback.
        messages.answerNext(mrYes);
        testing::whenModalShown([changedTo](QWidget *modal) {
            auto *d = qobject_cast<Tbakiyedegistir *>(modal);
            d->adet->setValue(changedTo);
            d->Button1->click();
        });
        b->B2Click();
        QCOMPARE(messages.texts().last(), QStringLiteral("Bakiye Değiştirildi !"));

        QVERIFY(b->cxGrid2->setFocusedRecord(rowWith(open, "SIRANO", cancelled)));
        messages.answerNext(mrYes);
        b->B1Click();
        // The last recorded text must be the delete question that was answered Yes, so no further
        // message follows the cancellation.
        QCOMPARE(messages.texts().last(), QStringLiteral("Sipariş Bakiyesini Silmek İstiyor musunuz ?"));

        // The next showing of the tab loads afresh.
        test::showTab(&w, "sstoklistesi");
        test::showTab(&w, "sTabbakiyeler");
        // The page's Tbakiyesiparisler pointer and dataset are read again rather than reusing the
        // earlier ones.
        b = page->benimbakiyesiparisler;
        Dataset &again = b->bakiyesepet;
        // One line fewer, the cancelled SIRANO gone, and the changed line's KALAN equal to
        // changedTo, e.g. 2 after starting from 3.
        QCOMPARE(again.recordCount(), before - 1);
        QCOMPARE(rowWith(again, "SIRANO", cancelled), -1);
        const int row = rowWith(again, "SIRANO", changed);
        QVERIFY(row >= 0);
        QCOMPARE(again.valueAt(row, again.fieldByName(QStringLiteral("KALAN")).index()).toDouble(), double(changedTo));
        QCOMPARE(test::tabCaption(&w, "sTabbakiyeler"), QStringLiteral("%1=Bakiyeler").arg(before - 1));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestOrderHistoryE2e)
#include "tst_order_history_e2e.moc"
