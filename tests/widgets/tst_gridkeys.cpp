/*
 * Tests the keyboard behaviour shared by every GridView list. Each test builds a ListWindow: a
 * search box, a grid over a four-row dataset, and a button. It focuses the list, sends key clicks
 * with QTest, then checks the focused record, the focus widget, a signal spy or the popup menu.
 * initTestCase sets up the test home once, and cleanup ends each window test. The compact-rows
 * test keeps its setting in a temporary ini file so a second GridView can read what the first one
 * stored.
 */
#include "testhome.h"
#include "windowtest.h"

#include "data/dataset.h"
#include "widgets/grid/gridproxymodel.h"
#include "widgets/grid/gridview.h"
#include "widgets/grid/gridvisibilitystore.h"
#include "widgets/keyboardhome.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace dovrek;

namespace {

// View name passed in every GridOptions, and the key the visibility store uses for the
// compact-rows setting.
const QString kView = QStringLiteral("cxGrid8DBTableView1");

// Four parts, codes in order.
TableData fourParts()
{
    // Each column is filled value by value, so rowCount must be set by hand to match the four
    // codes appended to each column.
    TableData t;
    t.columns.emplace_back(FieldDef{QStringLiteral("KOD"), FieldType::String});
    t.columns.emplace_back(FieldDef{QStringLiteral("ADI"), FieldType::String});
    for (const char *kod : {"A100", "B200", "C300", "D400"}) {
        t.columns[0].appendString(QString::fromLatin1(kod));
        t.columns[1].appendString(QStringLiteral("PARÇA ") + QString::fromLatin1(kod));
    }
    t.rowCount = 4;
    return t;
}

GridOptions options(int compact = 0)
{
    GridOptions o{.gridName = QStringLiteral("cxGrid8"), .viewName = kView};
    // The normal row height of 40 is what the compact-rows test expects when compact rows are off.
    o.style.rowHeight = 40;
    // With the default of 0 the grid offers no compact-rows action, as the last check of
    // compactRowsAreOfferedAndRemembered shows.
    o.compactRowHeight = compact;
    return o;
}

std::vector<GridColumn> columns()
{
    return {{.field = "KOD", .caption = "Kod"}, {.field = "ADI", .caption = "Açıklama", .weight = 2}};
}

// A window as the main window lays one out: a search box (the keyboard's home), a list, a button.
struct ListWindow {
    QWidget window;
    QLineEdit *home = new QLineEdit(&window);
    // Members are destroyed in reverse order, so ds goes before window; the grid parented to
    // window therefore needs the explicit delete in the destructor.
    Dataset ds;
    GridView *grid = new GridView(options(), columns(), &window);
    QPushButton *after = new QPushButton(QStringLiteral("Sonraki"), &window);
    QMenu *menu = new QMenu(&window);

    ListWindow()
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(home);
        column->addWidget(grid, 1);
        column->addWidget(after);
        ds.load(fourParts());
        grid->setDataset(&ds);
        grid->setPopupMenu(menu);
        menu->addAction(QStringLiteral("Aç"));
        // Escape tests later expect this text to be selected once focus returns here.
        home->setText(QStringLiteral("FREN"));
        // Registers the search box as the widget Escape sends focus back to.
        setKeyboardHome(&window, home);
        window.resize(600, 400);
        window.show();
        // Tests wait with qWaitForWindowActive before sending keys, because key clicks need an
        // active window.
        window.activateWindow();
    }
    ~ListWindow() { delete grid; } // before the dataset it reads

    QAbstractItemView *view() const { return grid->view(); }
    // The list as the keyboard reaches it: focused, on its first row.
    void enter()
    {
        // TabFocusReason mimics arriving by keyboard, which is what puts the current row on the
        // first record.
        view()->setFocus(Qt::TabFocusReason);
        QVERIFY(view()->hasFocus());
    }
};

} // namespace

// The keys every list of the program has, whatever feature declares it.
class TestGridKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(home.setUp()); }
    void cleanup() { test::endOfWindowTest(); }

    void focusComesOnARow()
    {
        ListWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // Before the list has focus, no record is focused.
        QCOMPARE(w.grid->focusedRecord(), -1);
        w.enter();
        QCOMPARE(w.grid->focusedRecord(), 0);
        QVERIFY(w.view()->selectionModel()->isRowSelected(0, {}));
        QTest::keyClick(w.view(), Qt::Key_Down);
        QCOMPARE(w.grid->focusedRecord(), 1);
        // Home and End: the first and the last row, in the order shown.
        w.grid->proxy()->sort(0, Qt::DescendingOrder);
        QTest::keyClick(w.view(), Qt::Key_End);
        QCOMPARE(w.grid->focusedRecord(), 0);
        QTest::keyClick(w.view(), Qt::Key_Home);
        QCOMPARE(w.grid->focusedRecord(), 3);
    }

    void enterOpensTheRowAsADoubleClickDoes_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void enterOpensTheRowAsADoubleClickDoes()
    {
        QFETCH(int, key);
        ListWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QSignalSpy opened(w.grid, &GridView::recordDoubleClicked);
        w.enter();
        QTest::keyClick(w.view(), Qt::Key_Down);
        // A real keypad Enter carries KeypadModifier, so the test sends it that way.
        QTest::keyClick(w.view(), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(opened.count(), 1);
        // The signal carries the record (1, after one Down) and then the focused column.
        QCOMPARE(opened.at(0).at(0).toInt(), 1);
        QCOMPARE(opened.at(0).at(1).toInt(), w.grid->focusedColumn());
        QCOMPARE(w.grid->focusedRecord(), 1); // not moved on to the next row
    }

    void tabLeavesTheList_data()
    {
        QTest::addColumn<bool>("back");
        QTest::newRow("Tab") << false;
        QTest::newRow("Shift+Tab") << true;
    }
    void tabLeavesTheList()
    {
        QFETCH(bool, back);
        ListWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.enter();
        QTest::keyClick(w.view(), Qt::Key_Down);
        if (back)
            QTest::keyClick(w.view(), Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(w.view(), Qt::Key_Tab);
        // In the layout the search box comes before the list and the button after it, so Shift+Tab
        // goes back to the box and Tab goes on to the button.
        QWidget *expected = back ? static_cast<QWidget *>(w.home) : w.after;
        QCOMPARE(QApplication::focusWidget(), expected);
        QCOMPARE(w.grid->focusedRecord(), 1); // the list kept its row
    }

    void escapeGoesBackToTheSearchBox()
    {
        ListWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.enter();
        // A typed search takes the first Escape; the next goes home, the box's text ready to replace.
        QTest::keyClick(w.view(), Qt::Key_C);
        QCOMPARE(w.grid->focusedRecord(), 2);
        QTest::keyClick(w.view(), Qt::Key_Escape);
        QVERIFY(w.grid->incrementalSearchText().isEmpty());
        QVERIFY(w.view()->hasFocus());
        QTest::keyClick(w.view(), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), w.home);
        QCOMPARE(w.home->selectedText(), QStringLiteral("FREN"));
    }

    void escapeInADialogsListClosesTheDialog()
    {
        QDialog dialog;
        Dataset ds;
        ds.load(fourParts());
        auto *grid = new GridView(options(), columns(), &dialog);
        grid->setDataset(&ds);
        (new QVBoxLayout(&dialog))->addWidget(grid);
        // The callback runs once exec has shown the dialog; Escape in its list must reject the
        // dialog so exec returns.
        testing::whenModalShown([grid](QWidget *) {
            grid->view()->setFocus();
            QTest::keyClick(grid->view(), Qt::Key_Escape);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        // ds is declared after dialog and is destroyed before it, so the grid is deleted here
        // while its dataset still exists.
        delete grid;
    }

    void menuKeysOpenTheRowsMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("context-menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void menuKeysOpenTheRowsMenu()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ListWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.enter();
        QTest::keyClick(w.view(), Qt::Key_Down);
        QTest::keyClick(w.view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // QTRY_VERIFY polls, so a menu that appears only after events are processed still passes.
        QTRY_VERIFY(w.menu->isVisible());
        // Beside the focused row, inside the list.
        const QRect row = w.view()->visualRect(w.view()->currentIndex());
        // The menu position is global; mapping it into viewport coordinates lets it be compared
        // with visualRect, which is viewport-relative.
        const QPoint at = w.view()->viewport()->mapFromGlobal(w.menu->pos());
        QVERIFY2(at.y() >= row.top() && at.y() <= row.bottom(), qPrintable(QString::number(at.y())));
        w.menu->close();
        QCOMPARE(w.grid->focusedRecord(), 1);
    }

    void aListsOwnKeysComeFirst()
    {
        ListWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QSignalSpy opened(w.grid, &GridView::recordDoubleClicked);
        int changed = -1;
        // The bound handler takes Return before the grid's own open-row handling, so no
        // double-click signal fires.
        w.grid->bindKey(QKeySequence(Qt::Key_Return), [&] { changed = w.grid->focusedRecord(); });
        w.enter();
        QTest::keyClick(w.view(), Qt::Key_End);
        QTest::keyClick(w.view(), Qt::Key_Return);
        // With no sort, End reaches the last record, 3.
        QCOMPARE(changed, 3);
        QCOMPARE(opened.count(), 0);
        // Grouping rebuilds the view; the key stays bound.
        w.grid->setGroupColumn(0);
        // Focus is set again after the rebuild, and changed is reset so that any recorded row (0
        // or more) proves the binding survived.
        w.enter();
        changed = -1;
        QTest::keyClick(w.view(), Qt::Key_Return);
        QVERIFY(changed >= 0);
    }

    // Compact rows: in the rows' menu and the column chooser, remembered for the next run.
    void compactRowsAreOfferedAndRemembered()
    {
        // The directory and its ini file are removed when the test ends.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("grid.ini"));
        Dataset ds;
        ds.load(fourParts());
        {
            QMenu menu;
            GridView grid(options(22), columns());
            grid.setDataset(&ds);
            grid.setVisibilityStore(std::make_shared<GridVisibilityStore>(file));
            grid.setPopupMenu(&menu);
            QAction *compact = grid.compactRowsAction();
            QVERIFY(compact);
            QVERIFY(menu.actions().contains(compact));
            std::unique_ptr<QMenu> chooser(grid.createColumnChooser());
            QVERIFY(chooser->actions().contains(compact));
            QCOMPARE(grid.rowHeight(), 40);
            compact->trigger();
            QCOMPARE(grid.rowHeight(), 22);
            // A layout that changes the height keeps the rows compact.
            grid.setRowHeight(100);
            grid.setCompactRowHeight(68);
            QCOMPARE(grid.rowHeight(), 68);
        }
        // A fresh grid on the same file starts compact, reading 22 from options(22).
        GridView again(options(22), columns());
        again.setDataset(&ds);
        again.setVisibilityStore(std::make_shared<GridVisibilityStore>(file));
        QVERIFY(again.compactRows());
        QVERIFY(again.compactRowsAction()->isChecked());
        QCOMPARE(again.rowHeight(), 22);
        again.compactRowsAction()->trigger();
        QCOMPARE(again.rowHeight(), 40);
        // Turning compact rows off is stored as an explicit false for kView.
        QCOMPARE(GridVisibilityStore(file).compactRows(kView), std::optional<bool>(false));

        GridView plain(options(), columns());
        QVERIFY(!plain.compactRowsAction());
    }

private:
    test::TestHome home;
};

QTEST_MAIN(TestGridKeys)
#include "tst_gridkeys.moc"
