/*
 * Tests the quick order window against a scripted server. Lists are pasted or opened from a file,
 * matched by code, previewed, chosen, edited, deleted and added to the basket, and the window is
 * also reached from the main window's tabs, key, menu and order history. init builds a fresh
 * server for each test and installs the match and add answers. openWindow or mainWindow then
 * builds the windows on that server, and cleanup takes them down in reverse order. Results are
 * read back through the preview's display texts, the window's labels and the requests the server
 * recorded.
 */
#include "fakeserver.h"
#include "orderfixture.h"
#include "stocktable.h"
#include "windowtest.h"

#include "client/history/orderspage.h"
#include "client/quickorder/quickorderwindow.h"
#include "client/shell/tform1.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/baglandene.h"
#include "widgets/grid/gridview.h"
#include "widgets/savedialog.h"
#include "widgets/testing/modalanswerer.h"
#include "wire/catalogue.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace dovrek;
using dovrek::test::child;
using dovrek::test::FakeServer;
using dovrek::test::StockPart;
using dovrek::testing::MessageRecorder;

namespace {

// The price with tax is always net times 1.2, so net 100 gives 120; barkod may differ from the
// catalogue key, as HF300 shows "HF 300" and "HF-300".
StockPart part(int stokno, const char *code, double net)
{
    StockPart p;
    p.stokno = stokno;
    p.barkod = QString::fromUtf8(code);
    p.adi = QStringLiteral("PARÇA %1").arg(stokno);
    p.net = net;
    p.kdvDahil = net * 1.2;
    return p;
}

// The catalogue the scripted server matches codes in, exactly as typed: HF300 names two parts.
const std::multimap<QString, StockPart> &catalogue()
{
    // equal_range keeps equal keys in insertion order, so the two HF300 candidates come out as HF
    // 300 then HF-300, the order the preview's "Seçiniz" text and the chooser's Down key rely on.
    static const std::multimap<QString, StockPart> parts{
        {"04E-115-561", part(1, "04E-115-561", 100)},
        {"X-9", part(2, "X-9", 12.5)},
        {"HF300", part(3, "HF 300", 40)},
        {"HF300", part(4, "HF-300", 45)},
    };
    return parts;
}

// The second parameter is the table of lines; column 0 holds the codes, and the first parameter is
// the number compared with 101 in the tests.
QStringList codesOfRequest(const WireRequest &r)
{
    QStringList codes;
    const auto t = r.params.at(1).toTable();
    for (int i = 0; i < t->rowCount; ++i)
        codes << t->columns[0].stringAt(i);
    return codes;
}

// Each row becomes stock number x quantity, e.g. a row of 4 and 3.0 prints "4x3", since arg on a
// double drops the trailing zero.
QString linesOfRequest(const WireRequest &r)
{
    QStringList lines;
    const auto t = r.params.at(1).toTable();
    for (int i = 0; i < t->rowCount; ++i)
        lines << QStringLiteral("%1x%2").arg(t->columns[0].intAt(i)).arg(t->columns[1].doubleAt(i));
    return lines.join(QLatin1Char(' '));
}

void answerMatches(FakeServer &server)
{
    // For code number i, one row tagged i is sent per catalogue part with that exact key: none for
    // YOK-1, two for HF300, one otherwise.
    server.answerWith(QStringLiteral("QuickOrderMatch"), [](const WireRequest &r) {
        std::vector<std::pair<int, StockPart>> rows;
        const QStringList codes = codesOfRequest(r);
        for (int i = 0; i < codes.size(); ++i) {
            const auto [from, to] = catalogue().equal_range(codes[i]);
            for (auto it = from; it != to; ++it)
                rows.emplace_back(i, it->second);
        }
        return std::vector<WireValue>{WireValue::table(test::matchTable(rows), WireType::Packet)};
    });
    // The add answer is just the count of rows sent, whatever they hold.
    server.answerWith(QStringLiteral("QuickOrderAdd"), [](const WireRequest &r) {
        return std::vector<WireValue>{WireValue::int32(r.params.at(1).toTable()->rowCount)};
    });
}

} // namespace

class TestQuickOrderWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<Connection> bagc;
    TSonucBilgisi sbilgi = test::signInRecord();
    std::unique_ptr<QuickOrderWindow> w;

    // One field's display texts over all preview records, joined by '|', so "04E-115-561|||X-9" is
    // four rows of which the middle two are empty.
    QString column(const char *field) const
    {
        QStringList values;
        const int c = w->preview.fieldByName(QString::fromLatin1(field)).index();
        for (int row = 0; row < w->preview.recordCount(); ++row)
            values << w->preview.displayTextAt(row, c);
        return values.join(QLatin1Char('|'));
    }

    // Matching happens within the click, so a test may check the server's calls right after.
    void paste(const QString &text)
    {
        w->pasteBox->setPlainText(text);
        w->matchButton->click();
    }

    void key(int row, Qt::Key k)
    {
        // A dialog that closed leaves no window active here; the list's keys need one.
        w->activateWindow();
        // QVERIFY returns from this helper only, so a failure here still lets the caller go on to
        // its next check.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QVERIFY(w->previewGrid->setFocusedRecord(row));
        w->previewGrid->view()->setFocus();
        QTest::keyClick(w->previewGrid->view(), k);
    }

private slots:
    // Amounts then print with a decimal comma and dot thousands, e.g. "200,00".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void init()
    {
        // The pause hook is replaced by one that does nothing, so no test waits in it.
        setBaglanDenePause([](int) {});
        server = std::make_unique<FakeServer>();
        answerMatches(*server);
    }

    // The window alone, on its own connection.
    void openWindow()
    {
        // The window keeps a reference to this connection, so it must outlive the window.
        bagc = std::make_unique<Connection>();
        server->configure(*bagc);
        w = std::make_unique<QuickOrderWindow>(*bagc, sbilgi);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get())); // the list's own keys work in the active window
    }

    // The main window on the basket tab, as after a sign-in.
    std::unique_ptr<TForm1> mainWindow()
    {
        // Empty answers for the basket and the sign-in calls let the main window come up offline;
        // the test later counts SepetVer2 to see the basket load again.
        server->answerWith(QStringLiteral("SepetVer2"), [](const WireRequest &) {
            return std::vector<WireValue>{WireValue::table(std::make_shared<TableData>(), WireType::Packet)};
        });
        server->answer(QStringLiteral("CariVadeGunGecmismiBul"), {WireValue::string(QString())});
        server->answer(QStringLiteral("TeslimVer"), {WireValue::table(std::make_shared<TableData>())});
        server->answer(QStringLiteral("KargoVer"), {WireValue::table(std::make_shared<TableData>())});
        auto form = std::make_unique<TForm1>(DeploymentConfig{});
        test::signedInOffline(*form, *server);
        form->show();
        form->activateWindow();
        return form;
    }

    // The window goes before the connection it refers to and both before the server; the
    // open-dialog hook is cleared so a later test does not reach a lambda holding another test's
    // locals.
    void cleanup()
    {
        w.reset();
        bagc.reset();
        server.reset();
        setOpenDialogHook({});
        test::endOfWindowTest();
    }

    void pastedLinesArePreviewedChosenEditedAndAdded()
    {
        openWindow();
        paste(QStringLiteral("Kod;Adet\n04E-115-561;2\n\nYOK-1;1\nHF300;3\nX-9;0\n"));
        // One call for every line with a code, the header and the empty line left out.
        QCOMPARE(server->callCount("QuickOrderMatch"), 1);
        const WireRequest match = server->calls("QuickOrderMatch").at(0);
        QCOMPARE(match.params.at(0).toInt32(), 101);
        QCOMPARE(codesOfRequest(match), (QStringList{"04E-115-561", "YOK-1", "HF300", "X-9"}));
        QCOMPARE(column("SATIR"), QString("2|4|5|6"));
        QCOMPARE(column("BARKOD"), QString("04E-115-561|||X-9"));
        QCOMPARE(column("ADI"), QString("PARÇA 1||Seçiniz: HF 300, HF-300|PARÇA 2"));
        // Only the one matched line has an amount: 2 × 100 = 200,00.
        QCOMPARE(column("TUTAR"), QString("200,00|||"));
        QCOMPARE(column("SONUC"), QString("|Bulunamadı|Birden fazla eşleşme|Miktar en az 1 olmalı"));
        QCOMPARE(w->lblsatir->text(), QString("Eşleşen satır: 1 / 4"));
        QCOMPARE(w->lblnet->text(), QString("Net Tutar: 200,00"));

        // Enter on the line that names two parts: the second one, by keyboard.
        testing::whenModalShown([](QWidget *chooser) {
            QCOMPARE(chooser->objectName(), QString("partChooser"));
            auto *grid = child<GridView>(chooser, "candidateGrid");
            // Down moves from HF 300 (stock 3) to HF-300 (stock 4, net 45), so the line becomes 3
            // × 45 = 135,00.
            QTest::keyClick(grid->view(), Qt::Key_Down);
            QTest::keyClick(grid->view(), Qt::Key_Return);
        });
        key(2, Qt::Key_Return);
        QCOMPARE(column("BARKOD"), QString("04E-115-561||HF-300|X-9"));
        QCOMPARE(column("TUTAR"), QString("200,00||135,00|"));

        // F2 mends the quantity of the last line; the code stays, so nothing is asked again.
        testing::whenModalShown([](QWidget *editor) {
            QCOMPARE(editor->objectName(), QString("lineEditor"));
            child<QLineEdit>(editor, "miktarEdit")->setText(QStringLiteral("4"));
            testing::clickButton(editor, QStringLiteral("Tamam"));
        });
        key(3, Qt::Key_F2);
        // The match count stays at 1, showing the quantity edit sent no new match request.
        QCOMPARE(server->callCount("QuickOrderMatch"), 1);
        QCOMPARE(column("SONUC"), QString("|Bulunamadı||"));
        // 4 × 12,5 = 50,00, and the "at least 1" message is gone.
        QCOMPARE(column("TUTAR"), QString("200,00||135,00|50,00"));

        // Delete takes out the line nothing was found for.
        key(1, Qt::Key_Delete);
        QCOMPARE(column("KOD"), QString("04E-115-561|HF300|X-9"));
        QCOMPARE(w->lblsatir->text(), QString("Eşleşen satır: 3 / 3"));
        // Pieces 2 + 3 + 4 = 9; net 200 + 135 + 50 = 385; with tax 385 × 1.2 = 462.
        QCOMPARE(w->lbladet->text(), QString("Adet: 9"));
        QCOMPARE(w->lblnet->text(), QString("Net Tutar: 385,00"));
        QCOMPARE(w->lblkdvdahil->text(), QString("KDV Dahil: 462,00"));

        MessageRecorder messages;
        w->addButton->click();
        QCOMPARE(messages.count(), 0);
        QCOMPARE(server->callCount("QuickOrderAdd"), 1);
        const WireRequest add = server->calls("QuickOrderAdd").at(0);
        QCOMPARE(add.params.at(0).toInt32(), 101);
        // Stock number x quantity in list order: part 1 ×2, part 4 ×3, part 2 ×4.
        QCOMPARE(linesOfRequest(add), QString("1x2 4x3 2x4"));
        QVERIFY(w->added());
        // A successful add marks the window as added and hides it.
        QVERIFY(!w->isVisible());
    }

    void linesThatWouldNotGoAreAskedAbout()
    {
        openWindow();
        // Space and tab separate code and quantity as well as ';', and "2,5" is read with the
        // Turkish decimal comma; YOK-1 and that fractional line are the two that do not match.
        paste(QStringLiteral("04E-115-561 2\nYOK-1 1\nX-9\t2,5"));
        MessageRecorder messages;
        // No keeps the window open and sends nothing; Yes on the second click sends only the
        // matched line.
        messages.answerNext(mrNo);
        w->addButton->click();
        QCOMPARE(messages.count(), 1);
        QVERIFY2(messages.last().text.startsWith("2 satır eşleşmediği"), qPrintable(messages.last().text));
        QCOMPARE(server->callCount("QuickOrderAdd"), 0);
        QVERIFY(w->isVisible());
        messages.answerNext(mrYes);
        w->addButton->click();
        QCOMPARE(linesOfRequest(server->calls("QuickOrderAdd").at(0)), QString("1x2"));
        QVERIFY(w->added());
    }

    void aRefusalOfTheServerIsToldAndNothingCloses()
    {
        openWindow();
        // The add call fails with this text, which is expected back as the one message shown.
        server->fail(QStringLiteral("QuickOrderAdd"),
            QStringLiteral("2. satır eklenince sepetteki miktar 10.000'i geçer; hiçbir satır eklenmedi."));
        paste(QStringLiteral("04E-115-561;2\nX-9;9999"));
        MessageRecorder messages;
        w->addButton->click();
        QCOMPARE(messages.count(), 1);
        QVERIFY2(messages.last().text.contains("hiçbir satır eklenmedi"), qPrintable(messages.last().text));
        QVERIFY(!w->added());
        QVERIFY(w->isVisible());
        QCOMPARE(column("KOD"), QString("04E-115-561|X-9")); // the list is still there to mend
    }

    void nothingIsAskedForAListTooLongOrEmpty()
    {
        openWindow();
        MessageRecorder messages;
        QString text;
        // kQuickOrderMaxLines + 1 lines, one over the limit, which the message gives as 1000 and
        // 1001.
        for (int i = 0; i <= kQuickOrderMaxLines; ++i)
            text += QStringLiteral("X-9;1\n");
        paste(text);
        // A header and an empty line leave no code at all, which gets its own message; neither
        // paste sends a match request.
        paste(QStringLiteral("Kod;Miktar\n\n"));
        QCOMPARE(messages.texts(),
            (QStringList{"Bir seferde en fazla 1000 satır eklenebilir; listede 1001 satır var. Lütfen listeyi bölünüz.",
                "Listede kod bulunamadı. Her satıra bir kod ve miktarı yazınız."}));
        QCOMPARE(server->callCount("QuickOrderMatch"), 0);
        QVERIFY(!w->addButton->isEnabled());
    }

    void aListFileIsOpenedIntoThePasteBox()
    {
        openWindow();
        QTemporaryDir dir;
        QFile f(dir.filePath("liste.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written with CRLF; the paste box is expected to hold the same text with LF only.
        f.write("Kod;Adet\r\nX-9;3\r\n"); // as a spreadsheet program saves it
        f.close();
        QString filter;
        // The hook stands in for the open dialog: it keeps the filter it was asked with and
        // answers with the file's name.
        setOpenDialogHook([&](const QString &asked) {
            filter = asked;
            return std::optional<QString>(f.fileName());
        });
        w->openButton->click();
        QVERIFY(filter.contains("*.xlsx"));
        QCOMPARE(w->pasteBox->toPlainText(), QString("Kod;Adet\r\nX-9;3\r\n").replace("\r\n", "\n"));
        QCOMPARE(column("BARKOD"), QString("X-9"));
        QCOMPARE(column("MIKTAR"), QString("3"));
    }

    void opensFromTheBasketTheMenuAndItsKey()
    {
        auto form = mainWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        test::showTab(form.get(), "ssepet");
        // The load count before the window opens, so exactly one more load can be checked after
        // the add.
        const int loads = server->callCount("SepetVer2");
        // From the basket tab's button: lines go in, the basket is loaded again.
        testing::whenModalShown([](QWidget *window) {
            QCOMPARE(window->objectName(), QString("quickOrder"));
            child<QPlainTextEdit>(window, "pasteBox")->setPlainText(QStringLiteral("X-9;2"));
            child<QPushButton>(window, "matchButton")->click();
            child<QPushButton>(window, "addButton")->click();
        });
        child<QPushButton>(form.get(), "quickOrderButton")->click();
        QCOMPARE(linesOfRequest(server->calls("QuickOrderAdd").at(0)), QString("2x2"));
        QCOMPARE(server->callCount("SepetVer2"), loads + 1);

        // From the stock tab by its key, and from the general menu; closed, nothing changes.
        test::showTab(form.get(), "sstoklistesi");
        int opened = 0;
        const auto closeIt = [&opened](QWidget *window) {
            // The comparison adds 1 only for a window named quickOrder; each one is closed without
            // adding.
            opened += window->objectName() == QLatin1String("quickOrder");
            child<QPushButton>(window, "closeButton")->click();
        };
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        testing::whenModalShown(closeIt);
        QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier);
        testing::whenModalShown(closeIt);
        child<QAction>(form.get(), "quickOrderItem")->trigger();
        // Two windows opened, the tab stayed on the stock list, and still only the first add
        // reached the server.
        QCOMPARE(opened, 2);
        QCOMPARE(
            child<QTabWidget>(form.get(), "sPageControl1")->currentWidget()->objectName(), QString("sstoklistesi"));
        QCOMPARE(server->callCount("QuickOrderAdd"), 1);
    }

    void anOrderIsOrderedAgainFromTheListAndFromItsDetail()
    {
        auto form = mainWindow();
        // HF300 names two parts but the order names stock 4, so no choice is asked; OLD-1 has no
        // catalogue entry and 2.5 pieces are not a whole quantity.
        server->answer(QStringLiteral("OncekiSiparisler"), {WireValue::table(test::ordersTable({{.idno = 5}}))});
        // HF300 names two parts, the order the second; OLD-1 is sold no more; 2,5 pieces are no whole line.
        server->answer(QStringLiteral("SiparisAyrintisi2"),
            {WireValue::table(test::orderLinesTable({{.stokno = 4, .miktar = 2, .barkod = "HF300"},
                {.sirano = 2, .stokno = 2, .miktar = 1, .barkod = "X-9"},
                {.sirano = 3, .stokno = 9, .miktar = 3, .barkod = "OLD-1"},
                {.sirano = 4, .stokno = 1, .miktar = 2.5, .barkod = "04E-115-561"}}))});
        server->answer(QStringLiteral("SiparisAytintisiDip"), {WireValue::object(TSiparisDipAyrinti().toWire())});
        auto *page = child<OrdersPage>(form.get(), "ordersPage");
        QSignalSpy loaded(page, &OrdersPage::loadFinished);
        test::showTab(form.get(), "sonceki");
        QVERIFY(loaded.wait(10000));
        auto *orders = child<GridView>(form.get(), "cxGrid3");
        QVERIFY(orders->setFocusedRecord(0));

        QString shown;
        MessageRecorder messages;
        messages.answerNext(mrYes); // the two lines that cannot go
        // Each entry prints as code:stock number=quantity, with 0 when no part was found.
        const auto addAgain = [&shown](QWidget *window) {
            auto *q = qobject_cast<QuickOrderWindow *>(window);
            QVERIFY(q);
            for (const QuickOrderEntry &e : q->list().entries())
                shown += QStringLiteral("%1:%2=%3 ")
                             .arg(e.line.code)
                             .arg(e.part() ? e.part()->stokno : 0)
                             .arg(e.line.quantity);
            q->addButton->click();
        };
        testing::whenModalShown(addAgain);
        child<QAction>(form.get(), "orderAgainItem")->trigger();
        // OLD-1 shows stock 0 for no part, and 04E-115-561 shows quantity 0 for its 2.5; only 4x2
        // and 2x1 are sent.
        QCOMPARE(shown, QString("HF300:4=2 X-9:2=1 OLD-1:0=3 04E-115-561:1=0 "));
        QCOMPARE(linesOfRequest(server->calls("QuickOrderAdd").at(0)), QString("4x2 2x1"));
        // After adding, the main window moves to the basket tab.
        QCOMPARE(child<QTabWidget>(form.get(), "sPageControl1")->currentWidget()->objectName(), QString("ssepet"));

        // The detail window's button closes it and opens the same preview.
        test::showTab(form.get(), "sonceki");
        QVERIFY(loaded.wait(10000));
        QVERIFY(orders->setFocusedRecord(0));
        shown.clear();
        messages.answerNext(mrYes);
        // Two modals nest: the detail window first, then, from its button, the quick order window.
        testing::whenModalShown([&](QWidget *detail) {
            QCOMPARE(detail->objectName(), QString("ayrinti_siparis"));
            testing::whenModalShown(addAgain);
            child<QPushButton>(detail, "orderAgainButton")->click();
        });
        // S1Click opens the detail of the focused order, which leads to the second add.
        page->S1Click();
        QCOMPARE(shown, QString("HF300:4=2 X-9:2=1 OLD-1:0=3 04E-115-561:1=0 "));
        QCOMPARE(server->callCount("QuickOrderAdd"), 2);
    }
};

QTEST_MAIN(TestQuickOrderWindow)
#include "tst_quick_order_window.moc"
