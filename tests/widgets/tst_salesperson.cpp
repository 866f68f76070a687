/*
 * Exercises the salesperson's customer-selection dialog, the reports window, the customer switch
 * in the main window and the PDF report actions against a FakeServer that answers named calls with
 * prepared tables and records every request. init builds a fresh server for each test, configures
 * it into the shared Connection and primes CariAra, CariSepetVer and the status counts, so a test
 * only adds or replaces the answers it needs. The anonymous-namespace helpers build wire tables in
 * the column layouts the client reads. selection() shows a dialog bound to the fixture's
 * connection and sign-in record. Tests then check what the server was asked through calls() and
 * callCount(), and what the widgets show.
 */
#include "basketfixture.h"
#include "customerchoice.h"
#include "fakeserver.h"
#include "orderfixture.h"
#include "stocktable.h"
#include "testhome.h"
#include "windowtest.h"

#include "client/account/raporform.h"
#include "client/account/seccari.h"
#include "client/account/tarihsec.h"
#include "client/balances/bakiyesiparisler.h"
#include "client/history/orderspage.h"
#include "client/shell/tform1.h"
#include "platform/folders.h"
#include "platform/processexit.h"
#include "platform/testing/messagerecorder.h"
#include "platform/testing/shellrecorder.h"
#include "widgets/grid/gridfooter.h"
#include "widgets/grid/gridgroupmodel.h"
#include "widgets/grid/gridview.h"
#include "widgets/testing/modalanswerer.h"
#include "wire/orderrecords.h"
#include "wire/wiredate.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTreeView>

using namespace dovrek;
using dovrek::test::child;
using dovrek::test::FakeServer;
using dovrek::testing::MessageRecorder;
using dovrek::testing::ShellRecorder;

namespace {

// One row of the customer table: an empty bakiye becomes a null cell, durum defaults to empty and
// satici to the first salesperson's name.
struct Customer {
    int carino;
    QString kod, adi;
    std::optional<double> bakiye = {};
    QString durum = {};
    QString satici = QStringLiteral("AYŞE KAYA");
};

// Builds an eleven-column customer table; ILCE, IL, VERGIDAIRESI and INDIRIM get the same value on
// every row and VERGINO is 1000 plus the account number, so account 41 gets "1041".
std::shared_ptr<TableData> customerTable(const std::vector<Customer> &rows)
{
    auto t = std::make_shared<TableData>();
    // Reserving before col hands out references is required: an emplace_back past capacity would
    // move the columns and leave the earlier Column references dangling; 16 covers the eleven
    // columns added.
    t->columns.reserve(16);
    // Appends a column with the given name and type and returns a reference to it, so each row
    // below can append through a named variable.
    const auto col = [&](const char *name, FieldType type) -> Column & {
        t->columns.emplace_back(FieldDef{QString::fromLatin1(name), type});
        return t->columns.back();
    };
    Column &no = col("CARINO", FieldType::Int32);
    Column &kod = col("CARIKOD", FieldType::String);
    Column &adi = col("CARIADI", FieldType::String);
    Column &satici = col("SATICISI", FieldType::String);
    Column &bakiye = col("TLBAKIYE", FieldType::Double);
    Column &durum = col("DURUM", FieldType::String);
    Column &ilce = col("ILCE", FieldType::String);
    Column &il = col("IL", FieldType::String);
    Column &vd = col("VERGIDAIRESI", FieldType::String);
    Column &vn = col("VERGINO", FieldType::String);
    Column &indirim = col("INDIRIM", FieldType::Double);
    for (const Customer &c : rows) {
        no.appendInt(c.carino);
        kod.appendString(c.kod);
        adi.appendString(c.adi);
        satici.appendString(c.satici);
        // A missing balance is stored as a null cell, which the details panel shows as 0,00.
        c.bakiye ? bakiye.appendDouble(*c.bakiye) : bakiye.appendNull();
        durum.appendString(c.durum);
        ilce.appendString(QStringLiteral("KADIKÖY"));
        il.appendString(QStringLiteral("İSTANBUL"));
        vd.appendString(QStringLiteral("KADIKÖY VD"));
        vn.appendString(QString::number(1000 + c.carino));
        indirim.appendDouble(12.5);
    }
    // rowCount is set by hand from the input size, matching the single value appended to each
    // column per row.
    t->rowCount = int(rows.size());
    return t;
}

// Customer 41 has a balance and a BORÇLU status; customer 42 has no balance and a different
// salesperson; the third row has account number 0, which choosing and the reports ignore.
const std::vector<Customer> kThree{{41, QStringLiteral("120.41"), QStringLiteral("ÇINAR MOTOR"), 1234.5, QStringLiteral("BORÇLU")},
    {42, QStringLiteral("120.42"), QStringLiteral("ILGAZ OTO"), std::nullopt, QString(), QStringLiteral("HASAN DEMİR")},
    {0, QStringLiteral("120.00"), QStringLiteral("KAYITSIZ")}};

// Maps a position in the grid's current display order to its record index, so tests address rows
// as they appear rather than by stored index.
int visibleRow(GridView *g, int row) { return g->recordsInViewOrder().at(size_t(row)); }

// The orders report: `perGroup` orders of 100 (VAT 20) for each of the salespeople.
std::shared_ptr<TableData> orderReport(const QStringList &salespeople, int perGroup)
{
    // The column layout is copied from OrderReportRecord's declared fields, so the table passes
    // the field check that reportsWindowRefusesWhatItCannotShow breaks on purpose.
    auto t = std::make_shared<TableData>();
    for (const FieldDef &f : OrderReportRecord::fields())
        t->columns.emplace_back(f);
    // IDNO counts up across all groups, giving every row a distinct id.
    int idno = 0;
    for (const QString &satici : salespeople)
        for (int i = 0; i < perGroup; ++i) {
            // Each column gets one value per row, chosen first by name and then by type for the
            // fields no test reads. With three salespeople and perGroup 2 this gives six rows
            // whose TUTAR values sum to 6 × 120 = 720.
            for (Column &c : t->columns) {
                const QString &n = c.def().name;
                if (n == QLatin1String("SATICIADI"))
                    c.appendString(satici);
                else if (n == QLatin1String("TARIH"))
                    c.appendInt(QDate(2026, 12, 1).toJulianDay());
                else if (n == QLatin1String("TUTAR"))
                    c.appendDouble(120);
                else if (n == QLatin1String("NETTUTAR"))
                    c.appendDouble(100);
                else if (n == QLatin1String("VERGI"))
                    c.appendDouble(20);
                else if (n == QLatin1String("IDNO"))
                    c.appendDouble(++idno);
                else if (c.type() == FieldType::String)
                    c.appendString(QStringLiteral("X"));
                else if (c.type() == FieldType::Double)
                    c.appendDouble(1);
                else
                    c.appendInt(1);
            }
            // The row is counted only after every column has received its value.
            ++t->rowCount;
        }
    return t;
}

// Builds a table of SoldStockRecord fields. Strings on row r read P<r>, and every other cell is r
// + 1.25, so two rows sum to 1.25 + 2.25 = 3,50. A count of 0 leaves the columns present but
// empty.
std::shared_ptr<TableData> stockReport(int rows)
{
    auto t = std::make_shared<TableData>();
    for (const FieldDef &f : SoldStockRecord::fields())
        t->columns.emplace_back(f);
    for (int r = 0; r < rows; ++r) {
        for (Column &c : t->columns)
            c.type() == FieldType::String ? c.appendString(QStringLiteral("P%1").arg(r)) : c.appendDouble(r + 1.25);
        ++t->rowCount;
    }
    return t;
}

} // namespace

// One FakeServer, Connection and sign-in record exist per test, and the dialogs each test opens
// share them.
class TestSalesperson : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Configured by the server in init; dialogs keep its address, so it has to outlive them.
    Connection bag;
    // Handed to dialogs by pointer. Choosing a customer writes into it, so tests compare it before
    // and after.
    TSonucBilgisi bilgi;
    // Temporary home folder; initTestCase points HOME and XDG_CONFIG_HOME into it.
    test::TestHome home;

    // Shows a fresh selection dialog wired to the fixture's connection and record. The returned
    // pointer owns it, so the dialog goes away at the end of the test.
    std::unique_ptr<Tseccari> selection()
    {
        auto s = std::make_unique<Tseccari>();
        s->bag = &bag;
        s->bilgim = &bilgi;
        s->show();
        return s;
    }

    // Focuses the row at the given display position, which updates the details panel and decides
    // which account Button1 and the reports use.
    static void focusRow(Tseccari &s, int row) { s.cxGrid1->setFocusedRecord(visibleRow(s.cxGrid1, row)); }

    // Flattens the i-th RaporGetir request into strings: the four int parameters, then the
    // salesperson name, then the two dates as ISO date-times. This lets one QCOMPARE check a whole
    // call.
    QStringList reportCall(int i = 0) const
    {
        const WireRequest r = server->calls(QStringLiteral("RaporGetir")).at(i);
        QStringList out;
        for (int p = 0; p < 4; ++p)
            out << QString::number(r.params[size_t(p)].toInt32());
        out << r.params[4].toString();
        for (int p = 5; p < 7; ++p)
            out << fromWireDate(r.params[size_t(p)].toDouble())->toString(Qt::ISODate);
        return out;
    }

    // Answers the date dialog: its dates, then "Seç".
    static void answerDates(QDate first, QDate second = {}, bool *secondShown = nullptr)
    {
        // The callback ignores any modal that is not the date dialog.
        testing::whenModalShown([=](QWidget *modal) {
            auto *d = qobject_cast<Ttarihsec *>(modal);
            if (!d)
                return;
            // Records whether the second picker shows, which tells a single-date dialog from a
            // range dialog.
            if (secondShown)
                *secondShown = d->DateTimePicker2->isVisibleTo(d);
            d->DateTimePicker1->setDate(first);
            if (second.isValid())
                d->DateTimePicker2->setDate(second);
            d->Button1->click();
            // If Seç left the dialog open, for example because the range was refused, it is
            // rejected so the modal loop ends and the test does not hang.
            if (d->isVisible())
                d->reject();
        });
    }

private slots:
    void initTestCase()
    {
        // The temporary home and the environment are set up once for all tests.
        QVERIFY(home.setUp());
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    }

    void init()
    {
        // Each test starts from a new server with the default answers. A later answer() call with
        // the same name replaces one of them, as detailsPanelShowsTheFocusedAccount does for
        // CariAra.
        server = std::make_unique<FakeServer>();
        server->configure(bag);
        bilgi = test::signInRecord(UserType::Salesperson);
        server->answer(QStringLiteral("CariAra"), {WireValue::table(customerTable(kThree))});
        // CariSepetVer answers only ILGAZ OTO, so a status button visibly replaces the three-row
        // list.
        server->answer(QStringLiteral("CariSepetVer"), {WireValue::table(customerTable({kThree[1]}))});
        test::answerStatusCounts(*server);
    }

    void cleanup()
    {
        // Drops the server and its recorded calls before the shared window cleanup.
        server.reset();
        test::endOfWindowTest();
    }

    // --- the search text

    void searchText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("dotless i becomes i") << "ıSPARTA" << "iSPARTA";
        QTest::newRow("every one of them") << "KIRIKKALE ıııı" << "KIRIKKALE iiii";
        QTest::newRow("I and İ stay") << "IĞDIR İZMİR" << "IĞDIR İZMİR";
        QTest::newRow("blanks at both ends") << "  \tOTO KAYA \t " << "OTO KAYA";
        QTest::newRow("blanks only") << "   " << "";
    }
    void searchText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(customerSearchText(typed), sent);
    }

    // Enter sends the prepared text, lists the answer with the first row focused and selects
    // the box's text for the next search.
    void enterSearches()
    {
        auto s = selection();
        // The box upper-cases what it is given; "İ" stays, blanks go.
        s->NEdit1->setText(QStringLiteral("  isparta I İ "));
        QTest::keyClick(s->NEdit1, Qt::Key_Return);
        const auto calls = server->calls(QStringLiteral("CariAra"));
        QCOMPARE(calls.size(), 1);
        // params[1] of CariAra carries the search text.
        QCOMPARE(calls[0].params.at(1).toString(), QStringLiteral("ISPARTA I İ"));
        QCOMPARE(s->CARILER.recordCount(), 3);
        QCOMPARE(s->cxGrid1->focusedRecord(), visibleRow(s->cxGrid1, 0));
        // The whole text ends up selected, so typing starts a new search.
        QCOMPARE(s->NEdit1->selectedText(), s->NEdit1->text());
        QVERIFY(s->isVisible()); // Enter chose nothing
        // The CARIKOD footer counts records: 3 for the three rows answered.
        QCOMPARE(s->cxGrid1->footerText(s->cxGrid1->columnIndex(QStringLiteral("CARIKOD"))), QStringLiteral("3"));
    }

    void allCustomersEmptiesTheSearchBox()
    {
        auto s = selection();
        s->NEdit1->setText(QStringLiteral("KAYA"));
        // The all-customers button empties the box and sends an empty search text.
        s->sBitBtn2->click();
        QCOMPARE(s->NEdit1->text(), QString());
        QCOMPARE(server->calls(QStringLiteral("CariAra")).at(0).params.at(1).toString(), QString());
        QCOMPARE(s->CARILER.recordCount(), 3);
    }

    void countsOnTheButtons_data()
    {
        // The basket button shows its count only when it is positive; 0 and -1 leave the caption
        // empty.
        QTest::addColumn<int>("baskets");
        QTest::addColumn<QString>("caption");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("twelve") << 12 << "12";
        QTest::newRow("negative") << -1 << "";
    }
    void countsOnTheButtons()
    {
        QFETCH(int, baskets);
        QFETCH(QString, caption);
        TTusSonuclari counts;
        counts.setAlindi(1);
        counts.setOnaylandi(2);
        counts.setGoruldu(3);
        counts.setParcaliHazirlandi(4);
        counts.setHazirlandi(5);
        counts.setSevkEdildi(6);
        test::answerStatusCounts(*server, baskets, counts);
        Tseccari s;
        s.bag = &bag;
        s.bilgim = &bilgi;
        // Before any fill the status buttons read "0".
        QCOMPARE(s.goruldutus->text(), QStringLiteral("0")); // until filled
        // SepetSayisiYaz fills the basket button and TusSonuclari the six status buttons from the
        // counts answered just above.
        s.SepetSayisiYaz();
        s.TusSonuclari();
        QCOMPARE(s.sepettus->text(), caption);
        QStringList shown;
        for (QPushButton *b : {s.alinditus, s.onaylanditus, s.goruldutus, s.parcalihazirlandi, s.hazirlanditus, s.sevktus})
            shown << b->text();
        QCOMPARE(shown, QStringList({"1", "2", "3", "4", "5", "6"}));
    }

    void statusButtonsListTheirState_data()
    {
        // Each status button asks CariSepetVer for its own list number, from 1 for the basket to 7
        // for shipped.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("list");
        QTest::newRow("basket") << "sepettus" << 1;
        QTest::newRow("received") << "alinditus" << 2;
        QTest::newRow("approved") << "onaylanditus" << 3;
        QTest::newRow("seen") << "goruldutus" << 4;
        QTest::newRow("partly prepared") << "parcalihazirlandi" << 5;
        QTest::newRow("prepared") << "hazirlanditus" << 6;
        QTest::newRow("shipped") << "sevktus" << 7;
    }
    void statusButtonsListTheirState()
    {
        QFETCH(QString, button);
        QFETCH(int, list);
        auto s = selection();
        // Listing all customers first makes the replacement by the one-row answer visible.
        s->sBitBtn2->click();
        child<QPushButton>(s.get(), qPrintable(button))->click();
        const auto calls = server->calls(QStringLiteral("CariSepetVer"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].params.at(1).toInt32(), list);
        QCOMPARE(s->CARILER.recordCount(), 1); // the list replaced
        QCOMPARE(GridRow(&s->CARILER, 0).asString(QStringLiteral("CARIADI")), QStringLiteral("ILGAZ OTO"));
    }

    void detailsPanelShowsTheFocusedAccount()
    {
        auto s = selection();
        // The panel stays hidden until a row is focused.
        QVERIFY(!s->GroupBox1->isVisible()); // nothing focused yet
        s->sBitBtn2->click();
        QVERIFY(s->GroupBox1->isVisible());
        QCOMPARE(s->cariadi->text(), QStringLiteral("ÇINAR MOTOR"));
        QCOMPARE(s->ilce->text(), QStringLiteral("KADIKÖY/İSTANBUL"));
        QCOMPARE(s->vergi->text(), QStringLiteral("KADIKÖY VD/1041"));
        // Numbers use comma decimals and dot thousands: 12.5 shows as 12,50 and 1234.5 as
        // 1.234,50, followed by the account's status.
        QCOMPARE(s->indirim->text(), QStringLiteral("12,50"));
        QCOMPARE(s->bakiye->text(), QStringLiteral("1.234,50 BORÇLU"));
        focusRow(*s, 1); // no balance at all
        QCOMPARE(s->cariadi->text(), QStringLiteral("ILGAZ OTO"));
        // A null balance shows as 0,00 with no status.
        QCOMPARE(s->bakiye->text(), QStringLiteral("0,00"));
        // an empty list hides the panel
        server->answer(QStringLiteral("CariAra"), {WireValue::table(customerTable({}))});
        // An empty answer leaves nothing focused, which hides the panel.
        QTest::keyClick(s->NEdit1, Qt::Key_Return);
        QVERIFY(!s->GroupBox1->isVisible());
    }

    void choosingWritesTheAccountIntoTheRecord()
    {
        auto s = selection();
        s->sBitBtn2->click();
        const TSonucBilgisi before = bilgi;
        // An account number of 0 makes Button1 do nothing: the dialog stays open and the record
        // keeps its account.
        focusRow(*s, 2); // CARINO 0: nothing happens
        s->Button1->click();
        QVERIFY(s->isVisible());
        QCOMPARE(bilgi.CARINO(), before.CARINO());
        focusRow(*s, 1);
        s->Button1->click();
        QCOMPARE(s->result(), int(QDialog::Accepted));
        QCOMPARE(bilgi.CARINO(), 42);
        QCOMPARE(bilgi.carikod(), QStringLiteral("120.42"));
        QCOMPARE(bilgi.CariAdi(), QStringLiteral("ILGAZ OTO"));
        // nothing else of the record
        QCOMPARE(bilgi.ADI(), before.ADI());
        QCOMPARE(bilgi.Sirano(), before.Sirano());
        QCOMPARE(bilgi.SaticiAdi(), before.SaticiAdi());
    }

    void doubleClickChooses()
    {
        auto s = selection();
        s->sBitBtn2->click();
        focusRow(*s, 1);
        // Emitting the grid's double-click signal directly takes the same path as Button1.
        emit s->cxGrid1->recordDoubleClicked(visibleRow(s->cxGrid1, 1), 0);
        QCOMPARE(s->result(), int(QDialog::Accepted));
        QCOMPARE(bilgi.CARINO(), 42);
    }

    void vazgecEndsTheProgram()
    {
        // Records the exit code instead of letting the test process end.
        ExitInterceptor exits;
        auto s = selection();
        s->Button2->click();
        QCOMPARE(exits.lastCode(), std::optional<int>(0));
        QVERIFY(!s->isVisible());
    }

    void failedListIsToldAndKeepsTheRows()
    {
        MessageRecorder messages;
        auto s = selection();
        s->sBitBtn2->click();
        // The fail answer replaces the earlier answer for CariAra, so the next search fails.
        server->fail(QStringLiteral("CariAra"), QStringLiteral("Veritabanı meşgul"));
        QTest::keyClick(s->NEdit1, Qt::Key_Return);
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.last().text.contains(QStringLiteral("Veritabanı meşgul")));
        // The three rows from the earlier successful search are still there.
        QCOMPARE(s->CARILER.recordCount(), 3);
    }

    void balancesOfTheFocusedAccount_data()
    {
        // Type 1 is a plain salesperson and type 2 has price rights; only type 2 shows F1 in the
        // balances window.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("priceRights");
        QTest::newRow("salesperson") << 1 << false;
        QTest::newRow("with price rights") << 2 << true;
    }
    void balancesOfTheFocusedAccount()
    {
        QFETCH(int, type);
        QFETCH(bool, priceRights);
        bilgi.setMusteriTipi(type);
        server->answer(QStringLiteral("BakiyelerVer2"), {WireValue::table(test::orderLinesTable({}))});
        auto s = selection();
        s->sBitBtn2->click();
        focusRow(*s, 1);
        bool maximised = false, f1 = false, eldeki = false;
        int carino = 0;
        // The balances window is modal. The callback reads its state while it is open and accepts
        // it, so trigger() returns.
        testing::whenModalShown([&](QWidget *modal) {
            auto *b = qobject_cast<Tbakiyesiparisler *>(modal);
            if (!b)
                return;
            maximised = b->windowState().testFlag(Qt::WindowMaximized);
            f1 = b->F1->isVisible();
            eldeki = b->cxGrid2->column(QStringLiteral("ELDEKI"))->isVisible();
            carino = b->bilgi.CARINO();
            b->accept();
        });
        s->B1->trigger();
        QVERIFY(maximised);
        QCOMPARE(f1, priceRights);
        QVERIFY(eldeki);
        QCOMPARE(carino, 42);
        // The BalancesVer2 request carries the focused row's account as params[0].
        QCOMPARE(server->calls(QStringLiteral("BakiyelerVer2")).at(0).params.at(0).toInt32(), 42);
        // The window got a record carrying the row's account 42, while the fixture's record keeps
        // its signed-in account 101.
        QCOMPARE(bilgi.CARINO(), 101); // the record itself is not the row's
    }


    // --- the reports window

    void ordersReportGroupsBySalespersonCollapsed()
    {
        // Three salespeople with two orders each make six rows in three groups.
        server->answer(QStringLiteral("RaporAlinanSiparisler"),
            {WireValue::table(orderReport({QStringLiteral("AYŞE KAYA"), QStringLiteral("HASAN DEMİR"), QStringLiteral("MEHMET YILMAZ")}, 2))});
        Traporform r(bag, bilgi);
        QCOMPARE(r.windowTitle(), QStringLiteral("Raporlar"));
        QCOMPARE(r.PageControl1->currentWidget(), r.tabsiparis);
        r.show();
        // With the dates untouched, both date parameters are today.
        r.Button1->click();
        // without touching the dates: today only
        const WireRequest call = server->calls(QStringLiteral("RaporAlinanSiparisler")).at(0);
        QCOMPARE(fromWireDate(call.params.at(1).toDouble())->date(), QDate::currentDate());
        QCOMPARE(fromWireDate(call.params.at(2).toDouble())->date(), QDate::currentDate());
        // params[0] carries the sign-in record in wire form.
        QCOMPARE(TSonucBilgisi::fromWire(*call.params.at(0).toObject())->Sirano(), bilgi.Sirano());

        QCOMPARE(r.siparis.recordCount(), 6);
        GridGroupModel *g = r.cxGrid1->groupModel();
        QVERIFY(g);
        QCOMPARE(int(g->groups().size()), 3);
        auto *tree = qobject_cast<QTreeView *>(r.cxGrid1->view());
        // The tree shows groups at rows 0, 2 and 4 and their footers at rows 1, 3 and 5. Every
        // group starts collapsed, but its footer still shows.
        for (int group = 0; group < 3; ++group) {
            QVERIFY(!tree->isExpanded(g->index(2 * group, 0)));
            QVERIFY(!tree->isRowHidden(2 * group + 1, {})); // its footer shows
        }
        const int tutar = r.cxGrid1->columnIndex(QStringLiteral("TUTAR"));
        // A group footer sums its two orders to 240,00 and the grand footer sums all six to
        // 720,00. The TARIH footer counts the rows instead of summing them.
        QCOMPARE(g->index(1, tutar).data().toString(), QStringLiteral("240,00"));
        QCOMPARE(r.cxGrid1->footerText(tutar), QStringLiteral("720,00"));
        QCOMPARE(r.cxGrid1->footerText(r.cxGrid1->columnIndex(QStringLiteral("TARIH"))), QStringLiteral("6"));
    }

    void stockReportOnItsTab()
    {
        server->answer(QStringLiteral("RaporEnCokSatilanStoklar"), {WireValue::table(stockReport(2))});
        Traporform r(bag, bilgi);
        r.show();
        // Only the start date is set; the end date keeps its default.
        r.tarih1->setDate(QDate(2026, 11, 1));
        r.PageControl1->setCurrentWidget(r.tabstok);
        r.Button1->click();
        // The stock tab asks for the stock report only.
        QCOMPARE(server->callCount(QStringLiteral("RaporAlinanSiparisler")), 0);
        const WireRequest call = server->calls(QStringLiteral("RaporEnCokSatilanStoklar")).at(0);
        QCOMPARE(fromWireDate(call.params.at(1).toDouble())->date(), QDate(2026, 11, 1));
        QCOMPARE(r.stok.recordCount(), 2);
        // MIKTAR sums 1.25 + 2.25 = 3,50.
        QCOMPARE(r.cxGrid2->footerText(r.cxGrid2->columnIndex(QStringLiteral("MIKTAR"))), QStringLiteral("3,50"));
        // an empty answer: an empty grid with zero totals
        server->answer(QStringLiteral("RaporEnCokSatilanStoklar"), {WireValue::table(stockReport(0))});
        r.Button1->click();
        QCOMPARE(r.stok.recordCount(), 0);
        // An empty answer still formats totals, as 0,00.
        QCOMPARE(r.cxGrid2->footerText(r.cxGrid2->columnIndex(QStringLiteral("TUTAR"))), QStringLiteral("0,00"));
    }

    void reportsWindowRefusesWhatItCannotShow()
    {
        MessageRecorder messages;
        Traporform r(bag, bilgi);
        r.show();
        // A start date of tomorrow is after the default end of today, so the window refuses before
        // asking the server.
        r.tarih1->setDate(QDate::currentDate().addDays(1));
        r.Button1->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Başlangıç tarihi bitiş tarihinden sonra olamaz.")});
        QCOMPARE(server->callCount(QStringLiteral("RaporAlinanSiparisler")), 0);

        // An answer whose fields are not the declared ones is told, and the grid stays as it was.
        r.tarih1->setDate(QDate::currentDate());
        auto wrong = orderReport({QStringLiteral("A")}, 1);
        const int tutar = wrong->columnIndex(QStringLiteral("TUTAR"));
        // Replacing TUTAR with a string column makes the answer's field types differ from the
        // declared ones.
        wrong->columns[size_t(tutar)] = Column(FieldDef{QStringLiteral("TUTAR"), FieldType::String});
        wrong->columns[size_t(tutar)].appendString(QStringLiteral("120"));
        server->answer(QStringLiteral("RaporAlinanSiparisler"), {WireValue::table(wrong)});
        r.Button1->click();
        QCOMPARE(messages.count(), 2);
        QVERIFY(messages.last().text.contains(QStringLiteral("TUTAR")));
        // Either the grid was never filled, or it stays empty.
        QVERIFY(!r.siparis.active() || r.siparis.recordCount() == 0);
    }

    // --- the switch in the main window

    // After a switch every tab has let go of the previous customer's rows, also of a load that was
    // still running for it, and shows none of them when its next load fails; what follows is asked
    // for the new customer.
    void switchLeavesNoRowOfThePreviousCustomer()
    {
        MessageRecorder messages;
        TForm1 w(DeploymentConfig{});
        // Signs the window in against the fake server without a live connection.
        test::signedInOffline(w, *server);
        w.sbilgi.setMusteriTipi(1);
        auto *orders = child<OrdersPage>(&w, "ordersPage");
        server->answer(QStringLiteral("OncekiSiparisler"), {WireValue::table(test::ordersTable({{.idno = 1}, {.idno = 2}}))});
        test::showTab(&w, "sonceki");
        // Waits up to 10 s for background loads to finish.
        QVERIFY(JobGuard::waitForIdle(10000));
        QCOMPARE(orders->ONCEKILER.recordCount(), 2);

        // A load for the first customer is still running when the second is chosen.
        server->answer(QStringLiteral("OncekiSiparisler"), {WireValue::table(test::ordersTable({{.idno = 3}, {.idno = 4}, {.idno = 5}}))});
        // The 1500 ms delay keeps this load for the first customer running while the second
        // customer is chosen.
        server->delay(QStringLiteral("OncekiSiparisler"), 1500);
        // Leaving and re-entering the tab starts that delayed load.
        test::showTab(&w, "sstoklistesi");
        test::showTab(&w, "sonceki");
        server->answer(QStringLiteral("SepetVer2"), {WireValue::table(test::basketTable({test::BasketLine{}}))});
        // Makes the next selection dialog pick the second row, account 42.
        test::chooseCustomer(1);
        w.SecCari();
        QCOMPARE(w.sbilgi.CARINO(), 42);
        QCOMPARE(child<QLabel>(&w, "cariadilbl")->text(), QStringLiteral("ILGAZ OTO"));
        QCOMPARE(server->calls(QStringLiteral("SepetVer2")).last().params.at(0).toInt32(), 42);
        QVERIFY(JobGuard::waitForIdle(10000));
        // The late three-row answer for the previous customer is dropped, not shown.
        QCOMPARE(orders->ONCEKILER.recordCount(), 0);

        // The next load fails: still nothing of the first customer.
        server->fail(QStringLiteral("OncekiSiparisler"), QStringLiteral("Sunucu meşgul"));
        // Resets the delay so the failing load answers at once.
        server->delay(QStringLiteral("OncekiSiparisler"), 0);
        test::showTab(&w, "sonceki");
        QVERIFY(JobGuard::waitForIdle(10000));
        QCOMPARE(orders->ONCEKILER.recordCount(), 0);
        // The failed request already asked for the new account.
        QCOMPARE(server->calls(QStringLiteral("OncekiSiparisler")).last().params.at(0).toInt32(), 42);

        // A stock search is priced for the new customer.
        server->answer(QStringLiteral("StokAraGetirDovrek"), {WireValue::table(test::stockTable(1), WireType::Packet)});
        test::showTab(&w, "sstoklistesi");
        auto *araedit = child<QLineEdit>(&w, "araedit");
        araedit->setText(QStringLiteral("FREN"));
        QTest::keyClick(araedit, Qt::Key_Return);
        QVERIFY(JobGuard::waitForIdle(10000));
        // params[1] of the stock search carries the record, which now holds account 42.
        const auto searched = TSonucBilgisi::fromWire(*server->calls(QStringLiteral("StokAraGetirDovrek")).last().params.at(1).toObject());
        QCOMPARE(searched->CARINO(), 42);
    }

    // Badges asked for a customer the salesperson has already left do not overwrite those of the
    // customer chosen after it.
    void lateBadgesOfAnEarlierCustomerAreDropped()
    {
        MessageRecorder messages;
        TForm1 w(DeploymentConfig{});
        test::signedInOffline(w, *server);
        w.sbilgi.setMusteriTipi(1);
        // Answers each request by its account: 42 waits 1500 ms and reports 1 in every badge, and
        // any other account reports 7 at once.
        server->answerWith(QStringLiteral("BalonGetir"), [](const WireRequest &r) {
            const int carino = TSonucBilgisi::fromWire(*r.params.at(0).toObject())->CARINO();
            if (carino == 42)
                QThread::msleep(1500);
            auto t = std::make_shared<TableData>();
            for (const char *n : {"SEPET", "YENI", "KAMPANYA", "DUYURU"}) {
                t->columns.emplace_back(FieldDef{QString::fromLatin1(n), FieldType::Int32});
                t->columns.back().appendInt(carino == 42 ? 1 : 7);
            }
            t->columns.emplace_back(FieldDef{QStringLiteral("BAKIYE"), FieldType::Double});
            t->columns.back().appendDouble(0);
            t->rowCount = 1;
            return std::vector<WireValue>{WireValue::table(t)};
        });
        test::chooseCustomer(1);
        w.SecCari();
        QCOMPARE(w.sbilgi.CARINO(), 42);
        // Account 41 is chosen while the delayed answer for 42 is still pending.
        test::chooseCustomer(0);
        w.SecCari();
        QCOMPARE(w.sbilgi.CARINO(), 41);
        QVERIFY(JobGuard::waitForIdle(10000));
        QCOMPARE(server->callCount(QStringLiteral("BalonGetir")), 2);
        // The basket tab shows 7 from account 41's answer; the late 1 for 42 does not overwrite
        // it.
        QCOMPARE(test::tabCaption(&w, "ssepet"), QStringLiteral("7=Sepet"));
    }

    // --- PDF reports

    void reportsAskTheServerAndOpenTheFile()
    {
        ShellRecorder shell;
        // RaporGetir answers an int64 and a stream holding the file contents.
        server->answer(QStringLiteral("RaporGetir"), {WireValue::int64(9), WireValue::stream("%PDF-1.4\n")});
        auto s = selection();
        s->sBitBtn2->click();
        focusRow(*s, 0);
        const QDate d(2026, 12, 1);

        bool secondShown = true;
        // The first report asks for one date only, so the second picker is expected to stay
        // hidden.
        answerDates(d, {}, &secondShown);
        s->C1->trigger();
        QVERIFY(!secondShown);
        // The call carries the focused row's account 41, its salesperson, and the one date twice.
        QCOMPARE(reportCall(0), QStringList({"6", "6", "7", "41", "AYŞE KAYA", "2026-12-01T00:00:00", "2026-12-01T00:00:00"}));

        // The purchases and sales table is the focused row's account, not the record's.
        focusRow(*s, 1);
        // The range report gets a start date and an end date 30 days later.
        answerDates(d, d.addDays(30), &secondShown);
        s->CariAlSatTablosuSatcl1->trigger();
        QVERIFY(secondShown);
        // Account 42 and its salesperson HASAN DEMİR come from the focused row.
        QCOMPARE(reportCall(1), QStringList({"7", "7", "7", "42", "HASAN DEMİR", "2026-12-01T00:00:00", "2026-12-31T00:00:00"}));

        // Two reports of one sum of numbers are two files.
        const QDir docs(GetBelgelerim());
        // Files are named rapor<first parameter>_<account>.pdf in the documents folder.
        QVERIFY(QFile::exists(docs.filePath(QStringLiteral("rapor6_41.pdf"))));
        QVERIFY(QFile::exists(docs.filePath(QStringLiteral("rapor7_42.pdf"))));
        // Each saved file is opened through the shell.
        QCOMPARE(shell.openedUrls().size(), 2);
        QCOMPARE(shell.openedUrls().at(1), QUrl::fromLocalFile(docs.filePath(QStringLiteral("rapor7_42.pdf"))));
    }

    void receivablesReportNamesTheSalesperson_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("satici");
        QTest::newRow("salesperson: own name") << 1 << "BAYI1";
        QTest::newRow("with price rights: everyone") << 2 << ".";
    }
    void receivablesReportNamesTheSalesperson()
    {
        QFETCH(int, type);
        QFETCH(QString, satici);
        ShellRecorder shell;
        bilgi.setMusteriTipi(type);
        server->answer(QStringLiteral("RaporGetir"), {WireValue::int64(9), WireValue::stream("%PDF-1.4\n")});
        // No row is focused and no list is loaded.
        auto s = selection(); // no row needed
        answerDates(QDate(2026, 11, 30));
        s->CariTopluAlacakVadeleri1->trigger();
        // mid(2, 3) picks the third and fourth int parameters and the salesperson name. Type 1
        // sends the record's own salesperson name; type 2 sends "." for everyone. The account is
        // 0.
        QCOMPARE(reportCall().mid(2, 3), QStringList({"7", "0", satici}));
        // With no account chosen, the file is saved as rapor6_0.pdf.
        QVERIFY(QFile::exists(QDir(GetBelgelerim()).filePath(QStringLiteral("rapor6_0.pdf"))));
    }

    void reportsNeedAFocusedAccount()
    {
        server->answer(QStringLiteral("CariAra"), {WireValue::table(customerTable({kThree[2]}))});
        auto s = selection();
        // Account 0 counts as no account, so neither report is requested.
        s->sBitBtn2->click(); // only the row without an account number
        s->C1->trigger();
        s->CariAlSatTablosuSatcl1->trigger();
        QCOMPARE(server->callCount(QStringLiteral("RaporGetir")), 0);
    }

    void failedReportIsToldAndLeavesNoFile()
    {
        MessageRecorder messages;
        ShellRecorder shell;
        server->fail(QStringLiteral("RaporGetir"), QStringLiteral("Rapor oluşturulamadı"));
        auto s = selection();
        s->sBitBtn2->click();
        focusRow(*s, 1);
        answerDates(QDate(2026, 12, 1));
        s->C1->trigger();
        // Messages are joined because the failure text may appear in any of them.
        QVERIFY(messages.texts().join(QLatin1Char('|')).contains(QStringLiteral("Rapor oluşturulamadı")));
        // A failed report leaves no file and opens nothing.
        QVERIFY(!QFile::exists(QDir(GetBelgelerim()).filePath(QStringLiteral("rapor6_42.pdf"))));
        QVERIFY(shell.openedUrls().isEmpty());
    }

    void rangeStartingAfterItsEndIsRefused()
    {
        MessageRecorder messages;
        // Opens the date dialog in range mode, so both pickers are shown.
        Ttarihsec d(nullptr, Ttarihsec::Range);
        d.DateTimePicker1->setDate(QDate(2026, 12, 2));
        d.DateTimePicker2->setDate(QDate(2026, 12, 1));
        d.show();
        d.Button1->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Başlangıç tarihi bitiş tarihinden sonra olamaz.")});
        // A refused range leaves the dialog open for correction.
        QVERIFY(d.isVisible());
        // Equal start and end dates are accepted.
        d.DateTimePicker2->setDate(QDate(2026, 12, 2)); // one day is a range
        d.Button1->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestSalesperson)
#include "tst_salesperson.moc"
