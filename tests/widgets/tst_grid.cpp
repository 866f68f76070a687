/*
 * Exercises the grid widget end to end against a six-record parts dataset whose blank MARKA, null
 * MIKTAR and Turkish letters give filters, sums and sort order their edge cases. Before each test,
 * init reloads that fixture into m_ds, applies ParaDuzenle and builds a GridView through makeGrid.
 * Cleanup then tears down the model testers, the grid and the dataset in that order, and tests
 * that need other columns or options replace m_grid themselves. QAbstractItemModelTester instances
 * watch the source model, the proxy and, when grouping, the group model, so a badly signalled
 * change fails the running test. Checks go through the grid's public calls, synthetic mouse and
 * key events, grabbed pixels and xlsx files read back with readSheet, with expected texts in the
 * Turkish formatting set as default locale in initTestCase.
 */
#include "windowtest.h"
#include "xlsxsheet.h"
#include "data/dataset.h"
#include "data/money.h"
#include "widgets/grid/griddelegate.h"
#include "widgets/grid/gridfilterpopup.h"
#include "widgets/grid/gridfooter.h"
#include "widgets/grid/gridgroupmodel.h"
#include "widgets/grid/gridheader.h"
#include "widgets/grid/gridicons.h"
#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridproxymodel.h"
#include "widgets/grid/gridtext.h"
#include "widgets/grid/gridview.h"
#include "widgets/grid/gridwidths.h"
#include "widgets/grid/gridvisibilitystore.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QXmlStreamReader>

#include <memory>
#include <numeric>

using namespace dovrek;
using dovrek::test::readSheet;

namespace {

// Object name given to the view; column objects, the chooser menu, the filter popup and the stored
// visibility section are looked up below under this name or with a suffix appended to it.
const QString kView = QStringLiteral("cxGrid9DBTableView1");

// Six parts; MARKA has a blank, MIKTAR a null, KOD and ADI Turkish letters.
TableData parts()
{
    TableData t;
    t.columns.emplace_back(FieldDef{QStringLiteral("KOD"), FieldType::String});
    t.columns.emplace_back(FieldDef{QStringLiteral("ADI"), FieldType::String});
    t.columns.emplace_back(FieldDef{QStringLiteral("MARKA"), FieldType::String});
    t.columns.emplace_back(FieldDef{QStringLiteral("DURUM"), FieldType::Int32});
    t.columns.emplace_back(FieldDef{QStringLiteral("MIKTAR"), FieldType::Double});
    t.columns.emplace_back(FieldDef{QStringLiteral("FIYAT"), FieldType::Double});
    t.columns.emplace_back(FieldDef{QStringLiteral("TARIH"), FieldType::Date});
    // One record in plain C types; the loop below turns an empty marka into a null MARKA and a
    // negative miktar into a null MIKTAR instead of storing them, which is how D500 and Ç400 get
    // their nulls.
    struct Row {
        const char *kod, *adi, *marka;
        int durum;
        double miktar, fiyat;
        QDate tarih;
    };
    // Record numbers 0 to 5 are A100, B200, C300, Ç400, D500 and İ600, which later tests rely on;
    // FIYAT sums to 1234.5 + 10.25 + 99.99 + 0.01 + 1000000 + 45.1 = 1001389.85.
    const Row rows[] = {
        {"A100", "BALATA ÖN", "BOSCH", 1, 2, 1234.5, QDate(2026, 1, 5)},
        {"B200", "ÇAMURLUK", "VALEO", 0, 1, 10.25, QDate(2026, 2, 1)},
        {"C300", "DİSK", "BOSCH", 3, 5, 99.99, QDate(2025, 12, 31)},
        {"Ç400", "CIVATA", "MANN", 1, -1, 0.01, QDate(2026, 3, 9)},
        {"D500", "FİLTRE", "", 2, 3, 1000000, QDate(2026, 1, 1)},
        {"İ600", "IŞIK", "MANN", 5, 0.5, 45.1, QDate(2026, 1, 2)},
    };
    for (const Row &r : rows) {
        t.columns[0].appendString(QString::fromUtf8(r.kod));
        t.columns[1].appendString(QString::fromUtf8(r.adi));
        // Tests the first character, so only an empty marka string takes the null branch.
        if (*r.marka)
            t.columns[2].appendString(QString::fromUtf8(r.marka));
        else
            t.columns[2].appendNull();
        t.columns[3].appendInt(r.durum);
        // Only Ç400 has -1, so MIKTAR's non-null values are 2, 1, 5, 3 and 0.5, summing to 11.5.
        if (r.miktar < 0)
            t.columns[4].appendNull();
        else
            t.columns[4].appendDouble(r.miktar);
        t.columns[5].appendDouble(r.fiyat);
        // Date fields are filled with Julian day numbers through appendInt.
        t.columns[6].appendInt(r.tarih.toJulianDay());
    }
    // Set by hand: it has to equal the count of values appended to each column, here six.
    t.rowCount = 6;
    return t;
}

// Column definitions used by most tests; model column order follows push order, KOD 0 through
// TARIH 6. MARKA and TARIH start hidden, DURUM and TARIH are not customizable, FIYAT has weight 0,
// and TARIH gives no weight, which the table in weightedWidths_data lists as 1.
std::vector<GridColumn> partColumns()
{
    std::vector<GridColumn> c;
    c.push_back({.field = "KOD", .caption = "Kod", .weight = 1, .footer = FooterSummary::Count});
    c.push_back({.field = "ADI", .caption = "Açıklama", .weight = 2, .kind = CellKind::WrappedText});
    // Hidden at start, so the chooser offers it unchecked and filter tests show it first.
    c.push_back({.field = "MARKA", .caption = "Marka", .visible = false, .weight = 1});
    c.push_back({.field = "DURUM", .caption = "Durum", .customizable = false, .weight = 1,
                 .kind = CellKind::StatusIcon, .images = GridIcons::statusList(), .incrementalSearch = false});
    c.push_back({.field = "MIKTAR", .caption = "Miktar", .weight = 1, .footer = FooterSummary::Sum});
    c.push_back({.field = "FIYAT", .caption = "Fiyat", .weight = 0,
                 .alignment = Qt::AlignRight | Qt::AlignVCenter, .footer = FooterSummary::Sum});
    c.push_back({.field = "TARIH", .caption = "Tarih", .visible = false, .customizable = false});
    return c;
}

// Formatted texts of one field in view order: recordsInViewOrder yields dataset records after the
// proxy's sort and filter, and displayText reads them from the source model by record, so the
// result shows order and formatting together.
QStringList column(const GridView &g, const QString &field)
{
    QStringList out;
    const int c = g.columnIndex(field);
    for (int r : g.recordsInViewOrder())
        out << g.model()->displayText(r, c);
    return out;
}

// Typing as a keyboard does it, Turkish letters included (QTest's key clicks are ASCII only).
void type(QWidget *w, const QString &text)
{
    // Each character goes out as a press and a release carrying it as event text. ASCII characters
    // also get the code of their upper-case form, which for letters and digits is Qt's key code,
    // e.g. 'c' gives Qt::Key_C; others such as 'ç' get Qt::Key_unknown, so the grid has to read
    // the text, not the key.
    for (QChar ch : text) {
        const int key = ch.unicode() < 0x80 ? int(QChar(ch).toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// Returns column 0, KOD, of the focused record, or an empty string when focusedRecord is negative.
QString focusedKod(const GridView &g)
{
    const int r = g.focusedRecord();
    return r < 0 ? QString() : g.model()->displayText(r, 0);
}

// Event filter counting Paint events reaching the watched object; returning false lets the paint
// proceed, so counting does not change what is drawn.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace

// Test object run by QTEST_MAIN; its private slots are the test functions, with init and cleanup
// around each and initTestCase once before all.
class TestGrid : public QObject {
    Q_OBJECT

    Dataset m_ds;
    // Replacing this pointer destroys the previous grid first, so a test may rebuild the grid with
    // other options or columns.
    std::unique_ptr<GridView> m_grid;
    // One tester per watched model; cleanup clears them before resetting the grid whose models
    // they watch.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;

    GridView &grid() { return *m_grid; }

    // The names and footer flag of the passed options are overwritten, so a grid built here
    // carries the same object names and a footer whatever the caller sets.
    void makeGrid(GridOptions options = {})
    {
        options.gridName = QStringLiteral("cxGrid9");
        options.viewName = kView;
        options.footer = true;
        m_grid = std::make_unique<GridView>(options, partColumns());
        m_grid->setDataset(&m_ds);
        m_grid->resize(800, 400);
        // A grid built without makeGrid gets no testers unless watch is called, as
        // sortMatchesTurkishOrder does for its proxy.
        watch(m_grid->model());
        watch(m_grid->proxy());
    }

    void watch(QAbstractItemModel *m)
    {
        // QtTest reporting turns a broken model contract into a failure of the current test
        // function instead of aborting the run.
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(m, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }

private slots:
    void initTestCase()
    {
        // Turkish is the default locale for the whole run; the expected dot thousands, comma
        // decimals and the case rules for İ and ı rely on it.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // Test mode keeps standard-path writes out of the user's real locations.
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        // Each test starts from the same six records even if the previous test emptied or replaced
        // them.
        m_ds.load(parts());
        ParaDuzenle(m_ds);
        makeGrid();
    }

    void cleanup()
    {
        // Teardown order: model testers, then the grid that reads the dataset, then the dataset
        // itself.
        m_testers.clear();
        m_grid.reset();
        m_ds.close();
        test::endOfWindowTest();
    }

    // A column is found by field or by full object name, view name plus field; an unknown name
    // yields null.
    void objectsAreNamedForFeatureCode()
    {
        QCOMPARE(grid().objectName(), QStringLiteral("cxGrid9"));
        QCOMPARE(grid().view()->objectName(), kView);
        auto *adi = grid().findChild<GridViewColumn *>(kView + "ADI");
        QVERIFY(adi);
        QCOMPARE(adi->caption(), QStringLiteral("Açıklama"));
        QCOMPARE(grid().column(QStringLiteral("ADI")), adi);
        QCOMPARE(grid().column(kView + "ADI"), adi);
        QVERIFY(!grid().column(QStringLiteral("YOK")));
    }

    void weightedWidths_data()
    {
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<QList<int>>("visible"); // model columns shown
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QList<int>>("widths"); // every column afterwards

        // Weights: KOD 1, ADI 2, MARKA 1, DURUM 1, MIKTAR 1, FIYAT 0, TARIH 1; design width 84.
        QTest::newRow("weights share the width less 30") << 630 << QList<int>{0, 1, 3, 4} << true
                                                         << QList<int>{120, 240, 84, 120, 120, 84, 84};
        // Worked rows: in the first, 630 less 30 leaves 600 over visible weights 1 + 2 + 1 + 1 =
        // 5, a unit of 120, so KOD 120, ADI 240, DURUM and MIKTAR 120, hidden columns keeping 84.
        // Here 330 less 30 is 300 over 1 + 2 + 0 = 3, a unit of 100, and FIYAT's weight 0 yields
        // width 0.
        QTest::newRow("weight 0 shown gets width 0") << 330 << QList<int>{0, 1, 5} << true
                                                     << QList<int>{100, 200, 84, 84, 84, 0, 84};
        // Visible weights total 0, so no unit can be formed: applyWeightedWidths returns false and
        // no width moves from 84.
        QTest::newRow("only weight 0 shown: nothing changes") << 330 << QList<int>{5} << false
                                                              << QList<int>{84, 84, 84, 84, 84, 84, 84};
        QTest::newRow("no visible column: nothing changes") << 330 << QList<int>{} << false
                                                            << QList<int>{84, 84, 84, 84, 84, 84, 84};
    }

    // Visibility is set first and the grid resized, then widths are applied explicitly and read
    // back for all seven columns, hidden ones included.
    void weightedWidths()
    {
        QFETCH(int, gridWidth);
        QFETCH(QList<int>, visible);
        QFETCH(bool, applied);
        QFETCH(QList<int>, widths);
        for (int c = 0; c < grid().columnCount(); ++c)
            grid().setColumnVisible(c, visible.contains(c));
        grid().resize(gridWidth, 300);
        QCOMPARE(grid().applyWeightedWidths(), applied);
        QList<int> seen;
        for (int c = 0; c < grid().columnCount(); ++c)
            seen << grid().columnWidth(c);
        QCOMPARE(seen, widths);
        // A column of width 0 is still a shown column, so the chooser keeps treating it as one.
        for (int c : visible)
            QVERIFY(grid().isColumnVisible(c) && !grid().header()->isSectionHidden(c));
    }

    // The rule itself, without fonts: floors 0 give the plain rule.
    void weightedWidthsWithFloors_data()
    {
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<QList<int>>("weights");
        QTest::addColumn<QList<bool>>("visible");
        QTest::addColumn<QList<int>>("floors");
        QTest::addColumn<QList<int>>("widths"); // -1: left as it is
        // 130 less 30 leaves 100 over visible weights 1 + 2 + 1 = 4, a unit of 25; the hidden
        // third column gets no value.
        QTest::newRow("unit truncated to whole pixels") << 130 << QList<int>{1, 2, 1, 1} << QList<bool>{true, true, false, true}
                                                         << QList<int>{0, 0, 0, 0} << QList<int>{25, 50, -1, 25};
        // 20 is below the 30 reserved, and the rule gives 0 rather than negative widths.
        QTest::newRow("grid narrower than the reserve") << 20 << QList<int>{1, 2} << QList<bool>{true, true} << QList<int>{0, 0}
                                                        << QList<int>{0, 0};
        // 330 less 30 is 300 over total weight 3, giving 100 and 200, both at or above floors 50
        // and 150, so the floors change nothing.
        QTest::newRow("floors the rule already gives") << 330 << QList<int>{1, 2} << QList<bool>{true, true}
                                                       << QList<int>{50, 150} << QList<int>{100, 200};
        // 100/200/100 by weight; the first needs 160: the others give up those 60 from the 290 they
        // have above their floors, each keeping 230/290 of its part.
        QTest::newRow("one floor taken from the others") << 430 << QList<int>{1, 2, 1} << QList<bool>{true, true, true}
                                                         << QList<int>{160, 10, 0} << QList<int>{160, 160, 79};
        // 130 less 30 leaves 100, less than floors 90 + 70 = 160, so each column takes its floor
        // and the widths exceed the grid.
        QTest::newRow("floors wider than the grid: every column at its floor")
            << 130 << QList<int>{1, 1} << QList<bool>{true, true} << QList<int>{90, 70} << QList<int>{90, 70};
        // The shown column alone gets 230 less 30 = 200, below its floor 250, so it takes 250; the
        // hidden column's floor plays no part and its entry stays empty.
        QTest::newRow("a hidden column keeps its width and gives nothing")
            << 230 << QList<int>{1, 1} << QList<bool>{true, false} << QList<int>{250, 0} << QList<int>{250, -1};
    }
    // Calls the free function directly, so no font or widget plays a part; an entry without a
    // value means the width is left alone and is read as -1.
    void weightedWidthsWithFloors()
    {
        QFETCH(int, gridWidth);
        QFETCH(QList<int>, weights);
        QFETCH(QList<bool>, visible);
        QFETCH(QList<int>, floors);
        QFETCH(QList<int>, widths);
        const auto result = dovrek::weightedWidths(gridWidth, std::vector<int>(weights.begin(), weights.end()),
            std::vector<bool>(visible.begin(), visible.end()), std::vector<int>(floors.begin(), floors.end()));
        QVERIFY(result);
        QList<int> seen;
        for (const auto &w : *result)
            seen << w.value_or(-1);
        QCOMPARE(seen, widths);
    }

    // However narrow the grid, no word of a value or of a caption is cut: amounts, dates and codes
    // do not wrap, and a header shows its words whole (sorted too).
    void narrowGridCutsNoValue_data()
    {
        // An empty list keeps the fixture from init; a filled one rebuilds the dataset with these
        // texts as ADI.
        QTest::addColumn<QStringList>("descriptions");
        QTest::newRow("fixture") << QStringList();
        // Many words of the longest length by characters, the widest in pixels last.
        QStringList same;
        // Thirteen descriptions: the first six replace the fixture's ADI values and the other
        // seven become new records.
        for (int i = 0; i < 12; ++i)
            same << QStringLiteral("iiiiiiiiii lllllllll");
        same << QStringLiteral("WWWWWWWWWW");
        QTest::newRow("same length, widest last") << same;
    }
    void narrowGridCutsNoValue()
    {
        QFETCH(QStringList, descriptions);
        if (!descriptions.isEmpty()) {
            TableData t = parts();
            // ADI is replaced by an empty column of the same definition and refilled;
            // descriptions.value gives an empty string for a fixture row beyond the list.
            t.columns[1] = Column(FieldDef{QStringLiteral("ADI"), FieldType::String});
            for (int r = 0; r < t.rowCount; ++r)
                t.columns[1].appendString(descriptions.value(r));
            // Extra descriptions get new records coded X plus their index, with filler in the
            // other columns so each column keeps rowCount values.
            for (int r = t.rowCount; r < descriptions.size(); ++r) {
                t.columns[0].appendString(QStringLiteral("X%1").arg(r));
                t.columns[1].appendString(descriptions[r]);
                t.columns[2].appendNull();
                t.columns[3].appendInt(1);
                t.columns[4].appendDouble(1);
                t.columns[5].appendDouble(1);
                t.columns[6].appendInt(QDate(2026, 1, 1).toJulianDay());
            }
            t.rowCount = int(descriptions.size());
            // The grid is destroyed before the dataset it reads is closed and reloaded, then
            // rebuilt through makeGrid.
            m_grid.reset();
            m_ds.close();
            m_ds.load(std::move(t));
            makeGrid();
        }
        for (int c = 0; c < grid().columnCount(); ++c)
            grid().setColumnVisible(c, c != 5); // FIYAT has weight 0
        // 200 less 30 leaves 170 over visible weights 1 + 2 + 1 + 1 + 1 + 1 = 7, a unit of 24
        // pixels.
        grid().resize(200, 300);
        QVERIFY(grid().applyWeightedWidths());
        // Cell and header metrics come from the grid's own style, so the check follows whatever
        // fonts it uses.
        const QFontMetrics fm(grid().gridStyle().cellFont);
        QFont headerFont = grid().gridStyle().cellFont;
        headerFont.setBold(grid().gridStyle().headerBold);
        const QFontMetrics hm(headerFont);
        // For each shown column the widest single word among its cells and its caption is the
        // least width that cuts no word.
        for (int c : grid().visibleColumns()) {
            int widest = 0;
            for (int r = 0; r < grid().rowCount(); ++r)
                for (const QString &word : grid().view()->model()->index(r, c).data().toString().split(QLatin1Char(' ')))
                    widest = qMax(widest, fm.horizontalAdvance(word));
            // Caption words are measured in the header font, bold or not as the style says, and
            // count 8 pixels more than their text.
            for (const QString &word : grid().column(c)->caption().split(QLatin1Char(' ')))
                widest = qMax(widest, hm.horizontalAdvance(word) + 8);
            // The failure message gives column, width, required width and row count.
            QVERIFY2(grid().columnWidth(c) >= widest, qPrintable(QStringLiteral("%1: %2 < %3 rows %4").arg(c).arg(grid().columnWidth(c)).arg(widest).arg(grid().rowCount())));
        }
    }

    // The chooser is a menu of checkable actions, one per customizable column in column order;
    // here the test owns and deletes it.
    void chooserOffersCustomizableColumnsOnly()
    {
        std::unique_ptr<QMenu> menu(grid().createColumnChooser());
        QStringList offered;
        // Each action's text becomes its caption plus "+" when checked or "-" when not.
        for (QAction *a : menu->actions())
            offered << a->text() + (a->isChecked() ? "+" : "-");
        // DURUM and TARIH are not customizable: never offered, whether shown or hidden.
        QCOMPARE(offered, (QStringList{"Kod+", "Açıklama+", "Marka-", "Miktar+", "Fiyat+"}));

        // Actions are named like their columns; triggering MARKA's unchecked action shows the
        // column.
        QAction *marka = menu->findChild<QAction *>(kView + "MARKA");
        QVERIFY(marka);
        marka->trigger();
        QVERIFY(grid().isColumnVisible(2));
        // setColumnVisibleByUser returns false for a column that is not customizable and leaves it
        // as it was.
        QVERIFY(!grid().setColumnVisibleByUser(3, false)); // DURUM: not the user's to hide
        QVERIFY(grid().isColumnVisible(3));
    }

    void headerRightClickOpensTheChooser()
    {
        grid().show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid()));
        QWidget *viewport = grid().header()->viewport();
        // Sent straight to the header's viewport at a point over the first section, as a right
        // mouse click would produce it.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10), viewport->mapToGlobal(QPoint(20, 10)));
        QApplication::sendEvent(viewport, &event);
        // The chooser opened by a right click is a child of the grid, not owned by the test.
        auto *menu = grid().findChild<QMenu *>(kView + "ColumnChooser");
        QVERIFY(menu);
        // Waited for, since the menu may become visible only after events are processed.
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 5);
        menu->close();
    }

    void chooserNeverHidesTheLastVisibleColumn()
    {
        // setColumnVisible is not limited to customizable columns, so DURUM can be hidden here;
        // with MARKA and TARIH hidden from the start, KOD is the one left.
        for (int c : {1, 3, 4, 5})
            grid().setColumnVisible(c, false);
        QCOMPARE(grid().visibleColumns(), (std::vector<int>{0}));

        std::unique_ptr<QMenu> menu(grid().createColumnChooser());
        QAction *kod = menu->findChild<QAction *>(kView + "KOD");
        QVERIFY(kod->isChecked());
        // Checked but disabled: the chooser will not offer to hide the last shown column.
        QVERIFY(!kod->isEnabled());
        // The call behind the menu keeps the same rule.
        QVERIFY(!grid().setColumnVisibleByUser(0, false));
        QVERIFY(grid().isColumnVisible(0));

        // With another column shown again, KOD may go.
        QVERIFY(grid().setColumnVisibleByUser(1, true));
        // Hiding KOD now succeeds since ADI remains shown.
        QVERIFY(grid().setColumnVisibleByUser(0, false));
        QCOMPARE(grid().visibleColumns(), (std::vector<int>{1}));
    }

    void footerSummaries()
    {
        // Count of rows; MIKTAR's null adds nothing; money fields in the money format.
        QCOMPARE(grid().footerText(0), QStringLiteral("6"));
        // MIKTAR sums 2 + 1 + 5 + 3 + 0.5 = 11.5, shown with two decimals as 11,50.
        QCOMPARE(grid().footerText(4), QStringLiteral("11,50"));
        // The FIYAT total 1001389.85 in Turkish grouping.
        QCOMPARE(grid().footerText(5), QStringLiteral("1.001.389,85"));
        // ADI has no footer summary, so its footer text is empty.
        QCOMPARE(grid().footerText(1), QString());

        // The footer follows the filters and a posted record.
        grid().proxy()->setColumnFilter(2, {QStringLiteral("BOSCH")});
        // With MARKA limited to BOSCH, A100 and C300 remain: count 2, FIYAT 1234.5 + 99.99 =
        // 1334.49.
        QCOMPARE(grid().footerText(0), QStringLiteral("2"));
        QCOMPARE(grid().footerText(5), QStringLiteral("1.334,49"));
        // Record 2 is C300, so its FIYAT moves from 99.99 to 100.01 and the filtered total rises
        // by 0.02 to 1334.51.
        m_ds.setValueAt(2, 5, 100.01);
        QCOMPARE(grid().footerText(5), QStringLiteral("1.334,51"));

        // An empty list sums to zero.
        m_ds.emptyDataSet();
        // After emptyDataSet the count is 0 and a sum still shows two decimals.
        QCOMPARE(grid().footerText(0), QStringLiteral("0"));
        QCOMPARE(grid().footerText(5), QStringLiteral("0,00"));
    }

    // The footer draws its sections where the header's sections are, so section geometry has to
    // follow width and visibility changes at once.
    void footerFollowsColumnSections()
    {
        grid().show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid()));
        GridFooter *footer = grid().footer();
        const QRect before = footer->sectionRect(4);
        QVERIFY(before.isValid());
        // Header's left edge in grid coordinates, the frame the footer rectangles are compared in.
        const int headerLeft = grid().header()->mapTo(&grid(), QPoint()).x();
        QCOMPARE(before.left(), headerLeft + grid().header()->sectionViewportPosition(4));

        grid().setColumnWidth(0, 200); // a column left of MIKTAR grows
        // KOD grows from its design width of 84 to 200, so MIKTAR's section, to its right, moves
        // right by 116.
        QCOMPARE(footer->sectionRect(4).left(), before.left() + 200 - 84);
        QCOMPARE(footer->sectionRect(4).width(), grid().columnWidth(4));
        // A hidden column has no footer section, shown by an invalid rectangle.
        grid().setColumnVisible(4, false);
        QVERIFY(!footer->sectionRect(4).isValid());
    }

    void narrowCaptionGetsTheWidthUnderTheFilterButton()
    {
        grid().setColumnVisible(2, true);
        grid().show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid()));
        GridHeader *header = grid().header();
        QFont f = header->font();
        // Caption width in the regular header font plus 12 pixels, enough to cover the bold face.
        const int caption = QFontMetrics(f).horizontalAdvance(
            grid().model()->headerData(2, Qt::Horizontal).toString()) + 12; // the bold face is wider
        // Wide: the button sits beside the caption, centred in height.
        grid().setColumnWidth(2, caption + 60);
        // With 60 spare pixels the button sits beside the caption and is taller than the corner
        // size.
        QVERIFY(header->filterButtonRect(2).height() > GridHeader::kCornerButtonHeight);
        // Only wide enough for the caption alone: the button moves to the top corner.
        grid().setColumnWidth(2, caption + 4);
        QCOMPARE(header->filterButtonRect(2).height(), GridHeader::kCornerButtonHeight);
        QCOMPARE(header->filterButtonRect(2).top(), 1);
        // Where the button still opens the list.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->filterButtonRect(2).center());
        // The popup is created as a child named after the view with the suffix Filter.
        QVERIFY(grid().findChild<GridFilterPopup *>(kView + "Filter"));
    }

    void filterByDistinctValue()
    {
        grid().setColumnVisible(2, true);
        grid().show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid()));

        // The header's filter button opens the list without sorting.
        const QRect button = grid().header()->filterButtonRect(2);
        QVERIFY(button.isValid());
        QTest::mouseClick(grid().header()->viewport(), Qt::LeftButton, {}, button.center());
        auto *popup = grid().findChild<GridFilterPopup *>(kView + "Filter");
        QVERIFY(popup);
        // Sort column -1 means unsorted: a click on the button does not count as a sorting header
        // click.
        QCOMPARE(grid().proxy()->sortColumn(), -1);
        QStringList listed;
        for (int i = 0; i < popup->list()->count(); ++i)
            listed << popup->list()->item(i)->text();
        // The list starts with the all and blank entries, then the distinct MARKA values in order;
        // D500's null is the blank.
        QCOMPARE(listed, (QStringList{"(Tümü)", "(Boş)", "BOSCH", "MANN", "VALEO"}));

        // Checking MANN keeps the records with that brand, Ç400 and İ600.
        QVERIFY(popup->toggle(QStringLiteral("MANN")));
        QCOMPARE(column(grid(), "KOD"), (QStringList{"Ç400", "İ600"}));
        QVERIFY(grid().proxy()->isFiltered(2));
        // Checking the blank entry adds D500, whose MARKA is null; checked values combine as
        // alternatives.
        QVERIFY(popup->toggle(QStringLiteral("(Boş)")));
        QCOMPARE(column(grid(), "KOD"), (QStringList{"Ç400", "D500", "İ600"}));
        // Unchecking MANN leaves only the blank entry checked.
        QVERIFY(popup->toggle(QStringLiteral("MANN"))); // unchecked again
        QCOMPARE(column(grid(), "KOD"), (QStringList{"D500"}));

        // A reload keeps the filter; "(Tümü)" lifts it and closes the list.
        m_ds.load(parts());
        // m_ds.load refills the dataset and the proxy applies its column filter to the new rows.
        QCOMPARE(column(grid(), "KOD"), (QStringList{"D500"}));
        // The all entry leaves the proxy without filters and closes the popup, which is waited for
        // because closing may be deferred.
        QVERIFY(popup->toggle(GridFilterPopup::kAllText));
        QCOMPARE(grid().rowCount(), 6);
        QVERIFY(!grid().proxy()->hasFilters());
        QTRY_VERIFY(!grid().findChild<GridFilterPopup *>(kView + "Filter"));
    }

    // DURUM values are 1, 0, 3, 1, 2 and 5; filter values are given as texts.
    void filterOnNumbersListsThemInNumericOrder()
    {
        grid().proxy()->setColumnFilter(3, {QStringLiteral("1"), QStringLiteral("5")});
        // Records with DURUM 1 or 5: A100, Ç400 and İ600.
        QCOMPARE(column(grid(), "KOD"), (QStringList{"A100", "Ç400", "İ600"}));
        QStringList listed;
        for (const auto &v : grid().proxy()->distinctValues(3))
            listed << v.text;
        // Distinct values cover the whole column, not only the filtered rows, and come in numeric
        // order.
        QCOMPARE(listed, (QStringList{"0", "1", "2", "3", "5"}));
        // clearFilters restores all six rows.
        grid().clearFilters();
        QCOMPARE(grid().rowCount(), 6);
    }

    void sortByHeaderClick_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("kods");
        // ADI values are BALATA ÖN, ÇAMURLUK, DİSK, CIVATA, FİLTRE and IŞIK; Ç sorts after C as
        // its own letter, so CIVATA (Ç400) comes before ÇAMURLUK (B200).
        QTest::newRow("text, Turkish order") << "ADI" << 1 << QStringList{"A100", "Ç400", "B200", "C300", "D500", "İ600"};
        // The first click sorts ascending and the second descending: 1000000, 1234.5, 99.99, 45.1,
        // 10.25, 0.01.
        QTest::newRow("money, descending") << "FIYAT" << 2 << QStringList{"D500", "A100", "C300", "İ600", "B200", "Ç400"};
        // Ç400's null MIKTAR comes first, then 0.5, 1, 2, 3 and 5.
        QTest::newRow("nulls first") << "MIKTAR" << 1 << QStringList{"Ç400", "İ600", "B200", "A100", "D500", "C300"};
    }

    void sortByHeaderClick()
    {
        QFETCH(QString, field);
        QFETCH(int, clicks);
        QFETCH(QStringList, kods);
        grid().show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid()));
        const int c = grid().columnIndex(field);
        // Ten pixels inside the section's left edge, at height 10.
        const int x = grid().header()->sectionViewportPosition(c) + 10;
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(grid().header()->viewport(), Qt::LeftButton, {}, QPoint(x, 10));
        QCOMPARE(column(grid(), "KOD"), kods);
    }

    // A text column's order is worked out once per content; a changed text or a reload counts.
    void textSortFollowsChangesAndReloads()
    {
        const int adi = grid().columnIndex(QStringLiteral("ADI"));
        // Sorts the proxy directly, without the header.
        grid().proxy()->sort(adi, Qt::AscendingOrder);
        QCOMPARE(column(grid(), "KOD"), (QStringList{"A100", "Ç400", "B200", "C300", "D500", "İ600"}));
        // Record 0 is A100; ZIMBA sorts after the other descriptions, and the view reorders
        // without sort being called again.
        QVERIFY(m_ds.setValueAt(0, 1, QStringLiteral("ZIMBA"))); // A100 now sorts last
        QCOMPARE(column(grid(), "KOD"), (QStringList{"Ç400", "B200", "C300", "D500", "İ600", "A100"}));
        // Descending is the exact reverse here, as no two descriptions are equal.
        grid().proxy()->sort(adi, Qt::DescendingOrder);
        QCOMPARE(column(grid(), "KOD"), (QStringList{"A100", "İ600", "D500", "C300", "B200", "Ç400"}));
        TableData reloaded = parts();
        // Column(def()) gives an empty column of the same definition, refilled with F down to A in
        // record order.
        reloaded.columns[1] = Column(reloaded.columns[1].def());
        for (const char *text : {"F", "E", "D", "C", "B", "A"})
            reloaded.columns[1].appendString(QString::fromLatin1(text));
        m_ds.load(reloaded);
        // The descending sort is still active after the reload, and F to A descending puts the
        // records back in dataset order.
        QCOMPARE(column(grid(), "KOD"), (QStringList{"A100", "B200", "C300", "Ç400", "D500", "İ600"}));
    }

    // Filters check a mark per value; a changed value leaves or joins, a value new to the column too.
    void filterFollowsChangedValues()
    {
        // FEBI is in no record yet, so only BOSCH matches: A100 and C300.
        grid().proxy()->setColumnFilter(2, {QStringLiteral("BOSCH"), QStringLiteral("FEBI")});
        QCOMPARE(column(grid(), "KOD"), (QStringList{"A100", "C300"}));
        // A100 changes to MANN and leaves the filtered rows.
        QVERIFY(m_ds.setValueAt(0, 2, QStringLiteral("MANN")));
        QCOMPARE(column(grid(), "KOD"), (QStringList{"C300"}));
        // İ600, record 5, takes the new value FEBI and joins.
        QVERIFY(m_ds.setValueAt(5, 2, QStringLiteral("FEBI")));
        QCOMPARE(column(grid(), "KOD"), (QStringList{"C300", "İ600"}));
        QStringList listed;
        for (const auto &v : grid().proxy()->distinctValues(2))
            listed << v.text;
        // MARKA now holds MANN, VALEO, BOSCH, MANN, null and FEBI; the null is listed as an empty
        // text first, then the values in order.
        QCOMPARE(listed, (QStringList{"", "BOSCH", "FEBI", "MANN", "VALEO"}));
    }

    void headerClickDoesNotSortWhenSortingIsOff()
    {
        // Sorting is off in GridOptions; this grid is not built by makeGrid, so it has no footer
        // and no model testers.
        m_grid = std::make_unique<GridView>(GridOptions{.gridName = "g", .viewName = kView, .sorting = false},
                                            partColumns());
        m_grid->setDataset(&m_ds);
        m_grid->resize(800, 400);
        grid().show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid()));
        QTest::mouseClick(grid().header()->viewport(), Qt::LeftButton, {},
                          QPoint(grid().header()->sectionViewportPosition(5) + 10, 10));
        // A click on FIYAT's header leaves the dataset order unchanged.
        QCOMPARE(column(grid(), "KOD"), (QStringList{"A100", "B200", "C300", "Ç400", "D500", "İ600"}));
    }

    void bestFitWidensToCaptionAndLongestText()
    {
        grid().setColumnVisible(2, false);
        // MARKA's width is noted before bestFit to check that a hidden column is left alone.
        const int hiddenBefore = grid().columnWidth(2);
        grid().bestFit();
        // A default GridStyle supplies the fonts the grid is expected to use; captions are
        // measured bold.
        const QFontMetrics fm(GridStyle().cellFont);
        QFont bold = GridStyle().cellFont;
        bold.setBold(true);
        // ADI: the widest description; KOD: its caption is wider than its codes.
        QVERIFY(grid().columnWidth(1) >= fm.horizontalAdvance(QStringLiteral("BALATA ÖN")));
        // Upper bound: the width stays within 60 pixels of the widest description.
        QVERIFY(grid().columnWidth(1) < fm.horizontalAdvance(QStringLiteral("BALATA ÖN")) + 60);
        QVERIFY(grid().columnWidth(0) >= QFontMetrics(bold).horizontalAdvance(QStringLiteral("Kod")));
        // FIYAT's widest formatted value is 1.000.000,00.
        QVERIFY(grid().columnWidth(5) >= fm.horizontalAdvance(QStringLiteral("1.000.000,00")));
        QCOMPARE(grid().columnWidth(2), hiddenBefore); // hidden columns keep theirs
    }

    // Only the widest few sampled lines are laid out; the widest one is found wherever it is.
    void bestFitFindsTheWidestAmongManyRows()
    {
        TableData t;
        t.columns.emplace_back(FieldDef{QStringLiteral("ADI"), FieldType::String});
        const QString longest = QStringLiteral("ÇOK UZUN BİR AÇIKLAMA: WAVE TOYOTA LT");
        // 900 rows: row 700 holds the long text, the others short texts numbered 0 to 36.
        for (int r = 0; r < 900; ++r)
            t.columns[0].appendString(r == 700 ? longest : QStringLiteral("KISA %1").arg(r % 37));
        t.rowCount = 900;
        m_ds.load(t);
        // With filter buttons off and a one-letter caption, the long text alone sets the width.
        m_grid = std::make_unique<GridView>(GridOptions{.gridName = "g", .viewName = kView, .filterButtons = false},
            std::vector<GridColumn>{{.field = "ADI", .caption = "A"}});
        m_grid->setDataset(&m_ds);
        grid().bestFit();
        const int exact = QFontMetrics(GridStyle().cellFont).horizontalAdvance(longest);
        // The width has to lie between 12 and 16 pixels beyond the exact text advance.
        QVERIFY2(grid().columnWidth(0) >= exact + 12, qPrintable(QString::number(grid().columnWidth(0))));
        QVERIFY(grid().columnWidth(0) <= exact + 16);
    }

    // The sort keys renumber the weights of every UTF-16 unit: for any two units the keys must
    // agree with the plain comparison, equal where it says equal and in its order otherwise.
    void sortKeysAgreeWithTheComparisonForEveryCharacter()
    {
        // All 65536 UTF-16 code units, U+0000 to U+FFFF.
        std::vector<char16_t> units(0x10000);
        std::iota(units.begin(), units.end(), char16_t(0));
        const auto text = [](char16_t u) { return QString(QChar(u)); };
        // stable_sort by the comparison, so equal units stay adjacent and in code order.
        std::stable_sort(units.begin(), units.end(),
            [&](char16_t a, char16_t b) { return compareTurkish(text(a), text(b)) < 0; });
        // Only neighbours are compared; with the list in comparison order, that covers equal runs
        // and the step between one run and the next.
        for (size_t i = 1; i < units.size(); ++i) {
            const char16_t a = units[i - 1], b = units[i];
            const int expected = compareTurkish(text(a), text(b)); // 0 or -1 in this order
            const std::u16string ka = turkishSortKey(text(a)), kb = turkishSortKey(text(b));
            QVERIFY2((ka < kb ? -1 : ka == kb ? 0 : 1) == expected,
                qPrintable(QStringLiteral("U+%1, U+%2").arg(int(a), 4, 16, QLatin1Char('0')).arg(int(b), 4, 16, QLatin1Char('0'))));
            // U+0000's own key is checked too.
            QVERIFY(ka[0] != 0); // 0 ends a key
        }
    }

    void sortMatchesTurkishOrder_data()
    {
        QTest::addColumn<QString>("alphabet");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<int>("rows");
        // Short texts over few letters: many equal texts and texts equal but for case.
        QTest::newRow("few letters, ascending") << "aAbBçÇıIiİ" << 3 << false << 3000;
        QTest::newRow("few letters, descending") << "aAbBçÇıIiİ" << 3 << true << 3000;
        // Long texts with a shared prefix, as descriptions have.
        QTest::newRow("shared prefix") << "ÖN FREN 0123456789şŞğĞüÜ-" << 24 << false << 3000;
        QTest::newRow("shared prefix, descending") << "ÖN FREN 0123456789şŞğĞüÜ-" << 24 << true << 3000;
        // A long list is sorted in two halves and merged, in memory kept from the shorter ones.
        QTest::newRow("long list in two halves") << "ÖN FREN 0123456789şŞğĞüÜ-" << 24 << false << 25000;
        QTest::newRow("long list, few letters, descending") << "aAbBçÇıIiİ" << 4 << true << 30000;
    }

    // Against the plain comparison: stable, Turkish order, nulls first ascending and last descending.
    void sortMatchesTurkishOrder()
    {
        QFETCH(QString, alphabet);
        QFETCH(int, maxLength);
        QFETCH(bool, descending);
        QFETCH(int, rows);
        // Fixed seed: each run builds the same rows, so a failure repeats.
        QRandomGenerator random(4711);
        TableData t;
        t.columns.emplace_back(FieldDef{QStringLiteral("ADI"), FieldType::String});
        const int n = rows;
        std::vector<QString> texts;
        for (int i = 0; i < n; ++i) {
            // Cases with maxLength above 20 start each text with a shared prefix, so order is
            // decided deep in the text.
            QString text = maxLength > 20 ? QStringLiteral("ÖN FREN BALATASI ") : QString();
            // Length 0 to maxLength inclusive, so empty texts occur too.
            const int length = int(random.bounded(maxLength + 1));
            for (int k = 0; k < length; ++k)
                text += alphabet.at(int(random.bounded(alphabet.size())));
            // About one row in 50 is null; where both sides of a comparison are null, their empty
            // entries compare equal and keep dataset order.
            if (random.bounded(50) == 0) {
                t.columns[0].appendNull();
                texts.push_back({});
            } else {
                t.columns[0].appendString(text);
                texts.push_back(text);
            }
        }
        t.rowCount = n;
        m_ds.load(t);
        std::vector<GridColumn> cols{{.field = "ADI", .caption = "Açıklama"}};
        m_grid = std::make_unique<GridView>(GridOptions{.gridName = "g", .viewName = kView}, cols);
        m_grid->setDataset(&m_ds);
        // This grid is built without makeGrid, so the proxy's tester is added by hand.
        watch(grid().proxy());

        std::vector<int> expected(n);
        std::iota(expected.begin(), expected.end(), 0);
        const auto isNull = [&](int r) { return m_ds.column(0).isNull(r); };
        // Expected order: nulls first ascending and last descending, then compareTurkish;
        // std::stable_sort keeps dataset order among equals, so the proxy's sort has to be stable
        // as well.
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            if (isNull(a) != isNull(b))
                return descending ? isNull(b) : isNull(a);
            const int c = compareTurkish(texts[size_t(a)], texts[size_t(b)]);
            return descending ? c > 0 : c < 0;
        });
        grid().proxy()->sort(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QCOMPARE(grid().recordsInViewOrder(), expected);
    }

    void incrementalSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("searchText");
        QTest::newRow("first letter") << "c" << "C300" << "c";
        // ç finds Ç400, not C300.
        QTest::newRow("Turkish letter is its own letter") << "ç" << "Ç400" << "ç";
        QTest::newRow("longer prefix") << "b2" << "B200" << "b2";
        // i6 finds İ600: under Turkish case rules the capital of i is İ.
        QTest::newRow("dotted capital I") << "i6" << "İ600" << "i6";
        // x starts no KOD, so focus stays on A100 and the search text is dropped.
        QTest::newRow("no match keeps the row") << "x" << "A100" << "";
        // z extends no match after c3, so it is not added and C300 stays focused.
        QTest::newRow("unmatched letter is not taken") << "c3z" << "C300" << "c3";
    }

    void incrementalSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QString, focused);
        QFETCH(QString, searchText);
        grid().show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid()));
        // Each row starts from record 0, A100.
        grid().setFocusedRecord(0);
        type(grid().view(), typed);
        QCOMPARE(focusedKod(grid()), focused);
        QCOMPARE(grid().incrementalSearchText(), searchText);
        // The dataset's record cursor moves with the focused record.
        QCOMPARE(m_ds.recNo(), grid().focusedRecord()); // the dataset's cursor follows
    }

    void incrementalSearchUsesTheFocusedColumn()
    {
        grid().show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid()));
        auto *view = grid().view();
        // Focus on ADI of the first view row, so the search runs in ADI.
        view->setCurrentIndex(grid().proxy()->index(0, 1)); // ADI
        type(view, QStringLiteral("fi"));
        // fi matches FİLTRE, record 4, D500.
        QCOMPARE(focusedKod(grid()), QStringLiteral("D500"));
        // The typed part of the found text is marked, the rest is not.
        const QRect cell = view->visualRect(grid().proxy()->index(4, 1));
        const QFontMetrics fm(GridStyle().cellFont);
        const auto pixel = [&](int x) {
            // Just inside the top of the text line, above the capitals.
            const int y = cell.center().y() - fm.height() / 2 + 1;
            // The viewport is grabbed again on each call, so later calls see repaints.
            return QColor(view->viewport()->grab().toImage().pixel(cell.left() + x, y));
        };
        // The middle of F, 4 pixels into the cell, lies in the marked part.
        QCOMPARE(pixel(4 + fm.horizontalAdvance(QStringLiteral("F")) / 2), GridStyle().searchMark);
        // Just past FİLTR lies beyond the two typed letters, so unmarked.
        QVERIFY(pixel(4 + fm.horizontalAdvance(QStringLiteral("FİLTR"))) != GridStyle().searchMark);
        // Backspace drops the last typed letter.
        QTest::keyClick(view, Qt::Key_Backspace);
        QCOMPARE(grid().incrementalSearchText(), QStringLiteral("f"));

        // DURUM takes no search: typing there searches the first searchable column, KOD.
        view->setCurrentIndex(grid().proxy()->index(0, 3));
        QVERIFY(grid().incrementalSearchText().isEmpty()); // moving the focus ends a search
        // The mark disappears together with the search.
        QVERIFY(pixel(4 + fm.horizontalAdvance(QStringLiteral("F")) / 2) != GridStyle().searchMark);
        // With DURUM focused, the typed b goes to KOD and finds B200.
        type(view, QStringLiteral("b"));
        QCOMPARE(focusedKod(grid()), QStringLiteral("B200"));
    }

    void exportReadBack()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("liste.xlsx"));
        // FIYAT descending makes the exported order D500, A100, C300, İ600, B200, Ç400.
        grid().proxy()->sort(5, Qt::DescendingOrder); // the view's order is exported
        grid().setColumnVisible(6, true);             // TARIH
        grid().setFocusedRecord(3);                   // any selection: all rows go
        QString error;
        QVERIFY2(grid().exportToXlsx(file, &error), qPrintable(error));

        QMap<QString, QString> types;
        // readSheet returns cell texts by reference and fills types with each cell's type
        // attribute.
        const auto cells = readSheet(file, &types);
        // Shown columns: KOD, ADI, DURUM, MIKTAR, FIYAT, TARIH -> A..F; MARKA is hidden.
        QCOMPARE(cells.value("A1"), QStringLiteral("Kod"));
        QCOMPARE(cells.value("E1"), QStringLiteral("Fiyat"));
        QCOMPARE(cells.value("F1"), QStringLiteral("Tarih"));
        QStringList kods;
        // Data rows 2 to 7 follow the caption row 1.
        for (int r = 2; r <= 7; ++r)
            kods << cells.value(QStringLiteral("A%1").arg(r));
        QCOMPARE(kods, (QStringList{"D500", "A100", "C300", "İ600", "B200", "Ç400"}));
        // Numbers and dates are native values, not text.
        QCOMPARE(cells.value("E2"), QStringLiteral("1000000"));
        QVERIFY(types.value("E2").isEmpty() || types.value("E2") == u"n");
        QCOMPARE(cells.value("E3"), QStringLiteral("1234.5"));
        QCOMPARE(cells.value("C2"), QStringLiteral("2")); // DURUM's code under its icon
        // Date cells hold the day count from 1899-12-30, the spreadsheet day zero; F3 is A100's
        // 2026-01-05.
        QCOMPARE(cells.value("F3").toInt(), int(QDate(1899, 12, 30).daysTo(QDate(2026, 1, 5))));
        QVERIFY(types.value("F3").isEmpty() || types.value("F3") == u"n");
        // Ç400 is last in this order, row 7, and its MIKTAR in column D has no cell.
        QVERIFY(!cells.contains("D7")); // Ç400's null MIKTAR is an empty cell
        // The footer row under the rows.
        QCOMPARE(cells.value("A8"), QStringLiteral("6"));
        // Row 8 is the footer: A8 the count, E8 the FIYAT total 1001389.85.
        QCOMPARE(cells.value("E8").toDouble(), 1001389.85);
    }

    void exportInBackgroundWritesTheRowsAsTheyWere()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("arka.xlsx"));
        bool finished = false, ok = false;
        // The callback receives success and an error text; the test waits for it with QTRY.
        grid().exportToXlsxInBackground(file, [&](bool success, const QString &) {
            finished = true;
            ok = success;
        });
        // The rows are taken when the export starts, so the changed FIYAT and the emptied dataset
        // do not reach the file.
        m_ds.setValueAt(0, 5, 7.0); // a change after the start is not in the file
        m_ds.emptyDataSet();
        QTRY_VERIFY(finished);
        QVERIFY(ok);
        // No sort here, so rows 2 to 7 are in dataset order: A100 first and İ600 last.
        const auto cells = readSheet(file);
        QCOMPARE(cells.value("A2"), QStringLiteral("A100"));
        QCOMPARE(cells.value("E2"), QStringLiteral("1234.5"));
        QCOMPARE(cells.value("A7"), QStringLiteral("İ600"));

        bool failed = false;
        // A path in a directory that does not exist: the callback gets success false and a
        // non-empty error.
        grid().exportToXlsxInBackground(QStringLiteral("/nonexistent-dir/x.xlsx"),
                                        [&](bool success, const QString &error) { failed = !success && !error.isEmpty(); });
        QTRY_VERIFY(failed);
    }

    void exportToUnwritablePlaceFails()
    {
        QString error;
        // The synchronous export returns false and fills error for the same path.
        QVERIFY(!grid().exportToXlsx(QStringLiteral("/nonexistent-dir/x.xlsx"), &error));
        QVERIFY(!error.isEmpty());
    }

    void visibilityKeptBetweenRuns()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("grid.ini"));
        // With a store set, changes made through setColumnVisibleByUser are written to the ini
        // file.
        grid().setVisibilityStore(std::make_shared<GridVisibilityStore>(file));
        // Both calls succeed since MARKA and ADI are customizable.
        QVERIFY(grid().setColumnVisibleByUser(2, true));  // MARKA shown
        QVERIFY(grid().setColumnVisibleByUser(1, false)); // ADI hidden

        // Hand-edited lines for columns the user may not touch are ignored.
        IniFile(file).writeBool(kView, QStringLiteral("DURUM"), false);
        // Lines for DURUM and TARIH are written directly into the view's section.
        IniFile(file).writeBool(kView, QStringLiteral("TARIH"), true);

        // A new grid starts from the column definitions: MARKA hidden until a store is set.
        makeGrid(); // the next run
        QVERIFY(!grid().isColumnVisible(2));
        // Setting the store applies the saved choices to customizable columns.
        grid().setVisibilityStore(std::make_shared<GridVisibilityStore>(file));
        QVERIFY(grid().isColumnVisible(2));
        QVERIFY(!grid().isColumnVisible(1));
        // DURUM stays shown and TARIH hidden despite the written lines, since neither is
        // customizable.
        QVERIFY(grid().isColumnVisible(3));
        QVERIFY(!grid().isColumnVisible(6));

        // Code that makes a column customizable later (user types) asks for the stored choice again.
        grid().setColumnCustomizable(6, true);
        // After TARIH becomes customizable, restoring reads its stored line and shows it.
        grid().restoreColumnVisibility();
        QVERIFY(grid().isColumnVisible(6));

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Values are stored as 1 or 0 in a section named after the view.
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains("[" + kView + "]"));
        QVERIFY(text.contains("MARKA=1"));
        QVERIFY(text.contains("ADI=0"));
    }

    void detachedRefillCostsNoRepaint()
    {
        grid().show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid()));
        // Pending paints from showing are flushed before counting starts.
        QApplication::processEvents();
        PaintCounter paints;
        grid().view()->viewport()->installEventFilter(&paints);
        QSignalSpy resets(grid().proxy(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(grid().proxy(), &QAbstractItemModel::dataChanged);

        // While detached the view reports no rows.
        grid().detach();
        QCOMPARE(grid().rowCount(), 0); // the view no longer reads the dataset
        TableData big = parts();
        // 5000 extra records: KOD X0 to X4999 and nulls elsewhere, after the six fixture rows.
        for (int i = 0; i < 5000; ++i)
            for (size_t c = 0; c < big.columns.size(); ++c) {
                Column &col = big.columns[c];
                if (c == 0)
                    col.appendString(QStringLiteral("X%1").arg(i));
                else
                    col.appendNull();
            }
        // 6 + 5000 = 5006 rows.
        big.rowCount += 5000;
        // Controls are disabled around load and ParaDuzenle and enabled again afterwards.
        m_ds.disableControls();
        m_ds.load(std::move(big));
        ParaDuzenle(m_ds);
        m_ds.enableControls();
        // Fifty FIYAT changes while detached, which must not reach the view as dataChanged.
        for (int r = 0; r < 50; ++r)
            m_ds.setValueAt(r, 5, 1.0); // posted records while detached
        QApplication::processEvents();
        // Neither repaints nor change signals while detached.
        QCOMPARE(paints.count, 0);
        QCOMPARE(changes.count(), 0);

        grid().attach();
        QCOMPARE(resets.count(), 2); // one to let go, one to show the new rows
        // All 5006 records appear after attach, with focus on the first.
        QCOMPARE(grid().rowCount(), 5006);
        QCOMPARE(grid().focusedRecord(), 0);
        QTRY_VERIFY(paints.count > 0);
        // At most two repaints after attach, despite the thousands of rows and posts that came in
        // between.
        QVERIFY(paints.count <= 2);
    }

    void nestedUpdatesRepaintOnceAtTheEnd()
    {
        // Updates nest: two begins need two ends.
        grid().beginUpdate();
        grid().beginUpdate();
        grid().endUpdate();
        // After one of two ends, updates stay off.
        QVERIFY(!grid().updatesEnabled());
        grid().endUpdate();
        QVERIFY(grid().updatesEnabled());
        // An extra endUpdate leaves updates on.
        grid().endUpdate(); // one too many does no harm
        QVERIFY(grid().updatesEnabled());
    }

    void datasetChangedWhileDetachedShowsOnAttach()
    {
        Dataset other;
        TableData t = parts();
        // A dataset with the fixture's columns but no rows: each column is replaced by an empty
        // one of the same definition.
        t.rowCount = 0;
        for (Column &c : t.columns)
            c = Column(c.def());
        other.load(t);
        grid().detach();
        grid().detach(); // twice: still one suspension
        // Switching dataset while detached keeps the grid detached and reading nothing.
        grid().setDataset(&other);
        QCOMPARE(grid().rowCount(), 0);
        QVERIFY(!grid().isAttached());
        // Detaching also turns updates off.
        QVERIFY(!grid().updatesEnabled());
        grid().attach();
        QVERIFY(grid().isAttached());
        QVERIFY(grid().updatesEnabled());
        // The dataset set while detached is the one the model reads after attach.
        QCOMPARE(grid().model()->dataset(), &other);
        grid().setDataset(&m_ds);
        // Switching back while attached shows the six rows at once.
        QCOMPARE(grid().rowCount(), 6);
    }

    void groupedRowsWithGroupFooters()
    {
        // Grouping by MARKA replaces the table view with a tree view of the same object name.
        grid().setGroupColumn(2); // MARKA
        // The group model exists once grouping is set, so its tester is added here.
        watch(grid().groupModel());
        auto *tree = qobject_cast<QTreeView *>(grid().view());
        QVERIFY(tree);
        QCOMPARE(tree->objectName(), kView);

        GridGroupModel *g = grid().groupModel();
        QStringList titles;
        for (size_t i = 0; i < g->groups().size(); ++i)
            titles << g->groupTitle(i);
        // Groups come in value order, null MARKA first with nothing after the caption.
        QCOMPARE(titles, (QStringList{"Marka : ", "Marka : BOSCH", "Marka : MANN", "Marka : VALEO"}));
        // Each group's footer row sums the group.
        const QModelIndex boschFooter = g->index(3, 5);
        // BOSCH holds A100 and C300: FIYAT 1234.5 + 99.99.
        QCOMPARE(boschFooter.data().toString(), QStringLiteral("1.334,49"));
        QCOMPARE(g->index(3, 0).data().toString(), QStringLiteral("2"));
        // The grid footer still totals all rows.
        QCOMPARE(grid().footerText(5), QStringLiteral("1.001.389,85"));

        grid().collapseAll();
        // Row 2 is BOSCH's title, now collapsed.
        QVERIFY(!tree->isExpanded(g->index(2, 0)));
        QVERIFY(!tree->isRowHidden(3, {})); // the footer stays while collapsed
        // Record 5, İ600, is in MANN, whose title row 4 gets expanded.
        QVERIFY(grid().setFocusedRecord(5)); // focusing a row opens its group
        QVERIFY(tree->isExpanded(g->index(4, 0)));
        QCOMPARE(focusedKod(grid()), QStringLiteral("İ600"));

        // Sorting applies inside the groups; filters remove whole groups.
        grid().proxy()->sort(0, Qt::DescendingOrder);
        // KOD descending inside groups: D500 (4); C300 (2), A100 (0); İ600 (5), Ç400 (3); B200
        // (1).
        QCOMPARE(grid().recordsInViewOrder(), (std::vector<int>{4, 2, 0, 5, 3, 1}));
        // A posted record moves to its new group.
        m_ds.setValueAt(3, 2, QStringLiteral("VALEO")); // Ç400 leaves MANN
        // groups()[3] is VALEO; Ç400 joins it and sorts before B200 under descending KOD.
        QCOMPARE(g->groups()[3].rows, (std::vector<int>{3, 1}));
        // Row 5 is MANN's footer, now counting only İ600.
        QCOMPARE(g->index(5, 0).data().toString(), QStringLiteral("1")); // MANN's footer counts one
        grid().proxy()->setColumnFilter(2, {QStringLiteral("VALEO")});
        // Only VALEO remains: its title row and its footer row.
        QCOMPARE(g->rowCount(), 2);

        // -1 ends grouping and brings back a table view.
        grid().setGroupColumn(-1);
        QVERIFY(qobject_cast<QTableView *>(grid().view()));
    }

    void groupedExport()
    {
        // MARKA stays a hidden column, so the exported columns run from A for KOD to E for FIYAT
        // as in exportReadBack.
        grid().setGroupColumn(2);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rapor.xlsx"));
        // Expected layout: row 1 captions; rows 2 to 4 the blank group (title, D500, footer); 5 to
        // 8 BOSCH; 9 to 12 MANN; 13 to 15 VALEO; 16 the grand footer.
        QVERIFY(grid().exportToXlsx(file));
        const auto cells = readSheet(file);
        // Captions, then per group its title, its rows and its footer; the grand footer last.
        QCOMPARE(cells.value("A2"), QStringLiteral("Marka : "));
        QCOMPARE(cells.value("A3"), QStringLiteral("D500"));
        // The blank group's footer counts its one row.
        QCOMPARE(cells.value("A4"), QStringLiteral("1"));
        QCOMPARE(cells.value("A5"), QStringLiteral("Marka : BOSCH"));
        QCOMPARE(cells.value("A6"), QStringLiteral("A100"));
        QCOMPARE(cells.value("A7"), QStringLiteral("C300"));
        // BOSCH's footer in row 8 sums FIYAT to 1334.49.
        QCOMPARE(cells.value("E8").toDouble(), 1334.49);
        QCOMPARE(cells.value("A16"), QStringLiteral("6"));
    }

    void doubleClickAndButtonsReportDatasetRows()
    {
        std::vector<GridColumn> cols = partColumns();
        // ADI becomes a button column labelled Aç.
        cols[1].kind = CellKind::Button;
        cols[1].buttonText = QStringLiteral("Aç");
        m_grid = std::make_unique<GridView>(GridOptions{.gridName = "g", .viewName = kView}, cols);
        m_grid->setDataset(&m_ds);
        m_grid->resize(800, 400);
        grid().show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid()));
        // FIYAT ascending puts Ç400 (0.01, record 3) in view row 0 and B200 (10.25, record 1) in
        // row 1.
        grid().proxy()->sort(5, Qt::AscendingOrder); // view row 0 is dataset row 3

        QSignalSpy doubled(&grid(), &GridView::recordDoubleClicked);
        QSignalSpy buttons(&grid(), &GridView::buttonClicked);
        auto *view = grid().view();
        const QRect kod = view->visualRect(grid().proxy()->index(0, 0));
        // A single click first, as a real double click begins with one.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, kod.center()); // a double click's first click
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, kod.center());
        QCOMPARE(doubled.count(), 1);
        // The signal carries the dataset record, 3, not the view row 0.
        QCOMPARE(doubled.at(0).at(0).toInt(), 3);
        const QRect adi = view->visualRect(grid().proxy()->index(1, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, adi.center());
        QCOMPARE(buttons.count(), 1);
        // The ADI button in view row 1: both arguments are 1, B200's record number and ADI's
        // column index.
        QCOMPARE(buttons.at(0).at(0).toInt(), 1);
        QCOMPARE(buttons.at(0).at(1).toInt(), 1);

        // An empty area does nothing.
        m_ds.emptyDataSet();
        // With no rows, clicks on the empty area give no signal.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(doubled.count(), 1);
    }

    void rowColoursAndSelection()
    {
        GridStyle style;
        grid().show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid()));
        // Record 2, view row 2 with no sort, is drawn selected.
        grid().setFocusedRecord(2);
        auto *view = grid().view();
        const QImage shot = view->viewport()->grab().toImage();
        const auto colourAt = [&](int row) {
            const QRect r = view->visualRect(grid().proxy()->index(row, 4)); // MIKTAR, text right of its margin
            return QColor(shot.pixel(r.right() - 2, r.top() + 3));
        };
        // Rows alternate evenRow and oddRow, and the selection colour replaces them.
        QCOMPARE(colourAt(0), style.evenRow);
        QCOMPARE(colourAt(1), style.oddRow);
        QCOMPARE(colourAt(2), style.selection);
        const QImage header = grid().header()->viewport()->grab().toImage();
        // Header background sampled at (3, 3), inside the first section.
        QCOMPARE(QColor(header.pixel(3, 3)), style.header);
        QCOMPARE(grid().header()->height(), style.headerHeight);
        QCOMPARE(view->visualRect(grid().proxy()->index(1, 0)).height(), style.rowHeight);
        // After setRowHeight row 1 is 100 pixels high at once.
        grid().setRowHeight(100);
        QCOMPARE(view->visualRect(grid().proxy()->index(1, 0)).height(), 100);
        grid().setHeaderHeight(60);
        // The header height may apply only after a relayout, hence the wait.
        QTRY_COMPARE(grid().header()->height(), 60);
        // The viewport starts on the line below the header.
        QCOMPARE(view->viewport()->mapTo(view, QPoint()).y(), grid().header()->geometry().bottom() + 1);
    }

    // What each picture-like kind draws for its values: nothing where the value has no picture.
    void pictureKindsDrawByValue()
    {
        TableData t;
        for (const char *f : {"DURUM", "RESIM", "SEC", "ORAN"})
            t.columns.emplace_back(FieldDef{QString::fromLatin1(f), FieldType::Int32});
        // Values per row for DURUM, RESIM, SEC and ORAN; status 9 has no picture.
        const int rows[][4] = {{1, 1, 1, 100}, {9, 0, 0, 0}, {0, 2, 0, 50}};
        for (const auto &r : rows)
            for (int c = 0; c < 4; ++c)
                t.columns[size_t(c)].appendInt(r[c]);
        t.rowCount = 3;
        m_ds.load(t);
        // Columns with no caption; ORAN at width 120.
        std::vector<GridColumn> cols{
            {.field = "DURUM", .alignment = Qt::AlignCenter, .kind = CellKind::StatusIcon, .images = GridIcons::statusList()},
            {.field = "RESIM", .alignment = Qt::AlignCenter, .kind = CellKind::PictureFlag, .images = {GridIcons::picture()}},
            {.field = "SEC", .alignment = Qt::AlignCenter, .kind = CellKind::CheckBox},
            {.field = "ORAN", .width = 120, .kind = CellKind::ProgressBar},
        };
        m_grid = std::make_unique<GridView>(GridOptions{.gridName = "g", .viewName = kView}, cols);
        m_grid->setDataset(&m_ds);
        m_grid->resize(600, 300);
        auto *view = grid().view();
        const QImage shot = view->viewport()->grab().toImage();
        // The cell without its grid lines.
        const auto cell = [&](int row, int column) {
            // adjusted drops the cell's last row and column, where grid lines are drawn.
            return shot.copy(view->visualRect(grid().proxy()->index(row, column)).adjusted(0, 0, -1, -1));
        };
        // A cell counts as blank when every pixel equals its top-left one, so nothing was drawn
        // over the background.
        const auto blank = [&](int row, int column) {
            const QImage img = cell(row, column);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (img.pixel(x, y) != img.pixel(0, 0))
                        return false;
            return true;
        };
        QVERIFY(!blank(0, 0));         // status 1
        QVERIFY(blank(1, 0));          // status 9: no such picture
        QVERIFY(!blank(2, 0));         // status 0 has its own picture
        QVERIFY(!blank(0, 1));         // picture flag 1
        QVERIFY(blank(1, 1));          // 0
        QVERIFY(blank(2, 1));          // only 1 means a picture
        // Rows 0 and 2 share their background: checked and unchecked differ, and so do 100 % and 50 %.
        QVERIFY(cell(0, 2) != cell(2, 2));
        // Progress at 100 and at 50 fill the cell differently.
        QVERIFY(cell(0, 3) != cell(2, 3));
    }

    // Under the program's style sheet a button cell looks like the program's buttons and a progress
    // cell like its progress bars, not like the grid they sit in.
    void buttonAndProgressCellsFollowTheStyleSheet()
    {
        TableData t;
        for (const char *f : {"AD", "ORAN"})
            t.columns.emplace_back(FieldDef{QString::fromLatin1(f), FieldType::Int32});
        t.columns[0].appendInt(1);
        t.columns[1].appendInt(50);
        t.rowCount = 1;
        m_ds.load(t);
        // Pure red, green and blue make exact pixel checks possible.
        qApp->setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(255, 0, 0); border: none; }"
                                           "QProgressBar { background-color: rgb(0, 0, 255); border: none; }"
                                           "QProgressBar::chunk { background-color: rgb(0, 255, 0); }"));
        // The scope guard clears the application style sheet when the test leaves, a failed check
        // included.
        const auto restore = qScopeGuard([] { qApp->setStyleSheet({}); });
        std::vector<GridColumn> cols{
            {.field = "AD", .width = 120, .kind = CellKind::Button, .buttonText = QStringLiteral("İndir")},
            {.field = "ORAN", .width = 200, .kind = CellKind::ProgressBar},
        };
        m_grid = std::make_unique<GridView>(GridOptions{.gridName = "g", .viewName = kView}, cols);
        m_grid->setDataset(&m_ds);
        m_grid->resize(600, 300);
        auto *view = grid().view();
        const QImage shot = view->viewport()->grab().toImage();
        // buttonRect gives where the delegate draws the button inside its cell.
        const QRect button = GridDelegate::buttonRect(view->visualRect(grid().proxy()->index(0, 0)));
        // Three pixels inside the button's left edge at mid-height: the button's red.
        QCOMPARE(QColor(shot.pixel(button.left() + 3, button.center().y())), QColor(255, 0, 0));
        const QRect bar = view->visualRect(grid().proxy()->index(0, 1));
        // A fifth into a bar at 50: the green chunk.
        QCOMPARE(QColor(shot.pixel(bar.left() + bar.width() / 5, bar.center().y())), QColor(0, 255, 0));
        // A fifth from the right: the blue background.
        QCOMPARE(QColor(shot.pixel(bar.right() - bar.width() / 5, bar.center().y())), QColor(0, 0, 255));
    }

    void ownerDrawnCellGetsItsRow()
    {
        std::vector<GridColumn> cols = partColumns();
        QStringList painted;
        // No field; the paint callback gets the painter and a context with cell rectangle, row,
        // parity and selection.
        cols.push_back({.caption = "Fiyat Bilgisi", .objectName = kView + "FiyatBilgisi", .kind = CellKind::OwnerDrawn,
                        .paint = [&painted](QPainter &p, const GridCellContext &ctx) {
                            // Fills with the context's background first, so the drawn cell keeps
                            // its row colour.
                            p.fillRect(ctx.rect, ctx.background());
                            // Records the row's KOD plus parity and selection for each paint call.
                            painted << ctx.row.asString("KOD") + (ctx.odd() ? "/odd" : "/even")
                                           + (ctx.selected ? "/sel" : "");
                        }});
        m_grid = std::make_unique<GridView>(GridOptions{.gridName = "g", .viewName = kView}, cols);
        m_grid->setDataset(&m_ds);
        m_grid->resize(1200, 400);
        QVERIFY(grid().findChild<GridViewColumn *>(kView + "FiyatBilgisi"));
        // Record 1, B200, becomes the selected row.
        grid().setFocusedRecord(1);
        // grab paints the viewport at once, running the callback for visible rows.
        grid().view()->viewport()->grab();
        // Record 0 is even, record 1 odd and selected, record 2 even.
        QVERIFY(painted.contains("A100/even"));
        QVERIFY(painted.contains("B200/odd/sel"));
        QVERIFY(painted.contains("C300/even"));
    }
};

// Provides main, which builds the QApplication the widgets need and runs TestGrid's slots.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
