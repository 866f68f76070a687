/*
 * Drives the stock-list tab of the main window (TForm1) against a fake server with Qt Test. It
 * covers the grid's columns and their persistence, the three-letter search rule, letter
 * translation in the search box, the searching and finished states, failures and the row-cap note.
 * It also covers the width-dependent layouts, the combined price cell's text and painting, opening
 * a part, and the per-user-type columns after a real sign-in. init() gives every test a new
 * FakeServer and deletes the saved grid.ini, so every window starts from the design columns.
 * Helpers find widgets by object name, register answers under a server method name, and treat
 * StockPage::searchFinished as the end of a search.
 */
#include "customerchoice.h"
#include "testhome.h"
#include "windowtest.h"
#include "fakeclient.h"
#include "fakeserver.h"
#include "ipservice.h"
#include "orderfixture.h"
#include "stocktable.h"

#include "client/product/stokayarinti.h"
#include "client/shell/tform1.h"
#include "client/signin/girisform.h"
#include "client/stock/stockgrid.h"
#include "client/stock/stockpage.h"
#include "data/money.h"
#include "platform/async.h"
#include "platform/identity.h"
#include "platform/processexit.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/baglandene.h"
#include "widgets/gifresim.h"
#include "widgets/grid/gridheader.h"
#include "widgets/grid/gridproxymodel.h"
#include "widgets/grid/gridview.h"
#include "widgets/testing/modalanswerer.h"
#include "wire/catalogue.h"

#include <QAbstractItemView>
#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace dovrek;
using dovrek::test::FakeServer;
using dovrek::test::StockPart;
using dovrek::test::stockTable;
using dovrek::testing::MessageRecorder;

namespace {
// Server method every stock search calls; tests register answers, delays and failures under this
// name and count calls by it.
const QString kSearch = QStringLiteral("StokAraGetirDovrek");
// The warning text expected for a search refused as too short; it is compared verbatim with the
// recorded message.
const QString kShortText = QStringLiteral("Lütfen en az 3 harf giriniz !");

using test::child;

// These lookups go by object name, so renaming a widget in the window breaks every test that uses
// them.
GridView *grid(const QWidget *w) { return child<GridView>(w, "cxGrid1"); }
StockPage *page(const QWidget *w) { return child<StockPage>(w, "stockPage"); }
QLineEdit *searchBox(const QWidget *w) { return child<QLineEdit>(w, "araedit"); }
QToolButton *toolButton(const QWidget *w, const char *name) { return child<QToolButton>(w, name); }

// A fake server call returns a list of values; a search answer is a single table in Packet form.
std::vector<WireValue> answer(std::shared_ptr<TableData> t)
{
    return {WireValue::table(std::move(t), WireType::Packet)};
}

// Typing as a keyboard does, character by character (QTest::keyClicks takes Latin-1 only).
void type(QWidget *w, const QString &text)
{
    // Each character goes out as its own press and release that carry the text, so the box handles
    // it as typed input and can translate it.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// The rows of a painted image that hold text: bands of rows whose pixels differ from the fill.
struct Ink {
    // Number of separate runs of adjacent rows that hold ink; one line of text gives one band as
    // long as its rows touch.
    int bands = 0;
    int right = -1; // rightmost text pixel
    // With `right`, this is the horizontal extent of the ink; INT_MAX and -1 remain when no pixel
    // differs from the fill.
    int left = INT_MAX;
};
// Scans the area with both edges inclusive. For example, ink in rows 2–5 and 8–11 with rows 6–7
// blank gives bands == 2.
Ink inkOf(const QImage &img, const QRect &area, QRgb fill)
{
    Ink ink;
    bool inBand = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool any = false;
        for (int x = area.left(); x <= area.right(); ++x) {
            if (img.pixel(x, y) != fill) {
                any = true;
                ink.right = qMax(ink.right, x);
                ink.left = qMin(ink.left, x);
            }
        }
        // A band is counted only where a row with ink follows a row without ink, so a tall glyph
        // line counts once.
        if (any && !inBand)
            ++ink.bands;
        inBand = any;
    }
    return ink;
}
} // namespace

// Every slot runs between init() and cleanup(), so each test sees a new fake server and no saved
// column layout.
class TestStockTab : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Set up once for the whole run; its path holds the saved grid settings, and cleanup() checks
    // it for an exit request.
    dovrek::test::TestHome home;

    // Built on every call so that it follows the server that init() replaced.
    DeploymentConfig config() const { return test::fakeClientConfig(*server); }

    // A window as sign-in leaves it, on the fake server, shown at its design size.
    std::unique_ptr<TForm1> window(int width = 1350)
    {
        // Builds a window, points its connection at the fake server and installs a signed-in
        // record without the sign-in dialog; returns null when the window is never exposed, which
        // callers catch with QVERIFY(w).
        auto w = std::make_unique<TForm1>(config());
        server->configure(w->bagc);
        w->sbilgi = test::signInRecord();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        setOuterWidth(*w, width);
        return w;
    }

    // The rule looks at the window's outer width, frame included.
    static void setOuterWidth(TForm1 &w, int width)
    {
        // Subtracts the frame's thickness from the wanted outer width. For example, an outer width
        // of 1350 with a 16 px frame resizes the client area to 1334. QTRY_COMPARE waits for the
        // window system to apply the size, and processEvents lets the width handlers run.
        w.resize(width - (w.frameGeometry().width() - w.width()), 652);
        QTRY_COMPARE(w.frameGeometry().width(), width);
        QCoreApplication::processEvents();
    }

    // Enter in the search box with this text; true when the completion step has run.
    static bool search(TForm1 &w, const QString &text)
    {
        // The spy exists before Enter is pressed, so a finish signal emitted during the key press
        // is still counted.
        QSignalSpy done(page(&w), &StockPage::searchFinished);
        searchBox(&w)->setText(text);
        QTest::keyClick(searchBox(&w), Qt::Key_Return);
        // If no search is running right after Enter, the page either refused the text or has
        // already finished; only a finish that was signalled counts as a run.
        if (!page(&w)->searching())
            return done.count() > 0; // refused before it started
        // Waits up to 15 s for the finish signal.
        return done.wait(15000);
    }

private slots:
    void initTestCase()
    {
        // Runs once before all tests; every test depends on this home directory.
        QVERIFY(home.setUp());
    }
    void init()
    {
        // A new server per test, so answers, delays and call counts never carry over.
        server = std::make_unique<FakeServer>();
        // Installs a pause callback that ignores its argument and returns at once, so repeated
        // connection attempts add no waiting.
        setBaglanDenePause([](int) {});
        // Without this, column choices saved by one test's window would change the next test's
        // starting columns.
        QFile::remove(QDir(home.path()).filePath(QStringLiteral("dovrek/grid.ini")));
    }
    void cleanup()
    {
        // The server goes first; the checks that follow must hold whatever it left behind.
        server.reset();
        // No test may have asked the application to exit.
        QVERIFY(!home.exitRequested());
        test::endOfWindowTest();
    }

    // The columns as users know them: order, captions, weights, what is shown and what can be.
    void columnsInOrder()
    {
        // Compares the design list from stokKolonlari with the grid position by position, then the
        // chooser and the fixed style settings.
        auto w = window();
        QVERIFY(w);
        GridView *g = grid(w.get());
        QCOMPARE(g->objectName(), QStringLiteral("cxGrid1"));
        QCOMPARE(g->view()->objectName(), QStringLiteral("cxGrid1DBTableView1"));
        QCOMPARE(g->dataset(), &page(w.get())->stok);
        // field|caption|weight|start: + shown, - hidden, x hidden and never offered
        const QStringList expected = {"DURUM|Durum|1|+", "Depo2||1|x", "OEM1|Oem1|2|-", "OEM2|Oem2|2|-", "OEM3|Oem3|2|-",
            "BARKOD|OemNo|2|+", "URETICIKODU|Üretici Kod|2|+", "FINISHKOD|Kod|2|-", "ADI|Açıklama|4|+", "OEM4|Oem4|2|-",
            "STOK_STOKNO||1|x", "RESIM|Resim|1|+", "BARKOD_BARKODNO||1|x", "DIGERADI|Diğer Adı|3|-", "DPKOD||2|x",
            "OEMNO|Oem No|2|-", "BIRIM|Birim|1|-", "MARKA|Marka|2|+", "MODEL|Model|2|+", "ANAGRUP|Ana Grup|2|-",
            "OZELKOD|Özel Kod|2|-", "KALAN||1|x", "PKOD||1|x", "KDV||1|-", "ALINANSIPARIS||1|x", "VERILENSIPARIS||1|x",
            "LISTEFIYAT1|Liste Fiyatı|2|-", "KAMPFIYAT|Kampanyalı Fiyat|2|-", "FIYAT|Liste Fiyatı|2|-", "Y|Yeni|1|+",
            "K|Kampanyalı|1|+", "INDIRIMYAZI|İndirim Oran|2|+", "NETFIYAT|Net Fiyatı|2|-", "KDVDAHIL|KDV Dahil Fiyat|3|+",
            "FiyatBilgisi|Fiyat Bilgisi|2|+"};
        // At start, before any width rule: the design's own visibility.
        const std::vector<GridColumn> design = stokKolonlari();
        // The expected list has 35 entries: 8 marked x, and 27 marked + or -.
        QStringList actual;
        for (size_t c = 0; c < design.size(); ++c) {
            const GridColumn &d = design[c];
            // A column without a field is named by its object name with the view prefix cut off.
            // For example, "cxGrid1DBTableView1Depo2" gives "Depo2".
            const QString name = d.field.isEmpty() ? d.objectName.mid(int(strlen("cxGrid1DBTableView1"))) : d.field;
            // Marks visible columns "+", hidden customizable ones "-", and hidden non-customizable
            // ones "x".
            actual << QStringLiteral("%1|%2|%3|%4").arg(name, d.caption).arg(d.weight).arg(
                d.visible ? QStringLiteral("+") : d.customizable ? QStringLiteral("-") : QStringLiteral("x"));
            // The grid's columns must carry the same object names in the same order as the design.
            QCOMPARE(g->column(int(c))->objectName(), QStringLiteral("cxGrid1DBTableView1") + name);
            QCOMPARE(g->column(int(c))->isCustomizable(), d.customizable);
        }
        QCOMPARE(actual, expected);

        // The chooser offers exactly the customizable ones, then the compact rows.
        std::unique_ptr<QMenu> chooser(g->createColumnChooser());
        // The 27 customizable columns, plus two further actions, the last of which is the
        // compact-rows toggle.
        QCOMPARE(chooser->actions().size(), 27 + 2);
        QCOMPARE(chooser->actions().last(), g->compactRowsAction());
        // Columns marked x, such as STOK_STOKNO, get no action in the chooser.
        QVERIFY(!chooser->findChild<QAction *>(QStringLiteral("cxGrid1DBTableView1STOK_STOKNO")));

        // Settings that carry meaning.
        const GridStyle &s = g->gridStyle();
        // Header height, row and selection colours, header colours, grid lines and cell font are
        // all pinned to exact values.
        QCOMPARE(s.headerHeight, 40);
        QCOMPARE(s.evenRow, QColor(239, 239, 239));
        QCOMPARE(s.oddRow, QColor(Qt::white));
        QCOMPARE(s.selection, QColor(210, 240, 249));
        QCOMPARE(s.selectionText, QColor(Qt::black));
        QCOMPARE(s.header, QColor(46, 49, 146));
        QCOMPARE(s.headerText, QColor(Qt::white));
        QCOMPARE(s.indicator, QColor(66, 66, 66));
        QCOMPARE(s.gridLine, QColor(210, 225, 242));
        QCOMPARE(s.cellFont.family(), QStringLiteral("Arial"));
        QCOMPARE(s.cellFont.pixelSize(), 13);
        QVERIFY(g->isFooterVisible());
        // Cells are read-only and a click selects the whole row.
        QCOMPARE(g->view()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(g->view()->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    // What the user showed or hid through the chooser is there again at the next start.
    void columnChoicesSurviveARestart()
    {
        {
            // This window lives only inside the braces, so it is destroyed before the second
            // window is built and reads the saved choices.
            auto w = window();
            QVERIFY(w);
            GridView *g = grid(w.get());
            QVERIFY(g->setColumnVisibleByUser(g->columnIndex(QStringLiteral("MARKA")), false));
            QVERIFY(g->setColumnVisibleByUser(g->columnIndex(QStringLiteral("OEM2")), true));
            // A non-customizable column refuses the change (false), and after the restart it is
            // still hidden.
            QVERIFY(!g->setColumnVisibleByUser(g->columnIndex(QStringLiteral("STOK_STOKNO")), true));
        }
        auto w = window();
        QVERIFY(w);
        QVERIFY(!grid(w.get())->column(QStringLiteral("MARKA"))->isVisible());
        QVERIFY(grid(w.get())->column(QStringLiteral("OEM2"))->isVisible());
        QVERIFY(!grid(w.get())->column(QStringLiteral("STOK_STOKNO"))->isVisible());
    }

    void threeLetterRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: nothing is sent
        // Text is trimmed before it is counted: "  AB  " leaves 2 characters and "   " leaves 0,
        // so both are refused. "  ABC " leaves 3 and is sent as "ABC".
        QTest::newRow("empty") << "" << "";
        QTest::newRow("two letters with blanks") << "  AB  " << "";
        QTest::newRow("three blanks") << "   " << "";
        QTest::newRow("three letters") << "ABC" << "ABC";
        QTest::newRow("three letters trimmed") << "  ABC " << "ABC";
    }
    void threeLetterRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        // Every search in this test gets the same 2-row answer.
        server->answer(kSearch, answer(stockTable(2)));
        auto w = window();
        QVERIFY(w);
        QVERIFY(search(*w, QStringLiteral("FREN"))); // a list the warning must leave alone
        QCOMPARE(grid(w.get())->rowCount(), 2);
        // Switching to the orders tab makes it load, so its server method needs an answer.
        server->answer(QStringLiteral("OncekiSiparisler"), answer(test::ordersTable({}))); // the other tab loads too
        MessageRecorder messages;
        // Starting from the other tab shows that a search, refused or not, brings the stock tab to
        // the front.
        child<QTabWidget>(w.get(), "sPageControl1")->setCurrentWidget(child<QWidget>(w.get(), "sonceki"));
        const bool ran = search(*w, typed);
        QCOMPARE(child<QTabWidget>(w.get(), "sPageControl1")->currentWidget(), child<QWidget>(w.get(), "sstoklistesi")); // brought to front either way
        if (sent.isEmpty()) {
            QVERIFY(!ran);
            QCOMPARE(messages.texts(), QStringList{kShortText});
            QCOMPARE(messages.last().type, MsgDlgType::Warning);
            QCOMPARE(messages.last().buttons, MsgDlgButtons(MsgDlgBtn::OK));
            // One call means only the earlier "FREN" search reached the server; the refused text
            // sent nothing.
            QCOMPARE(server->callCount(kSearch), 1);
            QCOMPARE(grid(w.get())->rowCount(), 2);
            QVERIFY(searchBox(w.get())->isEnabled());
        } else {
            QVERIFY(ran);
            QCOMPARE(messages.count(), 0);
            QCOMPARE(server->callCount(kSearch), 2);
            // The first parameter is the trimmed text.
            QCOMPARE(server->calls(kSearch).last().params.at(0).toString(), sent);
        }
    }

    void letterTranslation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Each Turkish letter maps to its plain uppercase Latin letter, in both lower and upper
        // case.
        QTest::newRow("ğ") << "ğ" << "G";
        QTest::newRow("ü") << "ü" << "U";
        QTest::newRow("ş") << "ş" << "S";
        QTest::newRow("ö") << "ö" << "O";
        QTest::newRow("ç") << "ç" << "C";
        QTest::newRow("Ğ") << "Ğ" << "G";
        QTest::newRow("Ü") << "Ü" << "U";
        QTest::newRow("Ş") << "Ş" << "S";
        QTest::newRow("İ") << "İ" << "I";
        QTest::newRow("Ö") << "Ö" << "O";
        QTest::newRow("Ç") << "Ç" << "C";
        QTest::newRow("dotless ı") << "ı" << "I";
        // Plain dotted i also becomes I, not the dotted capital İ.
        QTest::newRow("dotted i") << "i" << "I";
        // Letters outside the table are uppercased; digits and punctuation pass unchanged.
        QTest::newRow("other letters pass") << "a1-/.x" << "A1-/.X";
        QTest::newRow("a phrase") << "yağ filtresi çıkış" << "YAG FILTRESI CIKIS";
    }
    void letterTranslation()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // The window is never shown or signed in; the box translates even so.
        TForm1 w(config());
        type(searchBox(&w), typed);
        QCOMPARE(searchBox(&w)->text(), shown);
        // aramaHarfleri is the same mapping as a function, and it must agree with what the box
        // shows.
        QCOMPARE(aramaHarfleri(typed), shown);
    }

    // What is typed is what the server gets: none of the table's letters reaches it.
    void translatedTextReachesTheServer()
    {
        // A one-row answer is enough; only the text that reaches the server matters here.
        server->answer(kSearch, answer(stockTable(1)));
        auto w = window();
        QVERIFY(w);
        QSignalSpy done(page(w.get()), &StockPage::searchFinished);
        // Typed key by key, so the box translates the letters before the search reads its text.
        type(searchBox(w.get()), QStringLiteral("çığ şöü"));
        QTest::keyClick(searchBox(w.get()), Qt::Key_Return);
        QVERIFY(done.wait(10000));
        // "çığ şöü" reaches the server as "CIG SOU", with the blank kept.
        QCOMPARE(server->calls(kSearch).first().params.at(0).toString(), QStringLiteral("CIG SOU"));
    }

    void searchFillsTheGridAndSelectsTheText()
    {
        // Three parts with stock numbers 10, 11 and 12.
        std::vector<StockPart> parts(3);
        for (int i = 0; i < 3; ++i)
            parts[size_t(i)].stokno = 10 + i;
        server->answer(kSearch, answer(stockTable(parts)));
        // A 300 ms delay keeps the search running long enough for the searching state to be
        // checked.
        server->delay(kSearch, 300);
        auto w = window();
        QVERIFY(w);
        // Set after the window is built; the search must read the record at search time, since the
        // value shows up in the call's second parameter.
        w->sbilgi.setCARINO(4711);
        MessageRecorder messages;
        QSignalSpy done(page(w.get()), &StockPage::searchFinished);
        searchBox(w.get())->setText(QStringLiteral(" FREN "));
        // The box's position before Enter, compared once the indicator has appeared.
        const QPoint boxAt = searchBox(w.get())->mapTo(w.get(), QPoint());
        QTest::keyClick(searchBox(w.get()), Qt::Key_Return);

        // Searching: box disabled, indicator up, grid let go of the list.
        QVERIFY(page(w.get())->searching());
        QVERIFY(!searchBox(w.get())->isEnabled());
        QVERIFY(child<QWidget>(w.get(), "gifstokara")->isVisible());
        // The grid is detached from the dataset while it reloads, and attached again at the end.
        QVERIFY(!grid(w.get())->isAttached());
        QCoreApplication::processEvents();
        QCOMPARE(searchBox(w.get())->mapTo(w.get(), QPoint()), boxAt); // the indicator does not push the box
        QVERIFY(done.wait(10000));

        // For this successful search, the signal's first argument is false.
        QCOMPARE(done.first().first().toBool(), false);
        QCOMPARE(messages.count(), 0);
        QVERIFY(grid(w.get())->isAttached());
        QCOMPARE(grid(w.get())->rowCount(), 3);
        QCOMPARE(test::tabCaption(w.get(), "sstoklistesi"), QStringLiteral("3=Stok Listesi"));
        QVERIFY(searchBox(w.get())->isEnabled());
        QVERIFY(child<QWidget>(w.get(), "gifstokara")->isHidden());
        // The selection keeps the box's own untrimmed text, even though the server got "FREN".
        QCOMPARE(searchBox(w.get())->selectedText(), QStringLiteral(" FREN "));
        QCOMPARE(w->focusWidget(), searchBox(w.get()));
        // Money columns use kMoneyFormat, while the stock number column has no display format.
        QCOMPARE(page(w.get())->stok.fieldByName(QStringLiteral("NETFIYAT")).displayFormat(), kMoneyFormat);
        QVERIFY(page(w.get())->stok.fieldByName(QStringLiteral("STOK_STOKNO")).displayFormat().isEmpty());
        QVERIFY(!w->bagc.connected()); // its own clone, not the main connection

        const WireRequest call = server->calls(kSearch).first();
        QCOMPARE(call.params.at(0).toString(), QStringLiteral("FREN"));
        // The second parameter is the sign-in record in wire form, carrying the customer number
        // set above.
        QCOMPARE(TSonucBilgisi::fromWire(*call.params.at(1).toObject())->CARINO(), 4711);

        // The next typed text replaces the whole old one.
        QTest::keyClicks(searchBox(w.get()), QStringLiteral("disk"));
        QCOMPARE(searchBox(w.get())->text(), QStringLiteral("DISK"));
    }

    void emptyAndSingleAnswers_data()
    {
        QTest::addColumn<int>("rows");
        // Zero rows and one row are the edge cases: zero must not warn, and one must not open the
        // part.
        QTest::newRow("no rows") << 0;
        QTest::newRow("one row") << 1;
    }
    void emptyAndSingleAnswers()
    {
        QFETCH(int, rows);
        server->answer(kSearch, answer(stockTable(rows)));
        auto w = window();
        QVERIFY(w);
        MessageRecorder messages;
        QVERIFY(search(*w, QStringLiteral("YOKBOYLE")));
        // The caption shows the row count before "=", here "0=Stok Listesi" or "1=Stok Listesi".
        QCOMPARE(test::tabCaption(w.get(), "sstoklistesi"), QString::number(rows) + QStringLiteral("=Stok Listesi"));
        QCOMPARE(grid(w.get())->rowCount(), rows);
        // A short wait gives any deferred dialog or picture request time to appear before the
        // absence checks.
        QTest::qWait(50);
        QCOMPARE(messages.count(), 0);
        QVERIFY(!QApplication::activeModalWidget()); // one row opens nothing by itself
        // ResimVer5 is the call made when a part is opened, so no call means nothing was opened.
        QCOMPARE(server->callCount(QStringLiteral("ResimVer5")), 0);
        QVERIFY(page(w.get())->limitNote()->isHidden());
    }

    void failureEmptiesTheListAndSaysSo_data()
    {
        QTest::addColumn<bool>("refused");
        // "No connection" makes pings fail, so the search method is never called; "server error"
        // reaches the method, which then fails.
        QTest::newRow("no connection") << true;
        QTest::newRow("server error") << false;
    }
    void failureEmptiesTheListAndSaysSo()
    {
        QFETCH(bool, refused);
        server->answer(kSearch, answer(stockTable(4)));
        auto w = window();
        QVERIFY(w);
        QVERIFY(search(*w, QStringLiteral("FREN")));
        QCOMPARE(grid(w.get())->rowCount(), 4);

        if (refused)
            server->failPings(11);
        else
            server->fail(kSearch, QStringLiteral("tablo kilitli"));
        MessageRecorder messages;
        int rowsWhileShown = -1;
        // Records the grid's row count at the moment the message is raised, to show the list was
        // emptied first.
        messages.onMessage([&](const MessageRequest &) { rowsWhileShown = grid(w.get())->rowCount(); });
        QVERIFY(search(*w, QStringLiteral("BALATA")));
        // Both kinds of failure give the same connection error text.
        QCOMPARE(messages.texts(), QStringList{kBaglantiKurulamiyor});
        QCOMPARE(messages.last().type, MsgDlgType::Error);
        QCOMPARE(messages.last().buttons, MsgDlgButtons(MsgDlgBtn::OK));
        QCOMPARE(rowsWhileShown, 0); // emptied before the message
        QCOMPARE(page(w.get())->stok.recordCount(), 0);
        // After a failure the caption has no count, unlike the "0=" shown for an empty answer.
        QCOMPARE(test::tabCaption(w.get(), "sstoklistesi"), QStringLiteral("Stok Listesi"));
        QVERIFY(searchBox(w.get())->isEnabled());
        QVERIFY(child<QWidget>(w.get(), "gifstokara")->isHidden());
        QCOMPARE(searchBox(w.get())->selectedText(), QStringLiteral("BALATA"));
        QCOMPARE(w->focusWidget(), searchBox(w.get()));
        // Only the server error adds a second call to the search method.
        QCOMPARE(server->callCount(kSearch), refused ? 1 : 2);
    }

    // One search at a time: while it runs, Enter, "Ara", "Temizle" and resizing change nothing.
    void buttonsAreInertWhileSearching()
    {
        // After a first search of 5 rows, the next answer has 7 rows and a 400 ms delay, so the
        // buttons can be pressed during it.
        server->answer(kSearch, answer(stockTable(5)));
        auto w = window();
        QVERIFY(w);
        QVERIFY(search(*w, QStringLiteral("FREN")));
        server->answer(kSearch, answer(stockTable(7)));
        server->delay(kSearch, 400);
        MessageRecorder messages;
        QSignalSpy done(page(w.get()), &StockPage::searchFinished);
        QTest::keyClick(searchBox(w.get()), Qt::Key_Return);
        QVERIFY(page(w.get())->searching());

        // "Ara" (SpeedButton2), "Temizle" (SpeedButton1), a second Enter and a direct key-press
        // call, all while the search runs.
        toolButton(w.get(), "SpeedButton2")->click();
        toolButton(w.get(), "SpeedButton1")->click();
        QTest::keyClick(searchBox(w.get()), Qt::Key_Return);
        page(w.get())->araeditKeyPress();
        // The text is unchanged, so "Temizle" did nothing, and the caption still shows the old 5
        // rows.
        QCOMPARE(searchBox(w.get())->text(), QStringLiteral("FREN"));
        QCOMPARE(test::tabCaption(w.get(), "sstoklistesi"), QStringLiteral("5=Stok Listesi"));
        // 1000 px is narrow, but the layout must not change while the search runs.
        setOuterWidth(*w, 1000); // narrow, but not now
        QCOMPARE(grid(w.get())->rowHeight(), kGenisSatir);

        QVERIFY(done.wait(10000));
        // One finish and two calls in all: none of the extra presses started a search.
        QCOMPARE(done.count(), 1);
        QCOMPARE(server->callCount(kSearch), 2);
        QCOMPARE(test::tabCaption(w.get(), "sstoklistesi"), QStringLiteral("7=Stok Listesi"));
        // The narrow row height arrives after the search ends, applying the resize that was held
        // back.
        QCOMPARE(grid(w.get())->rowHeight(), kDarSatir); // the resize it skipped, once it ended
        QCOMPARE(messages.count(), 0);

        // Idle again: "Temizle" empties the list, the filters and the box.
        child<QTabWidget>(w.get(), "sPageControl1")->setCurrentWidget(child<QWidget>(w.get(), "ssepet"));
        const int marka = grid(w.get())->columnIndex(QStringLiteral("MARKA"));
        // Filters MARKA on the key of row 0's value; the row count stays 7, so every row of this
        // table passes, and only the filter state changes.
        grid(w.get())->proxy()->setColumnFilter(marka, {grid(w.get())->proxy()->filterKey(0, marka)});
        QCOMPARE(grid(w.get())->rowCount(), 7);
        toolButton(w.get(), "SpeedButton1")->click();
        QCOMPARE(page(w.get())->stok.recordCount(), 0);
        QCOMPARE(test::tabCaption(w.get(), "sstoklistesi"), QStringLiteral("Stok Listesi"));
        QCOMPARE(child<QTabWidget>(w.get(), "sPageControl1")->currentWidget(), child<QWidget>(w.get(), "sstoklistesi"));
        QVERIFY(!grid(w.get())->proxy()->isFiltered(marka));
        QVERIFY(searchBox(w.get())->text().isEmpty());
        QCOMPARE(w->focusWidget(), searchBox(w.get()));

        // "Ara" behaves as Enter.
        searchBox(w.get())->setText(QStringLiteral("DISK"));
        // No delay for this last search, so the wait returns quickly.
        server->delay(kSearch, 0);
        toolButton(w.get(), "SpeedButton2")->click();
        QVERIFY(done.wait(10000));
        QCOMPARE(server->calls(kSearch).last().params.at(0).toString(), QStringLiteral("DISK"));
    }

    // A change of customer during a search empties the list once the search has ended.
    void customerChangeWaitsForTheSearch()
    {
        server->answer(kSearch, answer(stockTable(6)));
        server->delay(kSearch, 300);
        auto w = window();
        QVERIFY(w);
        QSignalSpy done(page(w.get()), &StockPage::searchFinished);
        searchBox(w.get())->setText(QStringLiteral("FREN"));
        QTest::keyClick(searchBox(w.get()), Qt::Key_Return);
        // Called while the search is still running.
        page(w.get())->customerChanged();
        QVERIFY(done.wait(10000));
        // The list ends empty with a "0=" caption, while "Temizle" leaves the caption with no
        // count at all.
        QCOMPARE(page(w.get())->stok.recordCount(), 0);
        QCOMPARE(test::tabCaption(w.get(), "sstoklistesi"), QStringLiteral("0=Stok Listesi"));
    }

    void rowLimitIsShown_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("shown");
        // The boundary at the cap: one row below it keeps the note hidden, and exactly the cap
        // shows it.
        QTest::newRow("one under the limit") << kStockSearchRowCap - 1 << false;
        QTest::newRow("at the limit") << kStockSearchRowCap << true;
    }
    void rowLimitIsShown()
    {
        QFETCH(int, rows);
        QFETCH(bool, shown);
        server->answer(kSearch, answer(stockTable(rows)));
        auto w = window();
        QVERIFY(w);
        QVERIFY(search(*w, QStringLiteral("FREN")));
        QCOMPARE(test::tabCaption(w.get(), "sstoklistesi"), QString::number(rows) + QStringLiteral("=Stok Listesi"));
        QLabel *limit = w->findChild<QLabel *>(QStringLiteral("aramasiniri"));
        QVERIFY(limit);
        QCOMPARE(limit->isVisible(), shown);
        // The note names 1000 in its text, whether shown or hidden.
        QVERIFY(limit->text().contains(QStringLiteral("1000")));
        toolButton(w.get(), "SpeedButton1")->click();
        // "Temizle" hides the note again.
        QVERIFY(limit->isHidden());
    }

    void widthRule_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("narrow");
        // The boundary lies at outer width 1152: 1152 and below are narrow, and 1153 and above are
        // wide.
        QTest::newRow("1152 narrow") << 1152 << true;
        QTest::newRow("1153 wide") << 1153 << false;
        QTest::newRow("1024 narrow") << 1024 << true;
        QTest::newRow("1350 wide") << 1350 << false;
    }
    void widthRule()
    {
        QFETCH(int, windowWidth);
        QFETCH(bool, narrow);
        auto w = window(windowWidth);
        QVERIFY(w);
        QCOMPARE(w->frameGeometry().width(), windowWidth);
        GridView *g = grid(w.get());
        const auto visible = [g](const char *c) { return g->column(QString::fromLatin1(c))->isVisible(); };
        // Narrow shows the combined price cell and hides the separate price columns; wide does the
        // opposite.
        QCOMPARE(visible("FiyatBilgisi"), narrow);
        for (const char *c : {"NETFIYAT", "KAMPFIYAT", "LISTEFIYAT1"})
            QCOMPARE(visible(c), !narrow);
        QCOMPARE(visible("KDVDAHIL"), !narrow); // shown at start, kept by the wide layout
        // Narrow rows are 100 px high so the combined cell's lines fit; wide rows are 50 px.
        QCOMPARE(g->rowHeight(), narrow ? 100 : 50);

        // Weight x unit; narrow, the combined cell's width comes off the grid's first. Wide, a
        // column whose caption would be cut takes what it needs from the others' share.
        const int price = g->columnIndex(QStringLiteral("FiyatBilgisi"));
        const int priceWidth = g->column(price)->width();
        int weights = 0;
        for (int c : g->visibleColumns())
            if (!narrow || c != price)
                weights += g->column(c)->weight();
        // The unit is (grid width − combined cell width when narrow − 30) / the summed weights.
        // For example, a wide grid 1300 px across with weights summing to 26 gives (1300 − 30) /
        // 26 = 48 by integer division.
        const int unit = (g->width() - (narrow ? priceWidth : 0) - 30) / weights;
        if (narrow) {
            for (int c : g->visibleColumns())
                if (c != price)
                    QCOMPARE(g->column(c)->width(), g->column(c)->weight() * unit);
        } else {
            int total = 0, widest = 0;
            for (int c : g->visibleColumns()) {
                const int width = g->column(c)->width();
                // Wide columns may differ from weight × unit, but no column may fall below its
                // header's caption floor.
                QVERIFY2(width >= g->header()->captionFloor(c), qPrintable(g->column(c)->caption()));
                total += width;
                widest = std::max(widest, width);
            }
            // The total may drift by at most one pixel per visible column from the weighted sum,
            // which allows for rounding and borrowing.
            QVERIFY(total <= weights * unit + int(g->visibleColumns().size()));
            QVERIFY(total >= weights * unit - int(g->visibleColumns().size()));
            // ADI, the only column of weight 4, stays the widest.
            QCOMPARE(g->column(QStringLiteral("ADI"))->width(), widest);
        }
        if (narrow) {
            // 150 px, wider when the grid's font needs it for a campaign line of six-digit prices;
            // and nothing behind the horizontal scroll bar.
            QVERIFY(priceWidth >= 150);
            QVERIFY(QFontMetrics(g->gridStyle().cellFont).horizontalAdvance(QStringLiteral("Kampanyalı Fiyat: 999.999,99"))
                <= priceWidth - 20);
            int total = 0;
            for (int c : g->visibleColumns())
                total += g->column(c)->width();
            // The columns fit the viewport, so nothing lies behind the horizontal scroll bar.
            QVERIFY(total <= g->view()->viewport()->width());

            // The OE columns get their narrow width even while hidden, for when the user shows them.
            g->setColumnVisibleByUser(g->columnIndex(QStringLiteral("OEM1")), true);
            QCOMPARE(g->column(QStringLiteral("OEM1"))->width(), 80);
        }
    }

    // The wide layout leaves a hidden "KDV Dahil Fiyat" hidden; narrow hides it.
    void wideLayoutKeepsTheVatColumnAsChosen()
    {
        auto w = window(1350);
        QVERIFY(w);
        GridView *g = grid(w.get());
        QVERIFY(g->setColumnVisibleByUser(g->columnIndex(QStringLiteral("KDVDAHIL")), false));
        // 1300 px is still wide, so the wide layout runs again and must respect the user's hidden
        // column.
        setOuterWidth(*w, 1300);
        QVERIFY(!g->column(QStringLiteral("KDVDAHIL"))->isVisible());
        QVERIFY(g->column(QStringLiteral("NETFIYAT"))->isVisible());
    }

    void priceCell_data()
    {
        // An empty optional stands for a part with no campaign value at all.
        QTest::addColumn<std::optional<double>>("campaign");
        QTest::addColumn<QString>("text");
        // Zero and a missing campaign both leave out the campaign line; 0.01, the smallest step,
        // shows it. Every line, the last included, ends in "\r\n", with dot thousands and comma
        // decimals.
        QTest::newRow("no campaign") << std::optional<double>(0.0)
                                     << "Liste Fiyatı: 1.234,50\r\nNetFiyat: 987,60\r\nKDV li Fiyat: 1.185,12\r\n";
        QTest::newRow("missing campaign") << std::optional<double>()
                                          << "Liste Fiyatı: 1.234,50\r\nNetFiyat: 987,60\r\nKDV li Fiyat: 1.185,12\r\n";
        QTest::newRow("campaign of 0,01")
            << std::optional<double>(0.01)
            << "Liste Fiyatı: 1.234,50\r\nKampanyalı Fiyat: 0,01\r\nNetFiyat: 987,60\r\nKDV li Fiyat: 1.185,12\r\n";
        QTest::newRow("campaign")
            << std::optional<double>(1111.0)
            << "Liste Fiyatı: 1.234,50\r\nKampanyalı Fiyat: 1.111,00\r\nNetFiyat: 987,60\r\nKDV li Fiyat: 1.185,12\r\n";
    }
    void priceCell()
    {
        QFETCH(std::optional<double>, campaign);
        QFETCH(QString, text);
        StockPart part;
        part.kampanya = campaign;
        Dataset ds;
        // A one-part table loaded into a standalone dataset; the text function needs only the row,
        // not a grid.
        ds.load(*stockTable({part}));
        const GridRow row(&ds, 0);
        QCOMPARE(fiyatBilgisiMetni(row), text);

        // Painted: the grid's fill for the row, one band of ink per line, right-aligned 10 px in.
        const GridStyle style;
        const QRect rect(0, 0, 240, 100);
        // Even and odd visual rows get different fills, and selection overrides both.
        struct Case {
            int visualRow;
            bool selected;
            QColor fill;
        };
        for (const Case &c : {Case{0, false, style.evenRow}, Case{1, false, style.oddRow}, Case{1, true, style.selection}}) {
            QImage img(rect.size(), QImage::Format_RGB32);
            // Magenta differs from every fill, so any pixel the cell function leaves unpainted
            // would count as ink.
            img.fill(Qt::magenta);
            {
                QPainter p(&img);
                p.setFont(style.cellFont);
                fiyatBilgisiCiz(p, GridCellContext{rect, row, c.visualRow, c.selected, &style});
            }
            // Both corners hold the fill, so the whole rectangle was painted.
            QCOMPARE(QColor(img.pixel(0, 0)), c.fill);
            QCOMPARE(QColor(img.pixel(rect.right(), rect.bottom())), c.fill);
            const Ink ink = inkOf(img, rect, c.fill.rgb());
            // One band per "\r\n": 3 lines without a campaign and 4 with one.
            QCOMPARE(ink.bands, int(text.count(QStringLiteral("\r\n"))));
            // The rightmost ink must fall 10 to 13 px in from the right edge.
            QVERIFY2(ink.right <= rect.right() - 10 && ink.right >= rect.right() - 13, qPrintable(QString::number(ink.right)));
            QVERIFY(ink.left > 20); // nothing elided or wrapped to the left edge
        }
    }

    // The grid paints the combined cell through its own delegate too.
    void priceCellInTheGrid()
    {
        StockPart withCampaign;
        withCampaign.kampanya = 5.0;
        // Row 0 has no campaign and row 1 has a campaign of 5.
        server->answer(kSearch, answer(stockTable({StockPart{}, withCampaign})));
        // 1100 px is narrow, so the combined column is visible.
        auto w = window(1100);
        QVERIFY(w);
        QVERIFY(search(*w, QStringLiteral("FREN")));
        GridView *g = grid(w.get());
        const int c = g->columnIndex(QStringLiteral("FiyatBilgisi"));
        QVERIFY(g->isColumnVisible(c));
        // Focusing row 0 gives it the selection fill, and row 1 keeps the odd-row fill.
        g->setFocusedRecord(0);
        QAbstractItemView *v = g->view();
        v->scrollTo(g->proxy()->index(0, c));
        const QImage shot = v->viewport()->grab().toImage();
        for (int r = 0; r < 2; ++r) {
            // The last 2 px at the right and bottom are trimmed, so grid lines are not counted as
            // ink.
            const QRect cell = v->visualRect(g->proxy()->index(r, c)).adjusted(0, 0, -2, -2);
            QVERIFY(shot.rect().contains(cell));
            const QColor fill = r == 0 ? g->gridStyle().selection : g->gridStyle().oddRow;
            QCOMPARE(QColor(shot.pixel(cell.topLeft() + QPoint(1, 1))), fill);
            // The selected row has no campaign and shows 3 lines; the other row shows 4.
            QCOMPARE(inkOf(shot, cell, fill.rgb()).bands, r == 0 ? 3 : 4);
        }
    }

    void doubleClickAndMenuOpenThePart()
    {
        std::vector<StockPart> parts(3);
        for (int i = 0; i < 3; ++i) {
            // Stock numbers 70, 71 and 72, so each call can be tied to its row.
            parts[size_t(i)].stokno = 70 + i;
            parts[size_t(i)].adi = QStringLiteral("PARÇA %1").arg(i);
        }
        server->answer(kSearch, answer(stockTable(parts)));
        // The picture call that opening a part makes gets an int64 zero and an empty stream.
        server->answer(QStringLiteral("ResimVer5"), {WireValue::int64(0), WireValue::stream({})});
        auto w = window();
        QVERIFY(w);
        QVERIFY(search(*w, QStringLiteral("PARCA")));
        GridView *g = grid(w.get());
        // Rejects only the part dialog, so other modal windows are left alone.
        const auto closeDialog = [](QWidget *modal) {
            if (auto *d = qobject_cast<Tstokayarinti *>(modal))
                d->reject();
        };

        // Double click on the third row.
        QAbstractItemView *v = g->view();
        const QRect cell = v->visualRect(g->proxy()->index(2, g->columnIndex(QStringLiteral("ADI"))));
        testing::whenModalShown(closeDialog);
        // A single click selects the row before the double click opens it.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, cell.center());
        // Polled until the part dialog has requested its picture.
        QTRY_COMPARE(server->callCount(QStringLiteral("ResimVer5")), 1);
        QCOMPARE(server->calls(QStringLiteral("ResimVer5")).last().params.at(0).toInt32(), 72);
        // Opening the part also moved the dataset's current record to the clicked row.
        QCOMPARE(page(w.get())->stok.fieldByName(QStringLiteral("STOK_STOKNO")).asInteger(), 72);

        // "Sepete Ekle" opens the focused row.
        g->setFocusedRecord(1);
        QAction *s2 = nullptr;
        for (QAction *a : child<QMenu>(w.get(), "popstok")->actions())
            if (a->objectName() == QLatin1String("S2"))
                s2 = a;
        QVERIFY(s2);
        testing::whenModalShown(closeDialog);
        s2->trigger();
        // Checked right after trigger() returns, with no polling.
        QCOMPARE(server->callCount(QStringLiteral("ResimVer5")), 2);
        QCOMPARE(server->calls(QStringLiteral("ResimVer5")).last().params.at(0).toInt32(), 71);
    }

    // User types through the real sign-in: salespeople get the stock columns, type 4 loses the
    // campaign columns (and the wide layout keeps them away).
    void userTypeColumns_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("salesperson");
        QTest::addColumn<bool>("campaign");
        // Types 1 and 2 are salespeople; only type 4 loses the campaign columns.
        QTest::newRow("1") << 1 << true << true;
        QTest::newRow("2") << 2 << true << true;
        QTest::newRow("3") << 3 << false << true;
        QTest::newRow("4") << 4 << false << false;
    }
    // A column without a caption of its own is called by its field name, in the header as in the
    // column chooser (the salespeople's columns among them).
    void columnsWithoutCaptionShowTheirFieldName()
    {
        auto w = window();
        QVERIFY(w);
        GridView *g = grid(w.get());
        // Applies type 1's column rules directly, which makes the salespeople's columns visible
        // without a sign-in.
        applyColumnRules(userTypeAdaptation(1).columns, UserGrid::Stock, *g);
        std::unique_ptr<QMenu> chooser(g->createColumnChooser());
        for (const char *f : {"KALAN", "ALINANSIPARIS", "VERILENSIPARIS", "KDV"}) {
            const QString field = QString::fromLatin1(f);
            // The header text is the field name itself.
            QCOMPARE(g->view()->model()->headerData(g->columnIndex(field), Qt::Horizontal).toString(), field);
            const auto *offered = chooser->findChild<QAction *>(QStringLiteral("cxGrid1DBTableView1") + field);
            QVERIFY2(offered, f);
            QCOMPARE(offered->text(), field);
        }
    }

    void userTypeColumns()
    {
        QFETCH(int, type);
        QFETCH(bool, salesperson);
        QFETCH(bool, campaign);
        // The window's IP lookup goes to this local service, set through ipHost below.
        test::IpService ip;
        ScopedIdentitySources identity(test::testIdentity());
        {
            // Writes the settings file the sign-in form reads, with a name, a password and one
            // more key, before the window is created.
            QDir().mkpath(QFileInfo(Tgirisform::ayarDosyasi()).absolutePath());
            QFile ini(Tgirisform::ayarDosyasi());
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[kullanici]\nisim=BAYI1\nsifre=GIZLI1\nhat\xc4\xb1rla=1\n");
        }
        // The sign-in call returns a record of the row's user type.
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(test::signInRecord(UserType(type)).toWire())});
        // A one-column, one-row customer table with CARINO 900 answers the customer search.
        auto customer = std::make_shared<TableData>();
        customer->columns.emplace_back(FieldDef{QStringLiteral("CARINO"), FieldType::Int32});
        customer->columns[0].appendInt(900);
        customer->rowCount = 1;
        server->answer(QStringLiteral("CariAra"), {WireValue::table(customer)});
        if (salesperson) {
            // Only salespeople get the status counts and a chosen first customer.
            test::answerStatusCounts(*server);
            test::chooseCustomer(0);
        }
        MessageRecorder messages; // the first load's steps have no answers here
        DeploymentConfig c = config();
        c.ipHost = ip.host();
        TForm1 w(c);
        // Clicks the sign-in form's button; if the form is still open after 20 s, it is rejected
        // so the test cannot hang.
        testing::whenModalShown([](QWidget *modal) {
            if (auto *giris = qobject_cast<Tgirisform *>(modal)) {
                giris->Button1->click();
                QTimer::singleShot(20000, giris, &QDialog::reject);
            }
        });
        // FormCreate runs the real sign-in before the window is shown.
        QVERIFY(w.FormCreate());
        w.resize(1350, 652);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Confirms the user type came from the server's record.
        QCOMPARE(w.sbilgi.MusteriTipi(), type);

        GridView *g = grid(&w);
        std::unique_ptr<QMenu> chooser(g->createColumnChooser());
        const auto offered = [&chooser](const char *field) {
            return chooser->findChild<QAction *>(QStringLiteral("cxGrid1DBTableView1") + QString::fromLatin1(field)) != nullptr;
        };
        // The salespeople's stock columns are both visible and offered only for salespeople.
        for (const char *f : {"KALAN", "ALINANSIPARIS", "VERILENSIPARIS"}) {
            QCOMPARE(g->column(QString::fromLatin1(f))->isVisible(), salesperson);
            QCOMPARE(offered(f), salesperson);
        }
        // The campaign columns K and KAMPFIYAT are both visible and offered unless the type drops
        // them.
        for (const char *f : {"K", "KAMPFIYAT"}) {
            QCOMPARE(g->column(QString::fromLatin1(f))->isVisible(), campaign);
            QCOMPARE(offered(f), campaign);
        }
        // Waits up to 15 s for background jobs to end before the window on the stack is destroyed.
        QVERIFY(JobGuard::waitForIdle(15000));
    }
};

// Creates the application the widget tests need and runs every private slot of TestStockTab.
QTEST_MAIN(TestStockTab)
#include "tst_stocktab.moc"
