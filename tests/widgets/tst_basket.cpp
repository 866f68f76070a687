/*
 * Drives the basket tab of the main window against a FakeServer. Before each test init() signs a
 * new window in offline and answers SepetVer2 with whatever table the member basket holds at call
 * time. answerBasket() replaces that table, and showBasket() loads it by showing the tab. Tests
 * then act through the grid, menu items, buttons or the page's own methods, and they check the
 * recorded server calls, the page's dataset, the total labels, the tab caption and the messages
 * caught by MessageRecorder. Dialogs are answered by a callback registered with whenModalShown,
 * and file export is redirected with setSaveDialogHook.
 */
#include "basketfixture.h"
#include "fakeserver.h"
#include "tablefixture.h"
#include "windowtest.h"
#include "xlsxsheet.h"

#include "client/basket/basketgrid.h"
#include "client/basket/basketpage.h"
#include "client/product/stokayarinti.h"
#include "client/shell/tform1.h"
#include "client/stock/stockpage.h"
#include "platform/async.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/baglandene.h"
#include "widgets/grid/gridview.h"
#include "widgets/moneyedit.h"
#include "widgets/savedialog.h"
#include "widgets/testing/modalanswerer.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace dovrek;
using dovrek::test::basketTable;
using dovrek::test::BasketLine;
using dovrek::test::FakeServer;
using dovrek::test::child;
using dovrek::testing::MessageRecorder;

// Needed so QFETCH can carry a vector of lines in the totals data table.
Q_DECLARE_METATYPE(std::vector<BasketLine>)

namespace {
// Builds a line whose net is derived as tutar minus indirim, whose barcode is "BRK" followed by
// sirano, and whose name is "PARÇA " followed by sirano. Tests match server parameters against
// these, for example BRK12 for sirano 12.
BasketLine line(int sirano, int stokno, int sec, double tutar, double indirim = 0, double vergi = 0)
{
    BasketLine l;
    l.sirano = sirano;
    l.stokno = stokno;
    l.sec = sec;
    l.tutar = tutar;
    l.indirim = indirim;
    l.vergi = vergi;
    l.net = tutar - indirim;
    l.barkod = QStringLiteral("BRK%1").arg(sirano);
    l.stokadi = QStringLiteral("PARÇA %1").arg(sirano);
    return l;
}

// Three lines: two ticked with tax, one unticked.
std::vector<BasketLine> threeLines()
{
    // Line a is ticked: gross 100, discount 10, net 90, tax 18. It has a quantity of 2, four
    // discount rates and 20 % VAT, which the change dialog shows.
    BasketLine a = line(11, 100, 1, 100, 10, 18);
    a.miktar = 2;
    a.birimfiyat = 50;
    a.netbirim = 45;
    a.kdv = 20;
    a.ind[0] = 10;
    a.ind[1] = 5;
    a.ind[2] = 2;
    a.ind[3] = 1;
    // Line b is ticked with net 50,50 and tax 10,10. Line c is unticked (sec 0) with net 1000, so
    // it counts in the footer but not in the totals.
    BasketLine b = line(12, 200, 1, 50.5, 0, 10.1);
    BasketLine c = line(13, 300, 0, 1000, 0, 200);
    return {a, b, c};
}

// Unlike the balance tests' helper, this one reads every chosen parameter as Int32.
QStringList intArgs(const WireRequest &r, std::initializer_list<int> at)
{
    QStringList out;
    for (int i : at)
        out << QString::number(r.params[size_t(i)].toInt32());
    return out;
}
} // namespace

class TestBasket : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::shared_ptr<TableData> basket; // what SepetVer2 answers now
    std::unique_ptr<TForm1> w;

    // The table is only stored; nothing reaches the page until something asks SepetVer2 again.
    void answerBasket(const std::vector<BasketLine> &lines)
    {
        basket = basketTable(lines);
    }

    BasketPage *page() const { return child<BasketPage>(w.get(), "basketPage"); }
    GridView *grid() const { return child<GridView>(w.get(), "cxGrid2"); }
    QLabel *label(const char *name) const { return child<QLabel>(w.get(), name); }
    QString basketCaption() const { return test::tabCaption(w.get(), "ssepet"); }

    // The window on the basket tab with `lines` loaded.
    void showBasket(const std::vector<BasketLine> &lines)
    {
        answerBasket(lines);
        w->show();
        w->activateWindow();
        // The window must be active before the tab is shown, so the grid can take focus and
        // receive mouse clicks.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        test::showTab(w.get(), "ssepet");
        // Showing the tab is what loads the basket here, so the row count proves the load
        // happened.
        QCOMPARE(page()->sepet.recordCount(), int(lines.size()));
    }

    // Columns are found by field name, so the tests do not depend on the column order.
    QModelIndex cell(int row, const char *field) const
    {
        QAbstractItemView *v = grid()->view();
        return v->model()->index(row, grid()->columnIndex(QString::fromLatin1(field)));
    }

    void focusCell(int row, const char *field)
    {
        grid()->view()->setCurrentIndex(cell(row, field));
        // Confirms that the grid's focused record follows the current index, because the menu
        // actions act on the focused record.
        QCOMPARE(grid()->focusedRecord(), row);
    }

    void doubleClick(int row, const char *field)
    {
        QAbstractItemView *v = grid()->view();
        const QModelIndex i = cell(row, field);
        v->scrollTo(i);
        const QPoint at = v->visualRect(i).center();
        // The single click first makes the cell current, then the double click runs the grid's
        // double-click handling on that cell.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
    }

    QAction *menuItem(const char *name) const { return child<QAction>(w.get(), name); }

    // Reads SEC from the page's dataset, not from the grid, so the local state is checked after a
    // toggle.
    int secAt(int row) const
    {
        Dataset &sepet = page()->sepet;
        return sepet.valueAt(row, sepet.fieldByName(QStringLiteral("SEC")).index()).toInt();
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void init()
    {
        setBaglanDenePause([](int) {});
        server = std::make_unique<FakeServer>();
        basket = basketTable({});
        server->answerWith(QStringLiteral("SepetVer2"),
            [this](const WireRequest &) { return std::vector<WireValue>{WireValue::table(basket, WireType::Packet)}; });
        server->answer(QStringLiteral("SepetSecimGuncelle"), {});
        // The remaining answers cover calls made while the window signs in and loads, so those
        // calls find an answer.
        server->answer(QStringLiteral("CariVadeGunGecmismiBul"), {WireValue::string(QString())});
        server->answer(QStringLiteral("TeslimVer"), {WireValue::table(std::make_shared<TableData>())});
        server->answer(QStringLiteral("KargoVer"), {WireValue::table(std::make_shared<TableData>())});
        w = std::make_unique<TForm1>(DeploymentConfig{});
        test::signedInOffline(*w, *server);
    }

    void cleanup()
    {
        w.reset();
        server.reset();
        test::endOfWindowTest();
    }

    // --- the grid

    void columnsInViewOrderWithTheirRules()
    {
        GridView *g = grid();
        QCOMPARE(g->objectName(), QStringLiteral("cxGrid2"));
        QStringList fields;
        for (int i = 0; i < g->columnCount(); ++i)
            fields << g->column(i)->field();
        QCOMPARE(fields.join(QLatin1Char(' ')),
            QStringLiteral("SEC VERILISTARIHI SIRANO SIPARISNO CARINO TARIH AKTAR STOKNO BARKOD URETICIKODU FINISHKOD "
                           "OEMNO STOKADI MIKTAR BIRIMFIYAT TUTAR INDIRIMYAZI INDIRIMORANI1 INDIRIMORANI2 INDIRIMORANI3 "
                           "INDIRIMTUTAR NETBIRIMFIYAT KDV VERGITUTARI NETTUTAR KUR KURTL VERENIDNO SAAT TESLIMID KARGOID "
                           "ACIKLAMA IDNO VERENSIRANO VEREN CARIKOD CARIADI OEM1 OEM2 OEM3 OEM4 STOK_STOKNO DIGERADI "
                           "DPKOD MARKA MODEL ANAGRUP OZELKOD PKOD DURUM KALAN INDIRIMORANI4"));

        // Shown at start: caption, weight, design width.
        QStringList shown;
        // Each entry is caption/weight/design width, for example "Barkod/2/196" is weight 2 and
        // width 196.
        for (int i : g->visibleColumns())
            shown << QStringLiteral("%1/%2/%3").arg(g->column(i)->caption()).arg(g->column(i)->weight()).arg(g->columnWidth(i));
        QCOMPARE(shown,
            QStringList({"Seç/1/74", "Sipariş Tarihi/1/84", "Barkod/2/196", "Üretici Kodu/1/218", "Stok Açıklama/3/291",
                "Miktar/1/84", "Birim Fiyat/1/84", "İndirim Oran/2/84", "Net Fiyat/1/84", "Net Tutar/1/84",
                "Veren/1/133", "Durum/1/74"}));

        // Hidden ones: offered by the chooser or kept out of it.
        for (const char *f : {"SIPARISNO", "TARIH", "FINISHKOD", "OEMNO", "TUTAR", "KDV", "VERGITUTARI", "KUR", "SAAT",
                 "ACIKLAMA", "OEM1", "OEM4", "DIGERADI", "DPKOD", "PKOD", "MARKA", "MODEL", "ANAGRUP", "OZELKOD",
                 "INDIRIMORANI4"})
            QVERIFY2(g->column(QString::fromLatin1(f))->isCustomizable(), f);
        for (const char *f : {"SEC", "SIRANO", "CARINO", "AKTAR", "STOKNO", "INDIRIMORANI1", "INDIRIMTUTAR", "KURTL",
                 "VERENIDNO", "TESLIMID", "KARGOID", "IDNO", "VERENSIRANO", "CARIKOD", "CARIADI", "STOK_STOKNO", "KALAN"})
            QVERIFY2(!g->column(QString::fromLatin1(f))->isCustomizable(), f);
        QCOMPARE(g->column(QStringLiteral("KUR"))->width(), 44);
        QCOMPARE(g->column(QStringLiteral("SIPARISNO"))->weight(), 0);
        QCOMPARE(g->column(QStringLiteral("INDIRIMORANI4"))->weight(), 0);
        // SEC is a checkbox and is left out of incremental search.
        QCOMPARE(g->column(QStringLiteral("SEC"))->definition().kind, CellKind::CheckBox);
        QVERIFY(!g->column(QStringLiteral("SEC"))->definition().incrementalSearch);
        QCOMPARE(g->column(QStringLiteral("INDIRIMYAZI"))->definition().kind, CellKind::CenteredLabel);
        QCOMPARE(g->column(QStringLiteral("INDIRIMYAZI"))->definition().alignment, Qt::AlignCenter);
        QCOMPARE(g->column(QStringLiteral("DURUM"))->definition().kind, CellKind::StatusIcon);
        QCOMPARE(g->column(QStringLiteral("INDIRIMORANI4"))->definition().headerAlignment, Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(g->column(QStringLiteral("STOKADI"))->definition().headerAlignment, Qt::AlignCenter);
        // The height is fixed at 40 for every row.
        QCOMPARE(g->rowHeight(), 40);
    }

    void userTypeRules_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("kalan");
        QTest::addColumn<bool>("durum");
        QTest::addColumn<bool>("durumOffered");
        QTest::newRow("salesperson") << 1 << true << true << true;
        QTest::newRow("salesperson with price rights") << 2 << true << true << true;
        QTest::newRow("customer") << 3 << false << false << false;
        QTest::newRow("customer without campaigns") << 4 << false << true << true;
    }
    void userTypeRules()
    {
        QFETCH(int, type);
        QFETCH(bool, kalan);
        QFETCH(bool, durum);
        QFETCH(bool, durumOffered);
        // Only the column rules are applied, directly to the grid, without a sign-in as the given
        // type.
        applyColumnRules(userTypeAdaptation(type).columns, UserGrid::Basket, *grid());
        QCOMPARE(grid()->column(QStringLiteral("KALAN"))->isVisible(), kalan);
        QCOMPARE(grid()->column(QStringLiteral("KALAN"))->isCustomizable(), kalan);
        QCOMPARE(grid()->column(QStringLiteral("DURUM"))->isVisible(), durum);
        QCOMPARE(grid()->column(QStringLiteral("DURUM"))->isCustomizable(), durumOffered);
    }

    void footerCountsAllLinesAndSumsQuantityAndNet()
    {
        showBasket(threeLines());
        GridView *g = grid();
        QCOMPARE(g->footerText(g->columnIndex(QStringLiteral("VERILISTARIHI"))), QStringLiteral("3"));
        // The footer counts every line and sums MIKTAR and NETTUTAR whether SEC is set or not.
        QCOMPARE(g->footerText(g->columnIndex(QStringLiteral("MIKTAR"))), QStringLiteral("4,00"));
        // Ticked or not: 90 + 50,50 + 1.000.
        QCOMPARE(g->footerText(g->columnIndex(QStringLiteral("NETTUTAR"))), QStringLiteral("1.140,50"));
    }

    // --- loading and totals

    void loadingSetsTheCaptionAndTheMoneyFormat()
    {
        showBasket(threeLines());
        QCOMPARE(basketCaption(), QStringLiteral("3=Sepet"));
        // The basket is asked for the account that the offline sign-in set up, sent as 101.
        QCOMPARE(server->calls(QStringLiteral("SepetVer2")).last().params[0].toInt32(), 101);
        QCOMPARE(page()->sepet.fieldByName(QStringLiteral("NETTUTAR")).displayFormat(), QStringLiteral("#,###,##0.00"));
        // Only a and b are ticked: net 90 + 50,50 = 140,50, tax 18 + 10,10 = 28,10, grand total
        // 168,60.
        QCOMPARE(label("geneltoplaml")->text(), QStringLiteral("168,60"));

        answerBasket({});
        page()->SepetKapatAc();
        QCOMPARE(basketCaption(), QStringLiteral("0=Sepet"));
        QCOMPARE(label("geneltoplaml")->text(), QStringLiteral("0,00"));
    }

    void noConnectionKeepsTheBasket()
    {
        showBasket(threeLines());
        MessageRecorder messages;
        // Every ping now fails, so the reload cannot connect. The table swapped in below is never
        // received, and the old three lines, caption and totals stay.
        server->failPings(100);
        answerBasket({});
        page()->SepetKapatAc();
        QCOMPARE(messages.texts(), QStringList{kBaglantiKurulamiyor});
        QCOMPARE(page()->sepet.recordCount(), 3);
        QCOMPARE(basketCaption(), QStringLiteral("3=Sepet"));
        QCOMPARE(label("geneltoplaml")->text(), QStringLiteral("168,60"));
    }

    void totals_data()
    {
        QTest::addColumn<std::vector<BasketLine>>("lines");
        QTest::addColumn<QStringList>("shown"); // gross, discount, net, tax, grand
        QTest::addColumn<bool>("taxRow");
        QTest::newRow("all unticked") << std::vector<BasketLine>{line(1, 1, 0, 100, 10, 18), line(2, 2, 0, 5, 0, 1)}
                                      << QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"} << false;
        QTest::newRow("empty") << std::vector<BasketLine>{} << QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"} << false;
        // Each line is rounded before it is added: 1,00 + 1,00 gives 2,00, whereas 1,004 + 1,004 =
        // 2,008 would round to 2,01.
        QTest::newRow("rounded after every addition")
            << std::vector<BasketLine>{line(1, 1, 1, 1.004), line(2, 2, 1, 1.004)}
            << QStringList{"2,00", "0,00", "2,00", "0,00", "2,00"} << false;
        // Each line tax of 0,005 rounds to 0,01, so the tax is 0,02; the tax row shows because the
        // tax is not zero.
        QTest::newRow("tax is the sum of rounded line taxes")
            << std::vector<BasketLine>{line(1, 1, 1, 10, 0, 0.005), line(2, 2, 1, 10, 0, 0.005)}
            << QStringList{"20,00", "0,00", "20,00", "0,02", "20,02"} << true;
        // Only SEC = 1 counts, so the SEC 2 and SEC 0 lines are left out: net 1.250 − 125,50 =
        // 1.124,50, plus tax 224,90 gives 1.349,40.
        QTest::newRow("only SEC = 1 counts")
            << std::vector<BasketLine>{line(1, 1, 1, 1250, 125.5, 224.9), line(2, 2, 2, 999, 0, 99), line(3, 3, 0, 5, 0, 1)}
            << QStringList{"1.250,00", "125,50", "1.124,50", "224,90", "1.349,40"} << true;
    }
    void totals()
    {
        QFETCH(std::vector<BasketLine>, lines);
        QFETCH(QStringList, shown);
        QFETCH(bool, taxRow);
        // Loaded straight into the dataset and recomputed, without a server round trip.
        page()->sepet.load(*basketTable(lines));
        page()->SepetHesapla();
        QCOMPARE(QStringList({label("aratoplaml")->text(), label("indiriml")->text(), label("nettutarl")->text(), label("vergil")->text(),
                     label("geneltoplaml")->text()}),
            shown);
        QCOMPARE(!label("vergil")->isHidden(), taxRow);
        QCOMPARE(!label("Label6")->isHidden(), taxRow);
        // The labels are polished first so that their style sheet fonts are in effect before bold
        // is checked.
        label("geneltoplaml")->ensurePolished();
        label("aratoplaml")->ensurePolished();
        QVERIFY(label("geneltoplaml")->font().bold());
        QVERIFY(!label("aratoplaml")->font().bold());
    }

    // --- ticks

    void doubleClickOnSecTogglesAndTellsTheServer()
    {
        showBasket(threeLines());
        QVERIFY(!label("vergil")->isHidden());
        // Ticking c adds its gross 1.000 to 150,50, giving 1.150,50.
        doubleClick(2, "SEC");
        QCOMPARE(secAt(2), 1);
        const auto calls = server->calls(QStringLiteral("SepetSecimGuncelle"));
        QCOMPARE(calls.size(), 1);
        // SepetSecimGuncelle receives sirano 13 and the new SEC value 1.
        QCOMPARE(intArgs(calls[0], {0, 1}), QStringList({"13", "1"}));
        QCOMPARE(label("aratoplaml")->text(), QStringLiteral("1.150,50"));

        // Unticking every line hides the tax row; ticking one with tax shows it again.
        doubleClick(2, "SEC");
        doubleClick(1, "SEC");
        doubleClick(0, "SEC");
        QCOMPARE(label("geneltoplaml")->text(), QStringLiteral("0,00"));
        QVERIFY(label("vergil")->isHidden());
        doubleClick(1, "SEC");
        QVERIFY(!label("vergil")->isHidden());
        // Five toggles make five tick calls and no line update.
        QCOMPARE(server->callCount(QStringLiteral("SepetSecimGuncelle")), 5);
        QCOMPARE(server->callCount(QStringLiteral("SepetGuncelle2")), 0);
    }

    void menuChangeOnTheSecColumnToggles()
    {
        showBasket(threeLines());
        focusCell(0, "SEC");
        // Deitir1 on the SEC column toggles the tick instead of opening the product dialog;
        // unticking a leaves only b's gross of 50,50.
        menuItem("Deitir1")->trigger();
        QCOMPARE(secAt(0), 0);
        QCOMPARE(intArgs(server->calls(QStringLiteral("SepetSecimGuncelle")).value(0), {0, 1}), QStringList({"11", "0"}));
        QCOMPARE(label("aratoplaml")->text(), QStringLiteral("50,50"));
    }

    void failingTickCallKeepsTheLocalTick()
    {
        showBasket(threeLines());
        MessageRecorder messages;
        // The tick call fails, yet the local SEC stays at 0 and no message is shown: the gross is
        // only a's 100.
        server->fail(QStringLiteral("SepetSecimGuncelle"), QStringLiteral("veritabanı kilitli"));
        doubleClick(1, "SEC");
        QCOMPARE(secAt(1), 0);
        QCOMPARE(label("aratoplaml")->text(), QStringLiteral("100,00"));
        QVERIFY(messages.texts().isEmpty());
    }

    void selectAllAndNoneOneCallPerLine_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("Hepsini Seç") << true;
        QTest::newRow("Seçimleri Kaldır") << false;
    }
    void selectAllAndNoneOneCallPerLine()
    {
        QFETCH(bool, all);
        showBasket(threeLines());
        // Button4 ticks every line and Button5 unticks every line, with one call per line in row
        // order.
        child<QPushButton>(w.get(), all ? "Button4" : "Button5")->click();
        const auto calls = server->calls(QStringLiteral("SepetSecimGuncelle"));
        QStringList sent;
        for (const WireRequest &r : calls)
            sent << intArgs(r, {0, 1}).join(QLatin1Char(':'));
        const QString v = all ? QStringLiteral("1") : QStringLiteral("0");
        QCOMPARE(sent, QStringList({"11:" + v, "12:" + v, "13:" + v}));
        for (int r = 0; r < 3; ++r)
            QCOMPARE(secAt(r), all ? 1 : 0);
        QCOMPARE(label("aratoplaml")->text(), all ? QStringLiteral("1.150,50") : QStringLiteral("0,00"));
        // Focus returns to the search box afterwards, possibly later, hence QTRY.
        QTRY_VERIFY(child<QLineEdit>(w.get(), "araedit")->hasFocus());
    }

    // --- changing a line

    void changeOpensTheLineInTheProductDialog()
    {
        std::vector<BasketLine> lines = threeLines();
        showBasket(lines);
        // Answer 1 counts as success, and the change reloads the basket one more time.
        server->answer(QStringLiteral("SepetGuncelle2"), {WireValue::int32(1)});
        const int loadsBefore = server->callCount(QStringLiteral("SepetVer2"));
        QString kdvli, fiyat, adi;
        int adet = 0;
        bool fiyatReadOnly = false;
        testing::whenModalShown([&](QWidget *modal) {
            auto *d = qobject_cast<Tstokayarinti *>(modal);
            QVERIFY(d);
            kdvli = d->kdvdahiltutar->text();
            fiyat = d->birimfiyat->text();
            adi = d->adi->text();
            adet = d->adet->value();
            fiyatReadOnly = d->birimfiyat->isReadOnly();
            // The quantity is changed to 5 and the line is confirmed with ParcaliTus1.
            d->adet->setValue(5);
            d->ParcaliTus1->click();
        });
        doubleClick(0, "STOKADI");
        QCOMPARE(kdvli, QStringLiteral("54,00")); // 45 × 1,20
        QCOMPARE(fiyat, QStringLiteral("50,00"));
        QCOMPARE(adi, QStringLiteral("PARÇA 11"));
        QCOMPARE(adet, 2);
        QVERIFY(fiyatReadOnly);

        const auto calls = server->calls(QStringLiteral("SepetGuncelle2"));
        QCOMPARE(calls.size(), 1);
        const WireRequest &r = calls[0];
        // The request carries 14 parameters: the account 101, the line's code and name, the new
        // quantity 5, VAT 20, price 50, the four discount rates 10, 5, 2 and 1, and sirano 11.
        QCOMPARE(r.params.size(), size_t(14));
        QCOMPARE(r.params[1].toInt32(), 101);
        QCOMPARE(r.params[2].toInt32(), 0);
        QCOMPARE(r.params[3].toString(), QStringLiteral("BRK11"));
        QCOMPARE(r.params[4].toString(), QStringLiteral("PARÇA 11"));
        QCOMPARE(r.params[5].toDouble(), 5.0);
        QCOMPARE(r.params[6].toDouble(), 20.0);
        QCOMPARE(r.params[7].toDouble(), 50.0);
        QCOMPARE(r.params[8].toDouble(), 10.0);
        QCOMPARE(r.params[9].toInt32(), 7);
        QCOMPARE(r.params[10].toInt32(), 11);
        QCOMPARE(r.params[11].toDouble(), 5.0);
        QCOMPARE(r.params[12].toDouble(), 2.0);
        QCOMPARE(r.params[13].toDouble(), 1.0);
        // Reloaded for the answer 1 and once more by the change itself.
        QCOMPARE(server->callCount(QStringLiteral("SepetVer2")), loadsBefore + 2);
        QCOMPARE(server->callCount(QStringLiteral("SepetSecimGuncelle")), 0);
    }

    // The money boxes only round what they show: the line's price goes back to the server in full.
    void changeSendsTheFullUnitPrice()
    {
        // A unit price of 1,771 shows as 1,77 in the dialog but must be sent back unrounded.
        BasketLine l = line(11, 100, 1, 100);
        l.birimfiyat = 1.771;
        l.netbirim = 1.771;
        showBasket({l});
        server->answer(QStringLiteral("SepetGuncelle2"), {WireValue::int32(0)});
        QString shown;
        testing::whenModalShown([&shown](QWidget *modal) {
            auto *d = qobject_cast<Tstokayarinti *>(modal);
            shown = d->birimfiyat->text();
            d->ParcaliTus1->click();
        });
        doubleClick(0, "STOKADI");
        QCOMPARE(shown, QStringLiteral("1,77"));
        QCOMPARE(server->calls(QStringLiteral("SepetGuncelle2")).value(0).params.at(7).toDouble(), 1.771);
    }

    void cancelledChangeSendsNothing()
    {
        showBasket(threeLines());
        const int loadsBefore = server->callCount(QStringLiteral("SepetVer2"));
        // The dialog is rejected, so there is no update call and no reload.
        testing::whenModalShown([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
        focusCell(1, "BARKOD");
        menuItem("Deitir1")->trigger();
        QCOMPARE(server->callCount(QStringLiteral("SepetGuncelle2")), 0);
        QCOMPARE(server->callCount(QStringLiteral("SepetVer2")), loadsBefore);
    }

    void refusedChangeReloadsOnce()
    {
        showBasket(threeLines());
        // With answer 0 the change is refused, and the basket reloads only once instead of twice.
        server->answer(QStringLiteral("SepetGuncelle2"), {WireValue::int32(0)});
        const int loadsBefore = server->callCount(QStringLiteral("SepetVer2"));
        testing::whenModalShown([](QWidget *modal) { qobject_cast<Tstokayarinti *>(modal)->ParcaliTus1->click(); });
        doubleClick(1, "MIKTAR");
        QCOMPARE(server->callCount(QStringLiteral("SepetGuncelle2")), 1);
        QCOMPARE(server->callCount(QStringLiteral("SepetVer2")), loadsBefore + 1);
    }

    // --- deleting

    void deleteLine_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Evet") << int(mrYes);
        QTest::newRow("Hayır") << int(mrNo);
    }
    void deleteLine()
    {
        QFETCH(int, answer);
        showBasket(threeLines());
        server->answer(QStringLiteral("SepetSatirSil"), {WireValue::int32(1)});
        MessageRecorder messages;
        messages.answerNext(answer);
        focusCell(1, "BARKOD");
        // The table answered after a delete lacks line b, so a reload after Yes shows two rows.
        answerBasket({threeLines()[0], threeLines()[2]});
        menuItem("SatrSil1")->trigger();
        const MessageRequest question = messages.messages().value(0);
        QCOMPARE(question.text, QStringLiteral("Satırı silmek istiyor musunuz "));
        QCOMPARE(question.type, MsgDlgType::Confirmation);
        QCOMPARE(question.buttons, MsgDlgBtn::Yes | MsgDlgBtn::No);
        QCOMPARE(question.defaultButton, MsgDlgBtn::No);
        const auto calls = server->calls(QStringLiteral("SepetSatirSil"));
        if (answer == mrNo) {
            QCOMPARE(messages.count(), 1);
            QCOMPARE(calls.size(), 0);
            QCOMPARE(page()->sepet.recordCount(), 3);
            return;
        }
        QCOMPARE(calls.size(), 1);
        // The request carries sirano 12 and a text joining the code and the name with a hyphen.
        QCOMPARE(calls[0].params[1].toInt32(), 12);
        QCOMPARE(calls[0].params[2].toString(), QStringLiteral("BRK12-PARÇA 12"));
        QCOMPARE(messages.texts().value(1), QStringLiteral("Satır silindi !"));
        QCOMPARE(page()->sepet.recordCount(), 2);
        QCOMPARE(basketCaption(), QStringLiteral("2=Sepet"));
    }

    void deleteAll_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Evet") << int(mrYes);
        QTest::newRow("Hayır") << int(mrNo);
    }
    void deleteAll()
    {
        QFETCH(int, answer);
        showBasket(threeLines());
        server->answer(QStringLiteral("SepetHepsiniSil"), {WireValue::int32(3)});
        MessageRecorder messages;
        messages.answerNext(answer);
        answerBasket({});
        menuItem("HepsiniSil1")->trigger();
        QCOMPARE(messages.messages().value(0).text, QStringLiteral("Tüm Sepeti Silmek İstiyor musunuz "));
        QCOMPARE(messages.messages().value(0).defaultButton, MsgDlgBtn::No);
        if (answer == mrNo) {
            QCOMPARE(server->callCount(QStringLiteral("SepetHepsiniSil")), 0);
            QCOMPARE(page()->sepet.recordCount(), 3);
            return;
        }
        // Deleting everything sends a single parameter.
        QCOMPARE(server->calls(QStringLiteral("SepetHepsiniSil")).value(0).params.size(), size_t(1));
        QCOMPARE(messages.texts().value(1), QStringLiteral("Sepet Silindi !"));
        QCOMPARE(basketCaption(), QStringLiteral("0=Sepet"));
    }

    void menuOnAnEmptyBasketDoesNothing_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("Satır Değiştir") << "Deitir1";
        QTest::newRow("Satır Sil") << "SatrSil1";
        QTest::newRow("Hepsini Sil") << "HepsiniSil1";
    }
    void menuOnAnEmptyBasketDoesNothing()
    {
        QFETCH(QString, item);
        showBasket({});
        MessageRecorder messages;
        // A dialog opened by mistake is closed again, so the test fails instead of hanging.
        bool dialog = false;
        // If the item wrongly opens a modal dialog, the guard closes it after one second and
        // records it, so trigger() returns.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [&dialog] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                dialog = true;
                modal->close();
            }
        });
        guard.start(1000);
        menuItem(qPrintable(item))->trigger();
        QVERIFY(!dialog);
        QVERIFY(messages.texts().isEmpty());
        for (const char *m : {"SepetHepsiniSil", "SepetSatirSil", "SepetGuncelle2", "SepetSecimGuncelle"})
            QCOMPARE(server->callCount(QString::fromLatin1(m)), 0);
    }

    void addingAPartReloadsTheBasketWhenAdded_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("caption");
        QTest::newRow("added") << 1 << "3=Sepet";
        QTest::newRow("refused") << 0 << "Sepet";
    }
    void addingAPartReloadsTheBasketWhenAdded()
    {
        QFETCH(int, answer);
        QFETCH(QString, caption);
        // SepetEkle2 answers 1 for an added part and 0 for a refused one.
        server->answer(QStringLiteral("SepetEkle2"), {WireValue::int32(answer)});
        answerBasket(threeLines());
        using T = FieldType;
        Dataset &stok = child<StockPage>(w.get(), "stockPage")->stok;
        stok.load(test::oneRow({{"STOK_STOKNO", T::Int32, 4711}, {"BARKOD", T::String, "04E-115-561"},
            {"ADI", T::String, "ÖN FREN BALATASI"}, {"KDV", T::Double, 20.0}, {"FIYAT", T::Double, 1000.0},
            {"IND1", T::Double, 15.0}, {"IND2", T::Double, 5.0}, {"IND3", T::Double, 0.0}, {"IND4", T::Double, 0.0},
            {"K", T::Int32, 0}}));
        stok.first();
        // Adds 2 of the current stock row. Only answer 1 reloads the basket; after a refusal no
        // load happens and the caption stays at "Sepet" without a count.
        page()->SepeteEkleyelim(2, stok);
        QCOMPARE(server->callCount(QStringLiteral("SepetEkle2")), 1);
        QCOMPARE(server->callCount(QStringLiteral("SepetVer2")), answer == 1 ? 1 : 0);
        QCOMPARE(basketCaption(), caption);
    }

    // --- the opening rule

    void openingAPartAlreadyInTheBasketOpensItsLine()
    {
        answerBasket(threeLines());
        // The list holds three stock numbers, 100, 200 and 999; 100 and 200 are in the basket and
        // 999 is not.
        Dataset liste;
        TableData t;
        t.columns.emplace_back(FieldDef{QStringLiteral("STOK_STOKNO"), FieldType::Int32});
        for (int s : {100, 200, 999})
            t.columns[0].appendInt(s);
        t.rowCount = 3;
        liste.load(t);

        // A list's own filling of the product dialog, and what the dialog showed.
        int filled = 0;
        const DialogFill fill = [&filled](Tstokayarinti &d, Dataset &l) {
            filled = l.fieldByName(QStringLiteral("STOK_STOKNO")).asInteger();
            d.barkod->setText(QStringLiteral("LİSTE"));
        };
        QString opened;
        const auto answerDialog = [&opened] {
            testing::whenModalShown([&opened](QWidget *modal) {
                auto *d = qobject_cast<Tstokayarinti *>(modal);
                opened = d->barkod->text();
                d->reject();
            });
        };
        answerDialog();
        QVERIFY(!page()->sepet.active());
        page()->StokAc(200, liste, fill);
        QCOMPARE(server->callCount(QStringLiteral("SepetVer2")), 1); // loaded first, since it was not open
        QCOMPARE(opened, QStringLiteral("BRK12"));                   // the basket line
        QCOMPARE(filled, 0);
        QCOMPARE(liste.recNo(), 1);

        answerDialog();
        // 999 is not in the basket, so the list's fill is used and the list moves to row 2, with
        // no load and no add call.
        page()->StokAc(999, liste, fill);
        QCOMPARE(filled, 999);
        QCOMPARE(opened, QStringLiteral("LİSTE")); // the product dialog as the list fills it
        QCOMPARE(liste.recNo(), 2);
        QCOMPARE(server->callCount(QStringLiteral("SepetVer2")), 1);
        QCOMPARE(server->callCount(QStringLiteral("SepetEkle2")), 0);

        // The stock list's double click and "Sepete Ekle" go the same way.
        StockPage *stock = child<StockPage>(w.get(), "stockPage");
        stock->stok.load(t);
        opened.clear();
        testing::whenModalShown([&](QWidget *modal) {
            opened = qobject_cast<Tstokayarinti *>(modal)->barkod->text();
            qobject_cast<QDialog *>(modal)->reject();
        });
        stock->stok.first();
        child<GridView>(w.get(), "cxGrid1")->setFocusedRecord(0);
        stock->S2Click();
        QCOMPARE(opened, QStringLiteral("BRK11"));
        QCOMPARE(stock->stok.recNo(), 0);
    }

    // --- widths

    void bestFitBelow1153PixelsWeightsFrom()
    {
        showBasket(threeLines());
        // The width is set so that the weights alone decide the widths at 1153.
        w->resize(1600, w->height()); // room for every value, so the weights alone decide
        QTest::qWait(0);
        GridView *g = grid();
        const auto widths = [g] {
            QList<int> out;
            for (int c : g->visibleColumns())
                out << g->columnWidth(c);
            return out;
        };
        page()->SepetGridDuzenle(1153);
        int sum = 0;
        for (int c : g->visibleColumns())
            sum += g->column(c)->weight();
        // At 1153 each weight unit is the grid width less 30, divided by the sum of the visible
        // weights, with integer division. Stok Açıklama, weight 3, gets three units.
        const int unit = (g->width() - 30) / sum;
        QCOMPARE(g->column(QStringLiteral("STOKADI"))->width(), 3 * unit);
        QCOMPARE(g->column(QStringLiteral("BARKOD"))->width(), 2 * unit);
        const QList<int> weighted = widths();

        // Below 1153 the widths are best-fitted instead, and a further bestFit() must change
        // nothing.
        page()->SepetGridDuzenle(1152);
        const QList<int> fitted = widths();
        QVERIFY(fitted != weighted);
        g->bestFit();
        QCOMPARE(widths(), fitted);

        // A weight-0 column brought back through the chooser gets no width from the rule.
        QVERIFY(g->setColumnVisibleByUser(g->columnIndex(QStringLiteral("SIPARISNO")), true));
        page()->SepetGridDuzenle(1153);
        QCOMPARE(g->column(QStringLiteral("SIPARISNO"))->width(), 0);
    }

    // --- export

    // The workbook is an .xlsx whatever was typed, so every spreadsheet program opens it.
    void exportFileName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "sepet" << "sepet.xlsx";
        QTest::newRow(".xlsx") << "sepet.xlsx" << "sepet.xlsx";
        // An upper-case .XLSX is kept as typed; .xls and other extensions have only their last
        // suffix replaced.
        QTest::newRow("upper case .XLSX") << "sepet.XLSX" << "sepet.XLSX";
        QTest::newRow(".xls") << "sepet.xls" << "sepet.xlsx";
        QTest::newRow("another extension") << "sepet.2026.csv" << "sepet.2026.xlsx";
    }
    void exportFileName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        showBasket(threeLines());
        QTemporaryDir dir;
        // The hook returns the typed name in place of the save dialog; the previous hook is put
        // back right after the click.
        const SaveDialogHook previous = setSaveDialogHook(
            [&](const QString &) { return std::optional<QString>(dir.filePath(typed)); });
        child<QPushButton>(w.get(), "Button2")->click();
        setSaveDialogHook(previous);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        QCOMPARE(test::readSheet(dir.filePath(written)).value(QStringLiteral("C1")), QStringLiteral("Barkod"));
    }

    void exportKeepsNumbersAsNumbers()
    {
        showBasket(threeLines());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("sepet"));
        QString filter;
        const SaveDialogHook previous = setSaveDialogHook([&](const QString &f) {
            filter = f;
            return std::optional<QString>(file);
        });
        child<QPushButton>(w.get(), "Button2")->click();
        setSaveDialogHook(previous);
        QVERIFY(filter.contains(QStringLiteral("*.xls*")));
        QMap<QString, QString> types;
        const auto cells = test::readSheet(file + QStringLiteral(".xlsx"), &types);
        QCOMPARE(cells.value(QStringLiteral("C1")), QStringLiteral("Barkod"));
        // Row 1 is the header, so C4 is the third line, c, which is unticked but exported.
        QCOMPARE(cells.value(QStringLiteral("C4")), QStringLiteral("BRK13")); // all lines, ticked or not
        QCOMPARE(cells.value(QStringLiteral("F2")), QStringLiteral("2"));      // MIKTAR
        // An empty cell type means the cell is stored as a number, with a dot as the decimal sign,
        // as in 50.5 at J3.
        QCOMPARE(types.value(QStringLiteral("F2")), QString());                // a number, not text
        QCOMPARE(cells.value(QStringLiteral("J3")), QStringLiteral("50.5"));   // NETTUTAR

        // Cancelled: nothing written.
        const SaveDialogHook cancelled = setSaveDialogHook([](const QString &) { return std::optional<QString>(); });
        QFile::remove(file + QStringLiteral(".xlsx"));
        child<QPushButton>(w.get(), "Button2")->click();
        setSaveDialogHook(cancelled);
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

QTEST_MAIN(TestBasket)
#include "tst_basket.moc"
