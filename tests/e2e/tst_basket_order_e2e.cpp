/*
 * End-to-end tests of a dealer's basket and order in the real TForm1 window, run against one
 * appserver started with its demo data for the whole test case. Each test signs in under a demo
 * workstation identity and drives the basket and order controls by calls, clicks or keystrokes. It
 * answers modal dialogs through whenModalShown and records the message boxes shown. It then checks
 * what the server holds, either by reloading the basket or by querying the server's database
 * directly. The tests share that server, so later tests see the orders and basket changes of
 * earlier ones.
 */
#include "windowtest.h"
#include "testhome.h"
#include "clientsession.h"

#include "appserver/storage/db.h"
#include "client/order/tonaysip.h"
#include "client/product/stokayarinti.h"
#include "client/shell/tform1.h"
#include "client/stock/stockpage.h"
#include "client/basket/basketpage.h"
#include "client/signin/girisform.h"
#include "platform/async.h"
#include "platform/identity.h"
#include "platform/processexit.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/baglandene.h"
#include "rpc/proxy.h"
#include "widgets/grid/gridcolumn.h"
#include "widgets/grid/gridview.h"
#include "widgets/radiogroup.h"
#include "widgets/testing/modalanswerer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <set>

using namespace dovrek;
using dovrek::test::basketOf;
using dovrek::test::child;
using dovrek::test::stockOf;
using dovrek::test::AppServerProcess;
using dovrek::testing::MessageRecorder;

namespace {
// SIRANO of the basket lines with the given tick (-1: all).
std::set<int> lines(Dataset &sepet, int sec = -1)
{
    // Walks the dataset from first to eof, which moves its current record. Because the result is a
    // set, the order of the lines is lost.
    std::set<int> out;
    for (sepet.first(); !sepet.eof(); sepet.next())
        if (sec < 0 || sepet.fieldByName(QStringLiteral("SEC")).asInteger() == sec)
            out.insert(sepet.fieldByName(QStringLiteral("SIRANO")).asInteger());
    return out;
}
} // namespace

// The basket and the order of a dealer against a real dovrek-appserver with its demo data.
class TestBasketOrderE2e : public QObject {
    Q_OBJECT

    std::unique_ptr<AppServerProcess> server;
    dovrek::test::TestHome home;

    // Signs in and waits for the first load to end.
    static bool signIn(TForm1 &w, const QString &name, const QString &password)
    {
        return test::signInAndLoad(w, name, password);
    }

    void focusCell(TForm1 &w, int row, const char *field)
    {
        // Setting the current index on the basket grid's view selects the cell that Deitir1Click
        // and SatrSil1Click then act on.
        QAbstractItemView *v = child<GridView>(&w, "cxGrid2")->view();
        v->setCurrentIndex(v->model()->index(row, child<GridView>(&w, "cxGrid2")->columnIndex(QString::fromLatin1(field))));
    }

    int rowOf(TForm1 &w, int sirano)
    {
        // Linear search over the basket rows. Returns -1 when no row has that SIRANO.
        for (int r = 0; r < basketOf(w)->sepet.recordCount(); ++r)
            if (basketOf(w)->sepet.valueAt(r, basketOf(w)->sepet.fieldByName(QStringLiteral("SIRANO")).index()).toInt() == sirano)
                return r;
        return -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.setUp());
        // One server serves every test, and it is started after the test home is set up.
        server = std::make_unique<AppServerProcess>(DOVREK_APPSERVER);
        QVERIFY2(server->isListening(), server->errorOutput().constData());
    }
    void cleanup()
    {
        QVERIFY(!home.exitRequested());
        // After each test, waits up to 30 seconds for whatever the window test left running to
        // finish.
        test::endOfWindowTest(30000);
    }
    // Resetting the pointer stops the server process.
    void cleanupTestCase() { server.reset(); }

    // Add two parts, tick one, change its quantity, delete the other.
    void basketChangesReachTheServer()
    {
        // The workstation identity holds for this scope, so the sign-in runs as DEMO-BAYI4.
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-BAYI4")));
        MessageRecorder messages;
        TForm1 w(test::clientConfig(*server));
        QVERIFY(signIn(w, QStringLiteral("BAYI4"), QStringLiteral("BAYI4123")));
        child<QTabWidget>(&w, "sPageControl1")->setCurrentWidget(child<QWidget>(&w, "ssepet"));
        // The lines already in the basket, which must survive the changes below.
        const std::set<int> before = lines(basketOf(w)->sepet);

        // Two parts of a search answer into the basket through the product dialog.
        QVERIFY(BaglanDene(w.bagc, 0));
        {
            TServerMethods1Client proxy(&w.bagc);
            // A direct proxy call fills the stock page with a search answer. The connection is
            // closed again afterwards.
            const TableData *found = proxy.StokAraGetirDovrek(QStringLiteral("FREN"), w.sbilgi.copy());
            QVERIFY(found && found->rowCount >= 2);
            stockOf(w)->stok.load(*found);
        }
        w.bagc.close();
        std::vector<int> parts;
        // Picks the first two parts not yet in the basket, so each dialog adds a new line instead
        // of editing an existing one.
        for (stockOf(w)->stok.first(); !stockOf(w)->stok.eof() && parts.size() < 2; stockOf(w)->stok.next()) {
            const int s = stockOf(w)->stok.fieldByName(QStringLiteral("STOK_STOKNO")).asInteger();
            if (!basketOf(w)->sepet.locate(QStringLiteral("STOKNO"), s))
                parts.push_back(s);
        }
        QCOMPARE(parts.size(), size_t(2));
        for (int s : parts) {
            // The handler confirms the product dialog that AyrintiGoster opens.
            testing::whenModalShown([](QWidget *modal) { qobject_cast<Tstokayarinti *>(modal)->ParcaliTus1->click(); });
            stockOf(w)->stok.locate(QStringLiteral("STOK_STOKNO"), s);
            basketOf(w)->AyrintiGoster(s, stockOf(w)->stok);
        }
        // Exactly two new lines must have been added.
        QCOMPARE(basketOf(w)->sepet.recordCount(), int(before.size()) + 2);
        int kept = 0, dropped = 0;
        // Finds, by STOKNO, the SIRANO the server gave each new line.
        for (int r = 0; r < basketOf(w)->sepet.recordCount(); ++r) {
            const int s = basketOf(w)->sepet.valueAt(r, basketOf(w)->sepet.fieldByName(QStringLiteral("STOKNO")).index()).toInt();
            const int sirano = basketOf(w)->sepet.valueAt(r, basketOf(w)->sepet.fieldByName(QStringLiteral("SIRANO")).index()).toInt();
            if (s == parts[0])
                kept = sirano;
            else if (s == parts[1])
                dropped = sirano;
        }
        QVERIFY(kept && dropped);

        // Tick the first (new lines come unticked or ticked: make it the opposite of now).
        int row = rowOf(w, kept);
        // The target tick is 0 when the line is ticked now and 1 otherwise, so the change can be
        // seen after the reload.
        const int tick = basketOf(w)->sepet.valueAt(row, basketOf(w)->sepet.fieldByName(QStringLiteral("SEC")).index()).toInt() == 1 ? 0 : 1;
        focusCell(w, row, "SEC");
        // With the SEC cell focused and no dialog handler set, this call changes the tick. The
        // reload below checks that.
        basketOf(w)->Deitir1Click();

        // Change its quantity to 7.
        testing::whenModalShown([](QWidget *modal) {
            auto *d = qobject_cast<Tstokayarinti *>(modal);
            d->adet->setValue(7);
            d->ParcaliTus1->click();
        });
        focusCell(w, rowOf(w, kept), "STOKADI");
        basketOf(w)->Deitir1Click();

        // Delete the second.
        messages.answerNext(mrYes);
        focusCell(w, rowOf(w, dropped), "BARKOD");
        basketOf(w)->SatrSil1Click();
        QVERIFY(messages.texts().contains(QStringLiteral("Satır silindi !")));

        // What the server holds now, read afresh.
        basketOf(w)->SepetKapatAc();
        std::set<int> expected = before;
        expected.insert(kept);
        QCOMPARE(lines(basketOf(w)->sepet), expected);
        row = rowOf(w, kept);
        QCOMPARE(basketOf(w)->sepet.valueAt(row, basketOf(w)->sepet.fieldByName(QStringLiteral("SEC")).index()).toInt(), tick);
        QCOMPARE(basketOf(w)->sepet.valueAt(row, basketOf(w)->sepet.fieldByName(QStringLiteral("MIKTAR")).index()).toDouble(), 7.0);
        // The tab caption carries the line count, so three lines give "3=Sepet".
        QCOMPARE(test::tabCaption(&w, "ssepet"), QStringLiteral("%1=Sepet").arg(expected.size()));
    }

    // The typical order: the basket tab, delivery, shipping and firm, a note, confirm.
    void dealerSendsTheTickedLines()
    {
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-BAYI")));
        MessageRecorder messages;
        TForm1 w(test::clientConfig(*server));
        QVERIFY(signIn(w, QStringLiteral("BAYI"), QStringLiteral("BAYI123")));
        child<QTabWidget>(&w, "sPageControl1")->setCurrentWidget(child<QWidget>(&w, "ssepet"));
        // The demo basket must start with both ticked and unticked lines, because only the ticked
        // ones are ordered.
        const std::set<int> ticked = lines(basketOf(w)->sepet, 1), unticked = lines(basketOf(w)->sepet, 0);
        QVERIFY(!ticked.empty());
        QVERIFY(!unticked.empty());
        // The defaults are delivery option 1 and no shipping option chosen.
        QCOMPARE(child<TRadioGroup>(&w, "teslimbox")->itemIndex(), 1);
        QCOMPARE(child<TRadioGroup>(&w, "boxkargo")->itemIndex(), -1);

        // The second shipping option has one firm: chosen at once.
        child<TRadioGroup>(&w, "boxkargo")->button(1)->click();
        // With a single firm the combo selects it at once, and a warning appears.
        QCOMPARE(child<QComboBox>(&w, "kargocombo")->currentIndex(), 1);
        QVERIFY(!child<QLabel>(&w, "uyarikargo")->text().isEmpty());
        child<QPlainTextEdit>(&w, "aciklamagir")->setPlainText(QStringLiteral("Öğleden sonra teslim\nlütfen"));
        // Waits until no background job runs, so the label holds its final text.
        QTRY_VERIFY_WITH_TIMEOUT(JobGuard::running() == 0, 15000); // the overdue warning has arrived
        const QString warning = child<QLabel>(&w, "lbluyarbakiye")->text();

        QString summary, shownWarning;
        // The confirm dialog's summary and warning are captured before Button1 accepts the order.
        testing::whenModalShown([&](QWidget *modal) {
            auto *d = qobject_cast<TONAYSIP *>(modal);
            summary = d->Label2->text();
            shownWarning = d->Label3->text();
            d->Button1->click();
        });
        child<QPushButton>(&w, "Button1")->click();
        QCOMPARE(messages.texts(), QStringList{"Siparişiniz Gönderildi !"});
        QVERIFY(summary.contains(QStringLiteral("Kullanıcı: BAYI\r\n")));
        QCOMPARE(shownWarning, warning);
        // After sending, the note is cleared and only the unticked lines remain in the basket.
        QVERIFY(child<QPlainTextEdit>(&w, "aciklamagir")->toPlainText().isEmpty());
        QCOMPARE(lines(basketOf(w)->sepet), unticked);

        // The order holds exactly the ticked lines, with the choices and the note.
        server::Db db(server->databasePath());
        auto q = db.query("SELECT s.siparisno, s.teslimno, s.secenekno, s.aciklama, l.sepetno FROM siparisler s "
                          "JOIN siparis_satirlari l ON l.siparisno = s.siparisno "
                          "WHERE s.siparisno = (SELECT MAX(siparisno) FROM siparisler)");
        std::set<int> ordered;
        while (q.next()) {
            // Option index 1 in each radio group is stored as 2 on every line of the order.
            QCOMPARE(q.toInt(1), 2);
            QCOMPARE(q.toInt(2), 2);
            QCOMPARE(q.toString(3), QStringLiteral("Öğleden sonra teslim\nlütfen"));
            // The basket numbers of the order's lines must equal the SIRANO values of the ticked
            // lines.
            ordered.insert(q.toInt(4));
        }
        QCOMPARE(ordered, ticked);
    }

    // The typical order from the keyboard alone: every step a key on the focused widget, from the
    // search box after the sign-in to the order saved by the server.
    void orderByKeyboardAlone()
    {
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-BAYI4")));
        MessageRecorder messages;
        TForm1 w(test::clientConfig(*server));
        QVERIFY(signIn(w, QStringLiteral("BAYI4"), QStringLiteral("BAYI4123")));
        // The window must be active for key clicks to reach the focused widget.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const auto focused = [] { return QApplication::focusWidget(); };
        // Sends the key to whatever has focus, and fails the test if nothing does.
        const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QVERIFY(focused());
            QTest::keyClick(focused(), Qt::Key(key), modifiers);
        };
        // Tab until the focus is in the control; false when it does not come round.
        const auto tabTo = [&](QWidget *target) {
            // Presses Tab up to 60 times. The target counts as reached when it or any of its
            // descendants holds focus.
            const auto there = [&] { return focused() == target || target->isAncestorOf(focused()); };
            for (int i = 0; i < 60 && !there(); ++i)
                QTest::keyClick(focused(), Qt::Key_Tab);
            return there();
        };
        // After sign-in, the search box has the focus.
        QCOMPARE(focused(), child<QLineEdit>(&w, "araedit"));

        // The search runs asynchronously, and searchFinished marks its end.
        QSignalSpy searched(stockOf(w), &StockPage::searchFinished);
        QTest::keyClicks(focused(), QStringLiteral("FREN"));
        press(Qt::Key_Return);
        QVERIFY(searched.wait(30000));
        QVERIFY(stockOf(w)->stok.recordCount() > 0);
        press(Qt::Key_Down);
        GridView *stock = child<GridView>(&w, "cxGrid1");
        // Down moves the focus from the search box into the stock grid.
        QCOMPARE(focused(), stock->view());
        const int record = stock->focusedRecord();
        // Remembers the part so its basket line can be found later.
        const int stokno = int(GridRow(&stockOf(w)->stok, record).asInteger(QStringLiteral("STOK_STOKNO")));

        // The product dialog (or, for a part in the basket already, its line's): the quantity has
        // the focus, Enter confirms.
        bool onQuantity = false;
        testing::whenModalShown([&](QWidget *modal) {
            QWidget *at = modal->focusWidget();
            onQuantity = at == qobject_cast<Tstokayarinti *>(modal)->adet;
            // Ctrl+A selects the current quantity, so typing 3 replaces it.
            QTest::keyClick(at, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(at, QStringLiteral("3"));
            QTest::keyClick(at, Qt::Key_Return);
        });
        // Enter on the stock grid opens the dialog handled above.
        press(Qt::Key_Return);
        QVERIFY(onQuantity);
        QTRY_VERIFY_WITH_TIMEOUT(JobGuard::running() == 0, 15000);
        w.activateWindow(); // as the window manager does when the dialog closes
        QVERIFY(QTest::qWaitForWindowActive(&w));

        // The basket, a shipping option, a note, then "Gönder" and "Evet".
        press(Qt::Key_2, Qt::AltModifier);
        GridView *basket = child<GridView>(&w, "cxGrid2");
        QCOMPARE(focused(), basket->view());
        // Down to the part's line; Space ticks it when it is not.
        const auto line = [&](const char *field) { return GridRow(&basketOf(w)->sepet, basket->focusedRecord()).asInteger(QString::fromLatin1(field)); };
        // Presses Down at most once per row, until the focused line is the part's line.
        for (int i = 0; i < basketOf(w)->sepet.recordCount() && line("STOKNO") != stokno; ++i)
            press(Qt::Key_Down);
        QCOMPARE(int(line("STOKNO")), stokno);
        if (line("SEC") == 0)
            press(Qt::Key_Space);
        // The tick may be applied after the key press, so the check is retried.
        QTRY_COMPARE(int(line("SEC")), 1);
        auto *shipping = child<TRadioGroup>(&w, "boxkargo");
        QTRY_VERIFY(shipping->count() > 1 && shipping->button(1)->isVisible()); // the options have come
        QVERIFY(tabTo(shipping));
        // The arrows move within a group of options, Space chooses.
        while (focused() != shipping->button(1) && shipping->isAncestorOf(focused()))
            press(Qt::Key_Down);
        press(Qt::Key_Space);
        QCOMPARE(shipping->itemIndex(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(JobGuard::running() == 0, 15000); // its firms have come
        auto *note = child<QPlainTextEdit>(&w, "aciklamagir");
        QVERIFY(tabTo(note));
        QTest::keyClicks(focused(), QStringLiteral("Klavyeyle"));
        // Waits for background work to end before the order is sent.
        QTRY_VERIFY_WITH_TIMEOUT(JobGuard::running() == 0, 15000);
        bool onYes = false;
        testing::whenModalShown([&](QWidget *modal) {
            QWidget *at = modal->focusWidget();
            onYes = at == qobject_cast<TONAYSIP *>(modal)->Button1;
            QTest::keyClick(at, Qt::Key_Return);
        });
        // Ctrl+Enter sends the order. The confirm dialog must open with Button1 focused, and Enter
        // accepts it.
        press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(onYes);
        QCOMPARE(messages.texts(), QStringList{"Siparişiniz Gönderildi !"});

        server::Db db(server->databasePath());
        // The newest order's line for this part must hold quantity 3 as typed and the note as
        // keyed.
        auto q = db.query("SELECT l.miktar, s.aciklama FROM siparisler s JOIN siparis_satirlari l ON l.siparisno = s.siparisno "
                          "WHERE s.siparisno = (SELECT MAX(siparisno) FROM siparisler) AND l.stokno = ?");
        q.args(stokno);
        QVERIFY(q.next());
        QCOMPARE(q.toDouble(0), 3.0);
        QCOMPARE(q.toString(1), QStringLiteral("Klavyeyle"));
    }
};

QTEST_MAIN(TestBasketOrderE2e)
#include "tst_basket_order_e2e.moc"
