#include "basketfixture.h"
#include "fakeclient.h"
#include "stocktable.h"
#include "testhome.h"
#include "windowtest.h"

#include "client/product/stokayarinti.h"
#include "client/shell/shortcutsdialog.h"
#include "client/shell/startup.h"
#include "client/shortcuts.h"
#include "platform/testing/messagerecorder.h"
#include "widgets/countedtab.h"
#include "widgets/grid/gridicons.h"
#include "widgets/grid/gridview.h"
#include "widgets/radiogroup.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace dovrek;
using dovrek::test::BasketLine;
using dovrek::test::FakeServer;
using dovrek::test::child;
using dovrek::testing::MessageRecorder;

namespace {

BasketLine basketLine(int sirano, int stokno, int sec, int durum = 1)
{
    BasketLine l;
    l.sirano = sirano;
    l.stokno = stokno;
    l.sec = sec;
    l.tutar = 100;
    l.net = 100;
    l.barkod = QStringLiteral("BRK%1").arg(sirano);
    l.stokadi = QStringLiteral("PARÇA %1").arg(sirano);
    l.durum = durum;
    return l;
}

QWidget *focused() { return QApplication::focusWidget(); }

// Whether two pictures of a control differ in its outer band, where the focus ring is; a text
// cursor inside does not count.
bool edgesDiffer(const QImage &a, const QImage &b, int band = 3)
{
    if (a.size() != b.size())
        return true;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool edge = x < band || y < band || x >= a.width() - band || y >= a.height() - band;
            if (edge && a.pixel(x, y) != b.pixel(x, y))
                return true;
        }
    return false;
}

} // namespace

// The main window from the keyboard: the shortcuts of the window, the search box and the lists,
// the basket's keys, and focus that can always be seen.
class TestKeyboard : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::shared_ptr<TableData> basket;
    std::unique_ptr<TForm1> w;
    dovrek::test::TestHome home;

    QLineEdit *searchBox() const { return child<QLineEdit>(w.get(), "araedit"); }
    GridView *stockGrid() const { return child<GridView>(w.get(), "cxGrid1"); }
    GridView *basketGrid() const { return child<GridView>(w.get(), "cxGrid2"); }
    QTabWidget *tabs() const { return child<QTabWidget>(w.get(), "sPageControl1"); }
    QWidget *sheet(const char *name) const { return child<QWidget>(w.get(), name); }

    // The window shown and active, the keyboard in the search box, as after a sign-in.
    void showWindow()
    {
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        searchBox()->setFocus();
        QCOMPARE(focused(), searchBox());
    }

    // The window active again after a dialog closed, as a window manager makes it; the test
    // platform does not always.
    void reactivate()
    {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }

    // Types the text into the search box and presses Enter there, as the user does.
    void search(const QString &text)
    {
        QSignalSpy done(test::stockOf(*w), &StockPage::searchFinished);
        QTest::keyClicks(searchBox(), text);
        QTest::keyClick(searchBox(), Qt::Key_Return);
        QVERIFY(done.wait(15000));
        QCOMPARE(focused(), searchBox());
    }

    // The key on whatever has the focus, as a keyboard sends it.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QVERIFY(focused());
        QTest::keyClick(focused(), Qt::Key(key), modifiers);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.setUp());
        QVERIFY(applyVisualStyle("Sapphire Kamri"));
    }

    void init()
    {
        setBaglanDenePause([](int) {});
        server = std::make_unique<FakeServer>();
        server->answer(QStringLiteral("StokAraGetirDovrek"), {WireValue::table(test::stockTable(40), WireType::Packet)});
        basket = test::basketTable({basketLine(11, 100, 0), basketLine(12, 200, 1, 0)});
        server->answerWith(QStringLiteral("SepetVer2"),
            [this](const WireRequest &) { return std::vector<WireValue>{WireValue::table(basket, WireType::Packet)}; });
        server->answer(QStringLiteral("SepetSecimGuncelle"), {});
        server->answer(QStringLiteral("CariVadeGunGecmismiBul"), {WireValue::string(QString())});
        server->answer(QStringLiteral("TeslimVer"), {WireValue::table(test::idNameTable({"Gel Al", "Adrese"}))});
        server->answer(QStringLiteral("KargoVer"), {WireValue::table(test::idNameTable({"Kargo", "Ambar"}))});
        TAcilisEkran announcement;
        announcement.setBaslik(QStringLiteral("Duyuru"));
        TAcilisEkranlariki announcements;
        announcements.setEkranlar({announcement});
        server->answer(QStringLiteral("AcilisEkranlarVer2"), {WireValue::object(announcements.toWire())});
        w = std::make_unique<TForm1>(test::fakeClientConfig(*server));
        test::signedInOffline(*w, *server);
    }

    void cleanup()
    {
        w.reset();
        server.reset();
        QVERIFY(!home.exitRequested());
        test::endOfWindowTest();
    }

    void searchBoxFromAnywhere_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier);
        QTest::newRow("F3") << int(Qt::Key_F3) << int(Qt::NoModifier);
    }
    void searchBoxFromAnywhere()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        showWindow();
        search(QStringLiteral("FREN"));
        // From the stock list, from the basket list and from the order note.
        press(Qt::Key_Down);
        QCOMPARE(focused(), stockGrid()->view());
        press(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(focused(), searchBox());
        QCOMPARE(searchBox()->selectedText(), QStringLiteral("FREN"));
        press(Qt::Key_2, Qt::AltModifier);
        QCOMPARE(focused(), basketGrid()->view());
        press(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(focused(), searchBox());
        child<QPlainTextEdit>(w.get(), "aciklamagir")->setFocus();
        press(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(focused(), searchBox());
    }

    // Alt+1 … Alt+0 choose the tabs in their order and bring the keyboard to the tab's list.
    void altAndADigitChooseTheTab()
    {
        showWindow();
        press(Qt::Key_2, Qt::AltModifier);
        QCOMPARE(tabs()->currentWidget(), sheet("ssepet"));
        QCOMPARE(focused(), basketGrid()->view());
        QCOMPARE(basketGrid()->focusedRecord(), 0);
        // The stock tab without results: the search box; with results: the list.
        press(Qt::Key_1, Qt::AltModifier);
        QCOMPARE(tabs()->currentWidget(), sheet("sstoklistesi"));
        QCOMPARE(focused(), searchBox());
        search(QStringLiteral("FREN"));
        press(Qt::Key_2, Qt::AltModifier);
        press(Qt::Key_1, Qt::AltModifier);
        QCOMPARE(focused(), stockGrid()->view());
        // A tab whose list is still loading shows the focus on its tab; Alt+0 is the tenth.
        press(Qt::Key_0, Qt::AltModifier);
        QCOMPARE(tabs()->currentWidget(), sheet("tabdosyalar"));
        QCOMPARE(focused(), tabs()->tabBar());
        // A tab the user type does not have is not chosen.
        tabs()->setTabVisible(tabs()->indexOf(sheet("skampanyali")), false);
        press(Qt::Key_6, Qt::AltModifier);
        QCOMPARE(tabs()->currentWidget(), sheet("tabdosyalar"));
        QCOMPARE(keys::tab(0), QKeySequence(Qt::ALT | Qt::Key_1));
        QCOMPARE(keys::tab(9), QKeySequence(Qt::ALT | Qt::Key_0));
    }

    void downOrTabGoesIntoTheResults_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("Tab") << int(Qt::Key_Tab);
    }
    void downOrTabGoesIntoTheResults()
    {
        QFETCH(int, key);
        showWindow();
        // No results yet: Tab goes on as it always does, Down stays.
        press(key);
        QCOMPARE(focused() == searchBox(), key == Qt::Key_Down);
        searchBox()->setFocus();
        search(QStringLiteral("FREN"));
        press(Qt::Key_2, Qt::AltModifier); // from another tab too
        press(Qt::Key_F3);
        press(key);
        QCOMPARE(tabs()->currentWidget(), sheet("sstoklistesi"));
        QCOMPARE(focused(), stockGrid()->view());
        QCOMPARE(stockGrid()->focusedRecord(), stockGrid()->recordsInViewOrder().front());
    }

    // Tab and Shift+Tab leave every list of the window, and Escape comes back to the search box
    // from each: the stock list, the basket and any a later tab brings.
    void everyListIsLeftByTabAndEscape()
    {
        showWindow();
        search(QStringLiteral("FREN"));
        const auto grids = w->findChildren<GridView *>();
        QVERIFY(grids.size() >= 2);
        for (GridView *g : grids) {
            for (int i = 0; i < tabs()->count(); ++i)
                if (tabs()->widget(i)->isAncestorOf(g))
                    tabs()->setCurrentIndex(i);
            QTRY_VERIFY_WITH_TIMEOUT(g->isEnabled() && g->view()->isEnabled(), 15000); // the tab's load has ended
            for (const int key : {int(Qt::Key_Tab), int(Qt::Key_Backtab), int(Qt::Key_Escape)}) {
                g->view()->setFocus(Qt::TabFocusReason);
                QCOMPARE(focused(), g->view());
                press(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                QVERIFY2(!g->isAncestorOf(focused()), qPrintable(g->objectName()));
                if (key == Qt::Key_Escape)
                    QCOMPARE(focused(), searchBox());
            }
        }
    }

    // In the basket: Space ticks, Delete asks to delete, Enter changes the line, whichever cell
    // is current.
    void basketKeys()
    {
        MessageRecorder messages;
        showWindow();
        press(Qt::Key_2, Qt::AltModifier);
        QCOMPARE(basketGrid()->focusedRecord(), 0);
        QCOMPARE(basketGrid()->column(basketGrid()->focusedColumn())->field(), QStringLiteral("SEC"));

        press(Qt::Key_Space);
        QCOMPARE(server->callCount(QStringLiteral("SepetSecimGuncelle")), 1);
        QCOMPARE(server->calls(QStringLiteral("SepetSecimGuncelle")).last().params[1].toInt32(), 1);
        QCOMPARE(child<QLabel>(w.get(), "aratoplaml")->text(), QStringLiteral("200,00"));
        press(Qt::Key_Space);
        QCOMPARE(server->calls(QStringLiteral("SepetSecimGuncelle")).last().params[1].toInt32(), 0);

        messages.answerNext(mrNo);
        press(Qt::Key_Down);
        press(Qt::Key_Delete);
        QCOMPARE(messages.texts(), QStringList{"Satırı silmek istiyor musunuz "});
        QCOMPARE(server->callCount(QStringLiteral("SepetSatirSil")), 0);

        // Enter on the "Seç" cell changes the line; it does not tick it.
        int shownQuantity = 0;
        QString shownState;
        bool onQuantity = false;
        testing::whenModalShown([&](QWidget *modal) {
            auto *d = qobject_cast<Tstokayarinti *>(modal);
            shownQuantity = d->adet->value();
            shownState = d->stockState->text();
            // The dialog's focus, whether or not the test platform made it the active window yet.
            onQuantity = d->focusWidget() == d->adet;
            QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
            if (d->isVisible())
                d->reject();
        });
        press(Qt::Key_Return);
        QVERIFY(onQuantity);
        QCOMPARE(shownQuantity, 1);
        QCOMPARE(shownState, QStringLiteral("Yok"));
        QCOMPARE(server->callCount(QStringLiteral("SepetSecimGuncelle")), 2);
        QCOMPARE(server->callCount(QStringLiteral("SepetGuncelle2")), 0);
        reactivate();
        QCOMPARE(focused(), basketGrid()->view());
    }

    // The note takes no tab character: Tab goes on to "Gönder"; Ctrl+Enter sends from the tab.
    void orderNoteAndSend()
    {
        MessageRecorder messages;
        showWindow();
        press(Qt::Key_2, Qt::AltModifier);
        auto *note = child<QPlainTextEdit>(w.get(), "aciklamagir");
        note->setFocus();
        QTest::keyClicks(note, QStringLiteral("acil"));
        press(Qt::Key_Tab);
        QCOMPARE(note->toPlainText(), QStringLiteral("acil"));
        QCOMPARE(focused(), child<QPushButton>(w.get(), "Button1"));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), note);

        // Nothing ticked but line 12: the checks run as "Gönder" runs them, from the note and the list.
        basket = test::basketTable({basketLine(11, 100, 0)});
        child<BasketPage>(w.get(), "basketPage")->SepetKapatAc();
        press(Qt::Key_Return, Qt::ControlModifier);
        basketGrid()->view()->setFocus();
        press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(messages.texts(), (QStringList{"Gönderilecek Parça Yok ", "Gönderilecek Parça Yok "}));
        QCOMPARE(note->toPlainText(), QStringLiteral("acil"));
    }

    void shortcutsAreListedInTheGeneralMenu()
    {
        showWindow();
        auto *button = child<QToolButton>(w.get(), "Button3");
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup); // a click anywhere on it opens the menu
        QAction *item = child<QAction>(w.get(), "shortcutsItem");
        QCOMPARE(item->text(), QStringLiteral("Kısayollar"));
        QVERIFY(child<QMenu>(w.get(), "Genelmenu")->actions().contains(item));

        int rows = 0;
        QString title;
        testing::whenModalShown([&](QWidget *modal) {
            auto *d = qobject_cast<ShortcutsDialog *>(modal);
            title = d->windowTitle();
            rows = d->table()->rowCount();
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : modal, Qt::Key_Escape);
            if (d->isVisible())
                d->reject();
        });
        press(Qt::Key_F1);
        QCOMPARE(title, QStringLiteral("Kısayollar"));
        QCOMPARE(rows, int(shortcutList().size()));
        reactivate();
        QCOMPARE(focused(), searchBox());
    }

    // Every kind of control the windows use looks different with the focus than without it,
    // under the program's style sheet.
    void focusIsVisible_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"QPushButton", "QToolButton", "QLineEdit", "QSpinBox", "QComboBox", "QPlainTextEdit",
                 "QCheckBox", "QRadioButton", "GridView", "CountedTabBar"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void focusIsVisible()
    {
        QFETCH(QString, kind);
        QWidget window;
        auto *before = new QPushButton(QStringLiteral("Önce"), &window);
        before->move(0, 0);
        Dataset ds;
        ds.load(*test::stockTable(3));
        QWidget *control = nullptr;
        QWidget *focusTarget = nullptr;
        GridView *grid = nullptr;
        if (kind == QLatin1String("QPushButton"))
            control = new QPushButton(QStringLiteral("Gönder"), &window);
        else if (kind == QLatin1String("QToolButton"))
            control = new QToolButton(&window);
        else if (kind == QLatin1String("QLineEdit"))
            control = new QLineEdit(QStringLiteral("FREN"), &window);
        else if (kind == QLatin1String("QSpinBox"))
            control = new QSpinBox(&window);
        else if (kind == QLatin1String("QComboBox"))
            control = new QComboBox(&window);
        else if (kind == QLatin1String("QPlainTextEdit"))
            control = new QPlainTextEdit(&window);
        else if (kind == QLatin1String("QCheckBox"))
            control = new QCheckBox(QStringLiteral("Beni hatırla"), &window);
        else if (kind == QLatin1String("QRadioButton"))
            control = new QRadioButton(QStringLiteral("Kargo"), &window);
        else if (kind == QLatin1String("CountedTabBar")) {
            auto *bar = new CountedTabBar(&window);
            bar->addTab(QStringLiteral("3=Sepet"));
            bar->addTab(QStringLiteral("Stok Listesi"));
            control = bar;
        } else {
            grid = new GridView(GridOptions{.gridName = QStringLiteral("g"), .viewName = QStringLiteral("v")},
                {{.field = QStringLiteral("ADI"), .caption = QStringLiteral("Açıklama"), .width = 200}}, &window);
            grid->setDataset(&ds);
            control = grid;
            focusTarget = grid->view();
        }
        if (!focusTarget)
            focusTarget = control;
        control->setGeometry(10, 40, 260, kind == QLatin1String("GridView") ? 160 : 50);
        window.resize(300, 220);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        const QImage without = control->grab().toImage();
        focusTarget->setFocus(Qt::TabFocusReason);
        QVERIFY(focusTarget->hasFocus());
        const QImage with = control->grab().toImage();
        // The tab's ring is inside the tab; every other control's at its edge.
        QVERIFY2(kind == QLatin1String("CountedTabBar") ? with != without : edgesDiffer(with, without), qPrintable(kind));
        delete grid;
    }

    // The compact rows of the grids' menus show at least twice the rows on a 1366 × 768 screen.
    void compactRowsShowTwiceTheRows_data()
    {
        QTest::addColumn<QString>("gridName");
        QTest::newRow("stock") << QStringLiteral("cxGrid1");
        QTest::newRow("basket") << QStringLiteral("cxGrid2");
    }
    void compactRowsShowTwiceTheRows()
    {
        QFETCH(QString, gridName);
        std::vector<BasketLine> lines;
        for (int i = 0; i < 60; ++i)
            lines.push_back(basketLine(100 + i, 1000 + i, i % 2));
        basket = test::basketTable(lines);
        w->resize(1366, 768 - 60); // maximised under a panel and a title bar
        showWindow();
        search(QStringLiteral("FREN"));
        GridView *g = child<GridView>(w.get(), gridName.toLatin1().constData());
        if (gridName == QLatin1String("cxGrid2"))
            press(Qt::Key_2, Qt::AltModifier);
        const auto rowsSeen = [g] {
            QCoreApplication::processEvents();
            auto *table = qobject_cast<QTableView *>(g->view());
            const int height = table->viewport()->height();
            return height / table->rowHeight(0);
        };
        const int normal = rowsSeen();
        QVERIFY(normal >= 3);
        QVERIFY(g->compactRowsAction());
        g->compactRowsAction()->trigger();
        const int compact = rowsSeen();
        QVERIFY2(compact >= 2 * normal, qPrintable(QStringLiteral("%1 rows, compact %2").arg(normal).arg(compact)));
        g->compactRowsAction()->trigger();
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
