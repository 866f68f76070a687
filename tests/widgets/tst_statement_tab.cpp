/*
 * Qt Test cases for the account statement tab: the running balance and row-kind helpers, the grid
 * that shows a statement, the detail dialogs opened from its rows, the helper that saves a file
 * streamed from the server, and the card-payment page. Before each test, init builds a fresh
 * FakeServer and main window, signed in offline. The server's answer to CariEkstreVer is read from
 * the `statement` member at call time, so showStatement swaps that table and then opens the tab.
 * Each test registers canned answers or failures, and any modal-dialog callback, before the step
 * that triggers the call. cleanup tears both objects down again.
 */
#include "fakeserver.h"
#include "tablefixture.h"
#include "testhome.h"
#include "webenginemain.h"
#include "windowtest.h"

#include "client/account/ayrintifatura.h"
#include "client/account/ayrintitahsilat.h"
#include "client/account/sanalpospage.h"
#include "client/account/statementbalance.h"
#include "client/account/statementpage.h"
#include "platform/folders.h"
#include "platform/testing/messagerecorder.h"
#include "platform/testing/shellrecorder.h"
#include "platform/web.h"
#include "rpc/serverfile.h"
#include "widgets/grid/gridview.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace dovrek;
using dovrek::test::child;
using dovrek::test::FakeServer;
using dovrek::testing::MessageRecorder;
using dovrek::testing::ShellRecorder;

namespace {

// One statement row: kind, debit, credit (an invalid QVariant is an empty cell), movement id.
struct Movement {
    // Row kind. Three of the kind tests below expect 2, for text containing the exact-case word
    // Fatura, and two expect 1, for exactly Tahsilat or Tediye.
    QString turadi;
    // Debit amount. An invalid QVariant leaves the BORC cell null.
    QVariant borc;
    // Credit amount. An invalid QVariant leaves the ALACAK cell null.
    QVariant alacak;
    // Written to IDNO and used for the EVRAK text, so idno 2 gives "E2". The detail tests check
    // this value in the server request.
    int idno = 0;
};

// Builds a statement table whose rows all carry account 101 and the date 2026-01-01. That 101 is
// the number the tests expect to see in the server requests. With withBalanceColumns false, the
// BAKIYE and D columns are left out, so ensureBalanceColumns has something to add.
std::shared_ptr<TableData> statementTable(const std::vector<Movement> &rows, bool withBalanceColumns = true)
{
    auto t = std::make_shared<TableData>();
    std::vector<FieldDef> defs{{"CARINO", FieldType::Int32}, {"TARIH", FieldType::Date}, {"TURADI", FieldType::String},
        {"EVRAK", FieldType::String}, {"BORC", FieldType::Double}, {"ALACAK", FieldType::Double}, {"KUR", FieldType::String},
        {"IDNO", FieldType::Int32}, {"ACIKLAMA", FieldType::String}};
    // BAKIYE and D are appended last, so the first nine entries of the values array match the
    // columns in both layouts.
    if (withBalanceColumns) {
        defs.push_back({"BAKIYE", FieldType::Double});
        defs.push_back({"D", FieldType::String});
    }
    for (const FieldDef &d : defs)
        t->columns.emplace_back(d);
    for (const Movement &m : rows) {
        // Has eleven entries, one per column of the full layout. When the balance columns are
        // absent, the loop below reads only the first nine.
        const QVariant values[] = {101, QDate(2026, 1, 1), m.turadi, QStringLiteral("E%1").arg(m.idno), m.borc, m.alacak,
            QStringLiteral("TL"), m.idno, QStringLiteral("açıklama"), 0.0, QString()};
        for (size_t c = 0; c < t->columns.size(); ++c) {
            // Each column first grows by one null cell, so every column keeps the same length. The
            // new row's index is then rowCount, and setVariant overwrites that cell.
            t->columns[c].appendNull();
            // An invalid QVariant, such as an empty debit or credit, leaves the cell null.
            if (values[c].isValid())
                t->columns[c].setVariant(t->rowCount, values[c]);
        }
        // Only counted once every column has its cell, so rowCount stays equal to each column's
        // length.
        ++t->rowCount;
    }
    return t;
}

// Reads each record's BAKIYE as a double and D as a string, in record order. The result compares
// directly against the expected Balances.
std::vector<std::pair<double, QString>> balances(Dataset &ds)
{
    std::vector<std::pair<double, QString>> out;
    for (int row = 0; row < ds.recordCount(); ++row)
        out.emplace_back(ds.valueAt(row, ds.fieldByName("BAKIYE").index()).toDouble(),
            ds.valueAt(row, ds.fieldByName("D").index()).toString());
    return out;
}

using Balances = std::vector<std::pair<double, QString>>;

} // namespace

// Registers the two vector types with the meta-type system, so QTest::addColumn and QFETCH can
// carry them as test data.
Q_DECLARE_METATYPE(std::vector<Movement>)
Q_DECLARE_METATYPE(Balances)

class TestStatementTab : public QObject {
    Q_OBJECT

    test::TestHome home;
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TForm1> w;
    // Starts empty. A CariEkstreVer call made before any showStatement therefore returns no rows.
    std::shared_ptr<TableData> statement = statementTable({});

    // Looked up by object name on each call, so it finds the page of the current window even after
    // init has rebuilt it.
    StatementPage *page() const { return child<StatementPage>(w.get(), "statementPage"); }
    SanalPosPage *posPage() const { return child<SanalPosPage>(w.get(), "sanalPosPage"); }

    // The grid must be enabled and attached before the record count is checked. Waiting with
    // QTRY_VERIFY lets the tab's load finish first.
    void showStatement(const std::vector<Movement> &rows)
    {
        // Must be replaced before the tab is shown, because the server handler reads `statement`
        // when the call arrives.
        statement = statementTable(rows);
        w->show();
        test::showTab(w.get(), "sccariekstre");
        QTRY_VERIFY(page()->grid()->isEnabled() && page()->grid()->isAttached());
        // The record count must match the rows sent, so the tests after this start from a fully
        // loaded statement.
        QCOMPARE(page()->EKSTRE.recordCount(), int(rows.size()));
    }

    // Makes the given row current through a cell in its TURADI column, then triggers the action.
    // The detail tests expect the request and dialog that belong to exactly that row.
    void openRow(int row)
    {
        GridView *g = page()->grid();
        g->view()->setCurrentIndex(g->view()->model()->index(row, g->columnIndex(QStringLiteral("TURADI"))));
        child<QAction>(w.get(), "H1")->trigger();
    }

private slots:
    void initTestCase()
    {
        // Points HOME and XDG_CONFIG_HOME at the test home, so files and settings written by the
        // window stay out of the real user directories.
        QVERIFY(home.setUp());
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    }

    void init()
    {
        // Installs a pause hook that ignores its argument and returns at once.
        setBaglanDenePause([](int) {});
        server = std::make_unique<FakeServer>();
        // Captures `this`, so each call returns whatever table `statement` holds at that moment.
        server->answerWith("CariEkstreVer", [this](const WireRequest &) {
            return std::vector<WireValue>{WireValue::table(statement, WireType::Table)};
        });
        w = std::make_unique<TForm1>(DeploymentConfig{});
        // Gives every test a window already signed in against this server.
        test::signedInOffline(*w, *server);
    }

    void cleanup()
    {
        // Resets the window before the server it was signed in against.
        w.reset();
        server.reset();
        test::endOfWindowTest();
    }

    // --- the running balance

    void runningBalance_data()
    {
        // Each row is a list of movements plus the BAKIYE and D values expected for every record,
        // in order.
        QTest::addColumn<std::vector<Movement>>("rows");
        QTest::addColumn<Balances>("expected");
        const QVariant none;
        // The debits 0.10 and 0.20 and the credit 0.30 must end on a balance of exactly 0.0 with D
        // " ", not on a tiny leftover amount.
        QTest::newRow("settles to exactly zero") << std::vector<Movement>{{"Devir", 0.10, none}, {"Satış Faturası", 0.20, none},
            {"Tahsilat", none, 0.30}} << Balances{{0.1, "B"}, {0.3, "B"}, {0.0, " "}};
        QTest::newRow("positive") << std::vector<Movement>{{"Satış Faturası", 100.0, 0.0}, {"Tahsilat", 0.0, 40.0}}
                                  << Balances{{100.0, "B"}, {60.0, "B"}};
        QTest::newRow("negative") << std::vector<Movement>{{"Tahsilat", 0.0, 50.0}, {"Satış Faturası", 20.0, 0.0}}
                                  << Balances{{-50.0, "A"}, {-30.0, "A"}};
        // A null debit or credit adds nothing. -10 after the first row plus 10 gives 0, and the
        // all-null Devir row stays at 0.
        QTest::newRow("empty debit and credit count as 0")
            << std::vector<Movement>{{"Tahsilat", none, 10.0}, {"Tediye", 10.0, none}, {"Devir", none, none}}
            << Balances{{-10.0, "A"}, {0.0, " "}, {0.0, " "}};
        // A thousand debits of 0.01 are expected to add up to 10.0 with D "B". The empty Balances
        // routes the case to that last-row check.
        QTest::newRow("many small amounts") << std::vector<Movement>(1000, {"Satış Faturası", 0.01, none})
                                            << Balances{}; // only the last row is checked below
    }
    void runningBalance()
    {
        QFETCH(std::vector<Movement>, rows);
        QFETCH(Balances, expected);
        Dataset ds;
        ds.load(*statementTable(rows));
        // Fills BAKIYE and D in place on the loaded dataset.
        BakiyeBul(ds);
        const Balances got = balances(ds);
        // An empty expectation marks the many-amounts case, where only the final balance is
        // compared.
        if (expected.empty()) {
            QCOMPARE(got.back(), (std::pair<double, QString>{10.0, "B"}));
            return;
        }
        QCOMPARE(got, expected);
    }

    void balanceColumnsAreAddedWhenMissing()
    {
        // Built without BAKIYE and D. ensureBalanceColumns has to add them with as many cells as
        // there are rows, or isConsistent fails.
        TableData t = *statementTable({{"Devir", 5.0, QVariant()}}, false);
        ensureBalanceColumns(t);
        QVERIFY(t.isConsistent());
        Dataset ds;
        ds.load(t);
        BakiyeBul(ds);
        QCOMPARE(balances(ds), (Balances{{5.0, "B"}}));
    }

    void kindDecidesTheWindow_data()
    {
        // The cases expect 2 when the exact-case word Fatura appears, and 1 only for exactly
        // Tahsilat or Tediye. They expect 0 for lower-case spellings, for Tahsilat with extra
        // words, for Devir and for the empty string.
        QTest::addColumn<QString>("turadi");
        QTest::addColumn<int>("kind");
        QTest::newRow("sales invoice") << "Satış Faturası" << 2;
        QTest::newRow("returns invoice") << "İade Faturası" << 2;
        QTest::newRow("Fatura first") << "Fatura İade" << 2;
        QTest::newRow("collection") << "Tahsilat" << 1;
        QTest::newRow("payment") << "Tediye" << 1;
        QTest::newRow("lower case collection") << "tahsilat" << 0;
        QTest::newRow("collection and more") << "Tahsilat Makbuzu" << 0;
        QTest::newRow("lower case invoice") << "satış faturası" << 0;
        QTest::newRow("carried over") << "Devir" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void kindDecidesTheWindow()
    {
        QFETCH(QString, turadi);
        QFETCH(int, kind);
        QCOMPARE(TurnoNedir(turadi), kind);
    }

    // --- the tab

    void tabShowsTheStatementWithBalancesAndSums()
    {
        // Same amounts as the zero-settling balance case, now sent through the server and the tab.
        showStatement({{"Devir", 0.10, QVariant()}, {"Satış Faturası", 0.20, QVariant()}, {"Tahsilat", QVariant(), 0.30}});
        GridView *g = page()->grid();
        QCOMPARE(g->objectName(), QString("cxGrid5"));
        // Sorting stays off in the grid.
        QVERIFY(!g->options().sorting);
        // The footers sum each column and show it with a comma decimal: 0.10 + 0.20 gives "0,30",
        // and the single credit 0.30 gives "0,30" too.
        QCOMPARE(g->footerText(g->columnIndex("BORC")), QString("0,30"));
        QCOMPARE(g->footerText(g->columnIndex("ALACAK")), QString("0,30"));
        QCOMPARE(balances(page()->EKSTRE).back(), (std::pair<double, QString>{0.0, " "}));
        QCOMPARE(page()->EKSTRE.fieldByName("BAKIYE").displayFormat(), QString("#,###,##0.00"));
        // IDNO is hidden and cannot be made visible through column customization.
        QVERIFY(!g->isColumnVisible(g->columnIndex("IDNO")) && !g->isColumnCustomizable(g->columnIndex("IDNO")));
        // The statement request carries 101, the account number every test row holds.
        QCOMPARE(server->calls("CariEkstreVer").at(0).params.at(0).toInt32(), 101);
    }

    void failedLoadTellsAndKeepsTheRows()
    {
        MessageRecorder messages;
        showStatement({{"Devir", 1.0, QVariant()}});
        // Registered after the first load succeeded, so only the reload fails.
        server->fail("CariEkstreVer", "olmadı");
        // Switching away and back makes the tab load again, this time against the failing call.
        test::showTab(w.get(), "sstoklistesi");
        test::showTab(w.get(), "sccariekstre");
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.last().text, QString("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
        // The row from the earlier successful load is still there after the failed reload.
        QCOMPARE(page()->EKSTRE.recordCount(), 1);
    }

    void emptyStatementOpensNothing()
    {
        showStatement({});
        // Triggers both the action and the double-click handler on a grid with no rows. Neither
        // may call FaturaGetir or Tahsilat.
        child<QAction>(w.get(), "H1")->trigger();
        page()->cxGridDBTableView4DblClick();
        QCOMPARE(server->callCount("FaturaGetir") + server->callCount("Tahsilat"), 0);
        QCOMPARE(page()->grid()->footerText(page()->grid()->columnIndex("BORC")), QString("0,00"));
    }

    void invoiceRowOpensTheInvoiceWithLabelsAndTotals()
    {
        // Holds one line whose STOKADI is a 21-character phrase repeated 12 times, together with a
        // seven-digit quantity. The column-width checks below depend on these sizes.
        auto lines = std::make_shared<TableData>(test::oneRow({{"OEMNO", FieldType::String, "1K0"},
            {"STOKADI", FieldType::String, QString("FREN BALATASI ÖN SOL ").repeated(12)},
            {"STOKHAR_MIKTAR", FieldType::Double, 1234567.0},
            {"STOKHAR_HAREKETTARIHI", FieldType::Date, QDate(2026, 1, 10)},
            {"STOKHAR_HAREKETTIPI2", FieldType::String, "Satış Faturası"}, {"SATICIADI", FieldType::String, "AYŞE KAYA"},
            {"EVRAKNO", FieldType::String, "DVR001"}, {"STOKHAR_VADE", FieldType::Int32, 60}}));
        // Totals for the dialog's labels, shown below in the "1.234,50" style with a dot for
        // thousands and a comma for decimals.
        auto totals = std::make_shared<TableData>(test::oneRow({{"TOPLAM", FieldType::Double, 1234.5},
            {"TOPLAMINDIRIM", FieldType::Double, 34.5}, {"MATRAH", FieldType::Double, 1200.0},
            {"KDVTUTAR", FieldType::Double, 240.0}, {"KDVDAHIL", FieldType::Double, 1440.0}}));
        server->answer("FaturaGetir", {WireValue::table(lines)});
        server->answer("FaturaAltGetir", {WireValue::table(totals)});
        // The second row has IDNO 2. openRow(1) must send that number as the second request
        // parameter.
        showStatement({{"Devir", 1.0, QVariant(), 1}, {"Satış Faturası", 1440.0, QVariant(), 2}});

        QStringList seen;
        int amountWidth = 0, amountTextWidth = 0, nameWidth = 0, nameTextWidth = 0;
        // Registered before openRow, because the dialog is modal. The callback records widths and
        // label texts, then clicks Kapat so the test can go on.
        testing::whenModalShown([&](QWidget *modal) {
            auto *f = qobject_cast<Tayrinti_fatura *>(modal);
            QVERIFY(f);
            GridView *g = f->cxGrid2;
            const int amount = g->columnIndex("STOKHAR_MIKTAR");
            amountWidth = g->columnWidth(amount);
            // Pixel width of the shown quantity text in the grid's font, to compare against the
            // column width.
            amountTextWidth = g->view()->fontMetrics().horizontalAdvance(g->view()->model()->index(0, amount).data().toString());
            const int name = g->columnIndex("STOKADI");
            nameWidth = g->columnWidth(name);
            nameTextWidth = g->view()->fontMetrics().horizontalAdvance(g->view()->model()->index(0, name).data().toString());
            seen << f->windowTitle() << f->_tarih->text() << f->_evrakcinsi->text() << f->_saticiadi->text()
                 << f->_evrakno->text() << f->_vadegun->text() << f->aratoplaml->text() << f->indiriml->text()
                 << f->nettutarl->text() << f->vergil->text() << f->geneltoplaml->text();
            f->Kapat->click();
        });
        openRow(1);
        QCOMPARE(seen, (QStringList{"Evrak Ayrıntısı", "10.01.2026", "Satış Faturası", "AYŞE KAYA", "DVR001", "60",
                            "1.234,50", "34,50", "1.200,00", "240,00", "1.440,00"}));
        // a long description makes room for itself from the text columns, never from an amount
        QVERIFY2(amountWidth > amountTextWidth, qPrintable(QString("%1 <= %2").arg(amountWidth).arg(amountTextWidth)));
        // The name column must end up narrower than half of its text, so the long name does not
        // take space from the amount.
        QVERIFY2(nameWidth < nameTextWidth / 2, qPrintable(QString("%1, %2").arg(nameWidth).arg(nameTextWidth)));
        // asked for the current account, not the row's
        const WireRequest r = server->calls("FaturaGetir").at(0);
        QCOMPARE(r.params.at(0).toInt32(), 101);
        // 2 is the opened row's IDNO.
        QCOMPARE(r.params.at(1).toInt32(), 2);
    }

    void invoiceIsNotOpenedWhenALoadFails()
    {
        MessageRecorder messages;
        // An empty line table with a failing totals call. Only the failure's own text may reach
        // the user.
        server->answer("FaturaGetir", {WireValue::table(std::make_shared<TableData>())});
        server->fail("FaturaAltGetir", "Evrak bulunamadı");
        showStatement({{"Satış Faturası", 10.0, QVariant(), 7}});
        openRow(0);
        QCOMPARE(messages.texts(), QStringList{"Evrak bulunamadı"});
        // No detail dialog is left open after the failed load.
        QVERIFY(testing::visibleTopLevels().size() == 1); // the main window only
    }

    void collectionRowOpensTheCollection_data()
    {
        QTest::addColumn<int>("sirano");
        QTest::addColumn<bool>("pdf");
        // A nonzero number from SanalposSiranoVer is expected to show the belgeyaz control. Zero
        // is expected to hide it.
        QTest::newRow("card payment") << 57 << true;
        QTest::newRow("no card") << 0 << false;
    }
    void collectionRowOpensTheCollection()
    {
        QFETCH(int, sirano);
        QFETCH(bool, pdf);
        // One collection record for the dialog's TAH dataset, with a date whose year the test
        // looks for in the grid.
        server->answer("Tahsilat", {WireValue::table(std::make_shared<TableData>(test::oneRow(
                                        {{"Tarih", FieldType::Date, QDate(2026, 9, 25)}, {"Türü", FieldType::String, "Tahsilat"},
                                            {"Tutar", FieldType::Double, 0.2}})))});
        server->answer("SanalposSiranoVer", {WireValue::int32(sirano)});
        showStatement({{"Tahsilat", QVariant(), 0.2, 3}});
        bool shown = false, pdfVisible = false;
        QString date;
        int dateWidth = 0, columnWidth = 0;
        testing::whenModalShown([&](QWidget *modal) {
            auto *t = qobject_cast<Tayrinti_tahsilat *>(modal);
            QVERIFY(t);
            shown = true;
            pdfVisible = t->belgeyaz->isVisible();
            QCOMPARE(t->sirano, sirano);
            QCOMPARE(t->TAH.recordCount(), 1);
            const int c = t->cxGrid2->columnIndex("Tarih");
            date = t->cxGrid2->view()->model()->index(0, c).data().toString();
            dateWidth = t->cxGrid2->view()->fontMetrics().horizontalAdvance(date);
            columnWidth = t->cxGrid2->columnWidth(c);
            t->Kapat->click();
        });
        openRow(0);
        QVERIFY(shown);
        QCOMPARE(pdfVisible, pdf);
        // The request carries 3, the IDNO of the opened row.
        QCOMPARE(server->calls("SanalposSiranoVer").at(0).params.at(0).toInt32(), 3);
        // the date is shown whole, not cut short
        QVERIFY(date.contains("2026"));
        // The Tarih column must be wider than its rendered text, so the date is not clipped.
        QVERIFY2(columnWidth > dateWidth, qPrintable(QString("%1 < %2").arg(columnWidth).arg(dateWidth)));
    }

    // --- "PDF Al" and the one file helper

    void pdfAlWritesTheReceiptIntoDocumentsAndOpensIt()
    {
        ShellRecorder shell;
        // The announced size 9 equals the length of the nine-byte stream, so the download counts
        // as complete.
        server->answer("SAnalPosPdfVer", {WireValue::int64(9), WireValue::stream("%PDF-1.4\n")});
        // Built directly with a connection and a number, without going through the statement tab.
        Tayrinti_tahsilat t(nullptr);
        t.con = &w->bagc;
        t.sirano = 57;
        t.belgeyazClick();
        // The file name is built from the number, so 57 gives sanalposodeme57.pdf in the
        // GetBelgelerim folder.
        const QString path = QDir(GetBelgelerim()).filePath("sanalposodeme57.pdf");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("%PDF-1.4\n"));
        // The saved file is passed to the shell as a local-file URL.
        QCOMPARE(shell.openedUrls(), QList<QUrl>{QUrl::fromLocalFile(path)});
        QCOMPARE(server->calls("SAnalPosPdfVer").at(0).params.at(0).toInt32(), 57);
    }

    void fileHelper_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("serverError");
        QTest::addColumn<int>("outcome");
        // Each case fixes the announced size and the received stream, and whether the call fails.
        // It also fixes the expected outcome, the file that should appear, whether it is opened,
        // and what message text should be shown.
        QTest::addColumn<QString>("savedAs");   // empty: the old file stays as it was
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("message");
        const QByteArray doc("%PDF-new");
        QTest::newRow("complete") << "a.pdf" << qint64(8) << doc << false << int(SavedFile::Saved) << "a.pdf" << true << "";
        // 100 announced but 8 received: the download is reported incomplete, and the existing
        // a.pdf keeps its old bytes.
        QTest::newRow("short stream keeps the old file") << "a.pdf" << qint64(100) << doc << false << int(SavedFile::Incomplete)
                                                          << "" << false << "Dosya sunucudan eksik geldi";
        // Receiving more bytes than announced also counts as incomplete, as 3 announced against 8
        // received shows.
        QTest::newRow("longer than announced") << "a.pdf" << qint64(3) << doc << false << int(SavedFile::Incomplete) << ""
                                               << false << "Dosya sunucudan eksik geldi";
        QTest::newRow("nothing announced") << "a.pdf" << qint64(0) << QByteArray() << false << int(SavedFile::Incomplete)
                                           << "" << false << "Dosya sunucudan eksik geldi";
        QTest::newRow("server error") << "a.pdf" << qint64(8) << doc << true << int(SavedFile::CallFailed) << "" << false
                                      << "Dekont bulunamadı";
        // Path parts sent by the server are dropped, so "../../b.pdf" is saved as b.pdf inside the
        // target folder.
        QTest::newRow("a server's path is cut to its base name") << "../../b.pdf" << qint64(8) << doc << false
                                                                 << int(SavedFile::Saved) << "b.pdf" << true << "";
        QTest::newRow("a Windows path too") << "..\\..\\c.pdf" << qint64(8) << doc << false << int(SavedFile::Saved)
                                            << "c.pdf" << true << "";
        // The file is written but not handed to the shell, and no message is shown.
        QTest::newRow("unknown types are saved, not opened") << "setup.exe" << qint64(8) << doc << false
                                                             << int(SavedFile::Saved) << "setup.exe" << false << "";
        // A name with no base part left is refused before anything is written.
        QTest::newRow("no usable name") << ".." << qint64(8) << doc << false << int(SavedFile::BadName) << "" << false
                                        << "dosyanın adı kullanılamıyor";
    }
    void fileHelper()
    {
        QFETCH(QString, name);
        QFETCH(qint64, announced);
        QFETCH(QByteArray, stream);
        QFETCH(bool, serverError);
        QFETCH(int, outcome);
        QFETCH(QString, savedAs);
        QFETCH(bool, opened);
        QFETCH(QString, message);
        MessageRecorder messages;
        ShellRecorder shell;
        QTemporaryDir dir;
        // An existing a.pdf with old content, so each case can show whether a download replaced it
        // or left it alone.
        const QString old = dir.filePath("a.pdf");
        {
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-old");
        }
        if (serverError)
            server->fail("SAnalPosPdfVer", "Dekont bulunamadı");
        else
            server->answer("SAnalPosPdfVer", {WireValue::int64(announced), WireValue::stream(stream)});
        std::vector<std::pair<qint64, qint64>> progress;
        ServerFile file;
        file.folder = dir.path();
        file.name = name;
        // Stores the announced size through `n` and returns the device to read the bytes from.
        file.fetch = [](TServerMethods1Client &proxy, qint64 &n) -> QIODevice * { return proxy.SAnalPosPdfVer(1, n); };
        // Records every progress report. Only the last report is checked.
        file.progress = [&progress](qint64 got, qint64 total) { progress.emplace_back(got, total); };
        const SavedFile saved = fetchServerFile(w->bagc, Via::Main, Report::Errors, file);

        QCOMPARE(int(saved.outcome), outcome);
        QCOMPARE(saved.opened, opened);
        QCOMPARE(shell.openedUrls().size(), opened ? 1 : 0);
        QFile oldFile(old);
        QVERIFY(oldFile.open(QIODevice::ReadOnly));
        // a.pdf changes only when the case saves under that same name. Otherwise it must still
        // read %PDF-old.
        QCOMPARE(oldFile.readAll(), savedAs == "a.pdf" ? stream : QByteArray("%PDF-old"));
        if (!savedAs.isEmpty()) {
            QFile f(dir.filePath(savedAs));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), stream);
            // The last progress report pairs the bytes received with the announced size, for
            // example 8 of 8 in the complete case.
            QCOMPARE(progress.back(), (std::pair<qint64, qint64>{stream.size(), announced}));
        }
        // never a temporary file left behind, never a file outside the folder
        QStringList expected{"a.pdf"};
        if (!savedAs.isEmpty() && savedAs != "a.pdf")
            expected << savedAs;
        expected.sort();
        // Hidden files are listed as well, so a leftover temporary file or a file written under
        // another name fails the comparison.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        if (message.isEmpty())
            QCOMPARE(messages.count(), 0);
        else {
            QCOMPARE(messages.count(), 1);
            QVERIFY2(messages.last().text.contains(message), qPrintable(messages.last().text));
        }
    }

    void fileHelperTellsWhenTheFolderCannotBeWritten()
    {
        MessageRecorder messages;
        QTemporaryDir dir;
        // A plain file named dosya. The target folder path below runs through it, so the folder
        // cannot be created.
        QFile blocker(dir.filePath("dosya"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        server->answer("SAnalPosPdfVer", {WireValue::int64(3), WireValue::stream("abc")});
        ServerFile file;
        file.folder = dir.filePath("dosya/alt"); // under a file: no folder can be made there
        file.name = "x.pdf";
        file.fetch = [](TServerMethods1Client &proxy, qint64 &n) -> QIODevice * { return proxy.SAnalPosPdfVer(1, n); };
        // The outcome is NotWritten, and the message shown starts with "Dosya kaydedilemedi:".
        QCOMPARE(fetchServerFile(w->bagc, Via::Main, Report::Errors, file).outcome, SavedFile::NotWritten);
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.last().text.startsWith("Dosya kaydedilemedi:"));
    }

    // --- "Sanal Pos"

    void cardPageAddressEncodesEveryValue()
    {
        // The base already ends in a slash and the helper adds "//", which gives the triple slash
        // below. sube is always MERKEZ.
        const QString a = cardPageAddress("http://127.0.0.1:9090/", 1001, "ŞEN & OĞULLARI #2", "-1.234,56");
        // The name and the balance are percent-encoded as UTF-8, spaces as %20, and &, # and , as
        // %26, %23 and %2C, so none of them can split or end the query.
        QCOMPARE(a, QString("http://127.0.0.1:9090///morkelkart.html?carino=1001&sube=MERKEZ"
                            "&firmasi=%C5%9EEN%20%26%20O%C4%9EULLARI%20%232&bakiye=-1.234%2C56"));
        const QUrlQuery q(QUrl(a).query());
        QCOMPARE(q.queryItemValue("firmasi", QUrl::FullyDecoded), QString("ŞEN & OĞULLARI #2"));
        QCOMPARE(q.queryItemValue("bakiye", QUrl::FullyDecoded), QString("-1.234,56"));
        // Four parameters: carino, sube, firmasi and bakiye. The encoded & inside firmasi does not
        // add a fifth.
        QCOMPARE(q.queryItems().size(), 4);
    }

    void sanalPosWithoutBalanceGoesBackToTheStockList()
    {
        MessageRecorder messages;
        // A failing balance call shows a connection-error message, and the window returns to the
        // stock list tab.
        server->fail("CariDurumVer", "yok");
        w->show();
        test::showTab(w.get(), "ss");
        QCOMPARE(messages.texts(), QStringList{"Bağlantı Hatası \r\nLütfen Sonra Tekrar Deneyiniz !"});
        QCOMPARE(child<QTabWidget>(w.get(), "sPageControl1")->currentWidget()->objectName(), QString("sstoklistesi"));
    }

    void sanalPosOpensTheSystemBrowserWithoutTheEmbeddedOne()
    {
        // Turns off the embedded browser, so the page must fall back to a program found on PATH.
        qputenv("DOVREK_NO_WEBENGINE", "1");
        QTemporaryDir bin;
        QFile browser(bin.filePath("firefox"));
        QVERIFY(browser.open(QIODevice::WriteOnly));
        browser.write("#!/bin/sh\n");
        browser.close();
        // Owner read, write and execute permissions let the script pass as a runnable program
        // during the PATH search.
        browser.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // PATH now holds only this directory, so the script is the only browser that can be found.
        qputenv("PATH", QFile::encodeName(bin.path()));
        ShellRecorder shell;
        MessageRecorder messages;
        server->answer("CariDurumVer", {WireValue::string("1.234,56")});
        w->sbilgi.setCariAdi("ŞEN & OĞULLARI #2");
        w->show();
        test::showTab(w.get(), "ss");
        const auto started = shell.startedPrograms();
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0].program, bin.filePath("firefox"));
        // The address recorded by the page is passed as the program's only argument.
        QCOMPARE(started[0].arguments, QStringList{posPage()->lastAddress()});
        // firmasi comes from the name set on sbilgi, and bakiye from the CariDurumVer answer, both
        // encoded as in cardPageAddress.
        QVERIFY(posPage()->lastAddress().contains("firmasi=%C5%9EEN%20%26%20O%C4%9EULLARI%20%232&bakiye=1.234%2C56"));

        // no browser at all: the warning
        qputenv("PATH", QFile::encodeName(home.path() + "/nothing-here"));
        // Switching away and back again makes the page look for a browser once more, now with a
        // PATH where none exists.
        test::showTab(w.get(), "sstoklistesi");
        test::showTab(w.get(), "ss");
        QCOMPARE(messages.texts(), QStringList{"Sisteminiz Güvenli Değil\r\nÖdeme Alamıyoruz !\r\nLütfen Windows'u güncelleyiniz"});
        // Restores PATH and clears the switch so later tests run with the normal environment.
        qputenv("PATH", path);
        qunsetenv("DOVREK_NO_WEBENGINE");
    }

    void sanalPosLoadsThePageInTheEmbeddedBrowser()
    {
        // Skipped when the build has no embedded browser, instead of failing.
        if (!embeddedBrowserAvailable())
            QSKIP("this build has no embedded browser");
        server->answer("CariDurumVer", {WireValue::string("0,00")});
        w->show();
        test::showTab(w.get(), "ss");
        QWidget *sitem = child<QWidget>(w.get(), "sitem");
        QVERIFY(sitem);
        QCOMPARE(posPage()->browser(), sitem);
        // The address is built from the configured web address plus "//". The account is 101, the
        // number used by the offline sign-in.
        QVERIFY(posPage()->lastAddress().startsWith(w->config().webAddress() + "//morkelkart.html?carino=101&"));
    }
};

DOVREK_WEBENGINE_TEST_MAIN(TestStatementTab)
#include "tst_statement_tab.moc"
