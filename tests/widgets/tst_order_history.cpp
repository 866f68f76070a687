/*
 * Tests the previous-orders tab of the main window TForm1, the order-detail dialog
 * Tayrinti_siparis and the movements dialog Ttumsiparisler against a FakeServer. init builds a
 * fresh server whose handlers return the fixture members orders, lines and dip as they are at call
 * time. A test therefore changes those members before triggering a load to change what the server
 * answers. Dialogs are read and closed by whenModalShown callbacks. Failures are produced with
 * failPings and observed with MessageRecorder. Some tests build a dialog directly and call its
 * totals or note methods with no server involved.
 */
#include "fakeserver.h"
#include "orderfixture.h"
#include "stocktable.h"
#include "windowtest.h"
#include "xlsxsheet.h"

#include "client/basket/totalspanel.h"
#include "client/history/ayrintisiparis.h"
#include "client/history/orderinfopanel.h"
#include "client/history/orderspage.h"
#include "client/history/tumsiparisler.h"
#include "client/shell/tform1.h"
#include "client/stock/stockpage.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/baglandene.h"
#include "widgets/grid/gridview.h"
#include "widgets/savedialog.h"
#include "widgets/testing/modalanswerer.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace dovrek;
using dovrek::test::child;
using dovrek::test::FakeServer;
using dovrek::test::OrderLine;
using dovrek::test::OrderRow;
using dovrek::testing::MessageRecorder;

// Lets a vector of OrderLine be a QTest data column, as detailTotals_data uses it.
Q_DECLARE_METATYPE(std::vector<OrderLine>)

namespace {

// A 20 % line (gross 100, discount 10, tax 18) and a 10 % line (gross 50,50, tax 5,05): the tax is
// 23,05, where 18 % of the net total (140,50) would be 25,29.
std::vector<OrderLine> twoRates()
{
    // Both lines carry idno 5 and differ in sirano. Their miktar values 2 and 5 sum to 7 and their
    // kalan values 1 and 5 sum to 6, which are the footer totals checked in
    // detailWindowColumnsAsThePartHasThem.
    OrderLine a;
    a.sirano = 11;
    a.idno = 5;
    a.barkod = QStringLiteral("A20");
    a.miktar = 2;
    a.teslim = 1;
    a.kalan = 1;
    a.tutar = 100;
    a.indirim = 10;
    a.vergi = 18;
    a.net = 90;
    a.kdv = 20;
    OrderLine b;
    b.sirano = 12;
    b.idno = 5;
    b.barkod = QStringLiteral("B10");
    b.miktar = 5;
    b.kalan = 5;
    b.tutar = 50.5;
    b.vergi = 5.05;
    b.net = 50.5;
    b.kdv = 10;
    return {a, b};
}

// net is derived as tutar minus indirim, so a test line stays consistent without setting it. Every
// field not given keeps its default.
OrderLine amount(int sirano, double tutar, double indirim, double vergi)
{
    OrderLine l;
    l.sirano = sirano;
    l.tutar = tutar;
    l.indirim = indirim;
    l.vergi = vergi;
    l.net = tutar - indirim;
    return l;
}

// The order is gross, discount, net, tax and grand total, which is the order every expected totals
// list uses.
QStringList shownTotals(const TotalsPanel &t)
{
    return {t.aratoplaml->text(), t.indiriml->text(), t.nettutarl->text(), t.vergil->text(), t.geneltoplaml->text()};
}

} // namespace

class TestOrderHistory : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Rebuilt in init and destroyed in cleanup before the server it was signed in with.
    std::unique_ptr<TForm1> w;
    // These are held as shared pointers and read through this inside the server handlers, so
    // replacing them changes the next answer without re-registering anything.
    std::shared_ptr<TableData> orders = test::ordersTable({});
    std::shared_ptr<TableData> lines = test::orderLinesTable({});
    TSiparisDipAyrinti dip;

    // Both lookups go by object name in the current window, so they are only valid between init
    // and cleanup.
    OrdersPage *page() const { return child<OrdersPage>(w.get(), "ordersPage"); }
    GridView *grid() const { return child<GridView>(w.get(), "cxGrid3"); }

    // The tab shown, and its load ended.
    void showOrders()
    {
        // The spy is created before the tab is shown, so a loadFinished emitted during showTab is
        // not missed.
        QSignalSpy loaded(page(), &OrdersPage::loadFinished);
        w->show();
        test::showTab(w.get(), "sonceki");
        QVERIFY(loaded.wait(10000));
    }

    void focusOrder(int row) { QVERIFY(grid()->setFocusedRecord(row)); }

private slots:
    // The Turkish locale gives the comma decimal and dot thousands separators seen in expected
    // strings such as "2.249,00".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void init()
    {
        // Replaced with a no-op that ignores its argument, so the failPings tests do not wait on
        // whatever pause it controls.
        setBaglanDenePause([](int) {});
        server = std::make_unique<FakeServer>();
        // The second order has idno 5, which focusOrder(1) selects. That is why 5 is the second
        // parameter of the detail and footer calls.
        orders = test::ordersTable({{.idno = 7, .vergi = 23.05, .net = 140.5, .tutar = 163.55, .verenNotu = "Acil"},
            {.idno = 5, .tarih = QDate(2026, 11, 2), .durum = QStringLiteral("SEVK EDİLDİ")}});
        lines = test::orderLinesTable(twoRates());
        dip = TSiparisDipAyrinti();
        server->answerWith(QStringLiteral("OncekiSiparisler"),
            [this](const WireRequest &) { return std::vector<WireValue>{WireValue::table(orders)}; });
        server->answerWith(QStringLiteral("SiparisAyrintisi2"),
            [this](const WireRequest &) { return std::vector<WireValue>{WireValue::table(lines)}; });
        server->answerWith(QStringLiteral("TumSiparislerVer"),
            [this](const WireRequest &) { return std::vector<WireValue>{WireValue::table(lines)}; });
        server->answerWith(QStringLiteral("SiparisAytintisiDip"),
            [this](const WireRequest &) { return std::vector<WireValue>{WireValue::object(dip.toWire())}; });
        // The window is built after the handlers are registered, so its first requests already
        // find answers.
        w = std::make_unique<TForm1>(DeploymentConfig{});
        test::signedInOffline(*w, *server);
    }

    void cleanup()
    {
        w.reset();
        server.reset();
        test::endOfWindowTest();
    }

    // --- the list

    void ordersGridAsThePartHasIt()
    {
        GridView *g = grid();
        QCOMPARE(g->options().viewName, QStringLiteral("cxGridDBTableView2"));
        QStringList shown;
        for (int c : g->visibleColumns())
            shown << QStringLiteral("%1/%2/%3").arg(g->column(c)->field(), g->column(c)->caption()).arg(g->columnWidth(c));
        QCOMPARE(shown,
            QStringList({"IDNO/Sipariş No/74", "TARIH/Tarih/84", "KARGO/Kargo Türü/177", "TESLIM/Teslim/191", "VEREN/Veren/220",
                "VERGI/Vergi Tutarı/109", "NETTUTAR/Net Tutar/104", "TUTAR/Tutar/106", "DURUM/Durum/704",
                "KARGOADI/Kargo Adı/354", "VERENINNOTU/Verenin Notu/3588", "ALANNOTU/Alanın Notu/3588"}));
        for (const char *f : {"CARINO", "KUR", "KURTL", "VERENIDNO"})
            QVERIFY2(!g->column(QString::fromLatin1(f))->isCustomizable(), f);
        for (const char *f : {"CARIKOD", "CARIADI"})
            QVERIFY2(g->column(QString::fromLatin1(f))->isCustomizable() && !g->column(QString::fromLatin1(f))->isVisible(), f);
        // A column can also be found by its name prefixed with the view name.
        QVERIFY(g->column(QStringLiteral("cxGridDBTableView2NETTUTAR")));
        QCOMPARE(g->column(QStringLiteral("VERENINNOTU"))->definition().kind, CellKind::Memo);
        QCOMPARE(g->column(QStringLiteral("TUTAR"))->definition().headerAlignment, Qt::AlignCenter);
        QCOMPARE(g->column(QStringLiteral("KARGOADI"))->definition().headerAlignment, Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(g->rowHeight(), 40);
        QCOMPARE(g->gridStyle().selection, QColor(46, 49, 146));

        QStringList items;
        // Separators contribute only their text, which is expected to be "-". Other actions
        // contribute their object name and text.
        for (QAction *a : child<QMenu>(w.get(), "poponceki")->actions())
            items << (a->isSeparator() ? a->text() : a->objectName() + QLatin1Char(' ') + a->text());
        QCOMPARE(items,
            QStringList({"S1 Siparişi İncele", "-", "SipariBakiyeleriniz1 Sipariş Bakiyeleriniz", "-",
                "T1 Tüm Siparişler", "-", "orderAgainItem Tekrar Sipariş Ver"}));
    }

    void everyShowingOfTheTabLoadsTheOrders()
    {
        showOrders();
        QCOMPARE(server->calls(QStringLiteral("OncekiSiparisler")).last().params[0].toInt32(), 101);
        QCOMPARE(page()->ONCEKILER.recordCount(), 2);
        // The tab caption is prefixed with the record count, here 2.
        QCOMPARE(test::tabCaption(w.get(), "sonceki"), QStringLiteral("2=Önceki Siparişler"));
        QCOMPARE(page()->ONCEKILER.fieldByName(QStringLiteral("TUTAR")).displayFormat(), QStringLiteral("#,###,##0.00"));
        QCOMPARE(grid()->column(QStringLiteral("VERENINNOTU"))->width(), 200);
        QCOMPARE(grid()->column(QStringLiteral("ALANNOTU"))->width(), 200);
        QVERIFY(grid()->isEnabled());

        // Replaces the answer before the tab is shown again, so the reload returns one row and the
        // caption becomes "1=…".
        orders = test::ordersTable({{.idno = 9}});
        test::showTab(w.get(), "sstoklistesi");
        showOrders();
        QCOMPARE(server->callCount(QStringLiteral("OncekiSiparisler")), 2);
        QCOMPARE(test::tabCaption(w.get(), "sonceki"), QStringLiteral("1=Önceki Siparişler"));
    }

    void failedLoadKeepsTheListAndSaysSo()
    {
        showOrders();
        MessageRecorder messages;
        // With pings failing, the reload fails. The list keeps its two earlier records and
        // caption, and exactly one error message is recorded.
        server->failPings(100);
        test::showTab(w.get(), "sstoklistesi");
        showOrders();
        QCOMPARE(messages.texts(), QStringList{kBaglantiKurulamiyor});
        QCOMPARE(messages.last().type, MsgDlgType::Error);
        QCOMPARE(page()->ONCEKILER.recordCount(), 2);
        QCOMPARE(test::tabCaption(w.get(), "sonceki"), QStringLiteral("2=Önceki Siparişler"));
        QVERIFY(grid()->isEnabled());
    }

    // --- the detail

    void anOrderOpensWithItsLinesTotalsAndInformation()
    {
        // Set before the detail opens, because the footer handler serialises dip only when it is
        // called.
        dip.setDurumu(QStringLiteral("PARÇALI HAZIRLANDI"));
        dip.setTeslimCinsi(QStringLiteral("ADRESE TESLİM"));
        dip.setKargoCinsi(QStringLiteral("KARGO"));
        dip.setKargo(QStringLiteral("HIZLI KARGO"));
        dip.setVeren(QStringLiteral("BAYI1"));
        dip.setSizinMesaj(QStringLiteral("Acil"));
        dip.setBizimMesaj(QStringLiteral("Hazırlanıyor"));
        showOrders();
        focusOrder(1);
        int lineCount = -1;
        QStringList info, totals;
        QString title;
        bool hasDurum = true;
        testing::whenModalShown([&](QWidget *modal) {
            auto *d = qobject_cast<Tayrinti_siparis *>(modal);
            QVERIFY(d);
            title = d->windowTitle();
            lineCount = d->cxGrid2->rowCount();
            hasDurum = d->cxGrid2->column(QStringLiteral("DURUM")) != nullptr;
            for (const char *l : {"_sipdurun", "_teslimcinsi", "_kargocinsi", "_kargo", "_veren"})
                info << child<QLabel>(d, l)->text();
            info << d->Panel1->_sizin->toPlainText() << d->Panel1->_bizim->toPlainText();
            totals = shownTotals(*d->Panel1->totals);
            d->Panel1->Button1->click();
        });
        // Blocks until the callback clicks Button1. The comparisons then read what the callback
        // captured.
        page()->S1Click();
        QCOMPARE(title, QStringLiteral("Sipariş Ayrıntısı"));
        const auto detail = server->calls(QStringLiteral("SiparisAyrintisi2"));
        QCOMPARE(detail.size(), 1);
        QCOMPARE(detail[0].params[0].toInt32(), 101);
        QCOMPARE(detail[0].params[1].toInt32(), 5);
        const auto footer = server->calls(QStringLiteral("SiparisAytintisiDip"));
        QCOMPARE(footer.size(), 1);
        // The footer call sends 0 as its first parameter, while the detail call sends 101.
        QCOMPARE(footer[0].params[0].toInt32(), 0);
        QCOMPARE(footer[0].params[1].toInt32(), 5);
        QCOMPARE(lineCount, 2);
        QVERIFY(!hasDurum);
        QCOMPARE(info, QStringList({"PARÇALI HAZIRLANDI", "ADRESE TESLİM", "KARGO", "HIZLI KARGO", "BAYI1", "Acil", "Hazırlanıyor"}));
        // From twoRates: gross 100 + 50,50 = 150,50, discount 10,00, net 140,50, tax 18 + 5,05 =
        // 23,05, and grand total 163,55.
        QCOMPARE(totals, QStringList({"150,50", "10,00", "140,50", "23,05", "163,55"}));
    }

    void doubleClickOnAnEmptyListOpensNothing()
    {
        orders = test::ordersTable({});
        showOrders();
        // With no records, a double-click sends no detail request and opens no window, so only the
        // main window stays visible.
        page()->cxGridDBTableView2DblClick();
        QCOMPARE(server->callCount(QStringLiteral("SiparisAyrintisi2")), 0);
        QVERIFY(testing::visibleTopLevels().size() == 1);
    }

    void detailOpensWithWhatCouldBeLoaded()
    {
        showOrders();
        focusOrder(0);
        MessageRecorder messages;
        // failPings(1000) makes both the detail load and the footer load fail.
        server->failPings(1000);
        QStringList totals;
        int rows = -1;
        testing::whenModalShown([&](QWidget *modal) {
            auto *d = qobject_cast<Tayrinti_siparis *>(modal);
            rows = d->cxGrid2->rowCount();
            totals = shownTotals(*d->Panel1->totals);
            d->reject();
        });
        page()->S1Click();
        // Each of the two loads says it once; the window shows nothing loaded.
        QCOMPARE(messages.texts(), QStringList({kBaglantiKurulamiyor, kBaglantiKurulamiyor}));
        QCOMPARE(rows, 0);
        // With nothing loaded, the grand total shows as "00,00", the same two-digit integer part
        // as the "05,00" row in detailTotals_data.
        QCOMPARE(totals, QStringList({"0,00", "0,00", "0,00", "0,00", "00,00"}));
    }

    void detailTotals_data()
    {
        QTest::addColumn<std::vector<OrderLine>>("lines");
        QTest::addColumn<QStringList>("shown"); // gross, discount, net, tax, grand
        QTest::newRow("10 % and 20 %: the lines' taxes, not 18 % of the net") << twoRates()
                                                                              << QStringList{"150,50", "10,00", "140,50", "23,05", "163,55"};
        // Each 0,005 tax is rounded to 0,01 before it is added, giving 0,02. Summing first would
        // give 0,01.
        QTest::newRow("the lines' rounded taxes") << std::vector<OrderLine>{amount(1, 10, 0, 0.005), amount(2, 10, 0, 0.005)}
                                                  << QStringList{"20,00", "0,00", "20,00", "0,02", "20,02"};
        // Each 1,004 is rounded to 1,00 before it is added, giving 2,00. Summing first would give
        // 2,008, which shows as 2,01.
        QTest::newRow("rounded after every addition") << std::vector<OrderLine>{amount(1, 1.004, 0, 0), amount(2, 1.004, 0, 0)}
                                                      << QStringList{"2,00", "0,00", "2,00", "0,00", "02,00"};
        QTest::newRow("a grand total under 10 keeps two digits") << std::vector<OrderLine>{amount(1, 5, 0, 0)}
                                                                 << QStringList{"5,00", "0,00", "5,00", "0,00", "05,00"};
        QTest::newRow("no lines") << std::vector<OrderLine>{} << QStringList{"0,00", "0,00", "0,00", "0,00", "00,00"};
        // Gross 1250 + 999 = 2249, discount 125,50, net 1124,50 + 999 = 2123,50, tax 224,9 + 99,9
        // = 324,80, grand total 2123,50 + 324,80 = 2448,30.
        QTest::newRow("thousands") << std::vector<OrderLine>{amount(1, 1250, 125.5, 224.9), amount(2, 999, 0, 99.9)}
                                   << QStringList{"2.249,00", "125,50", "2.123,50", "324,80", "2.448,30"};
    }
    void detailTotals()
    {
        QFETCH(std::vector<OrderLine>, lines);
        QFETCH(QStringList, shown);
        // Built directly with no server. sepet.load fills the lines, and SepetHesapla computes the
        // totals shown in the panel.
        Tayrinti_siparis d;
        d.sepet.load(*test::orderLinesTable(lines));
        d.SepetHesapla();
        QCOMPARE(shownTotals(*d.Panel1->totals), shown);
        // The tax row shows even when there is no tax.
        QVERIFY(!d.Panel1->totals->vergil->isHidden());
        // The label next to the tax value stays visible as well.
        QVERIFY(!child<QLabel>(&d, "Label6")->isHidden());
    }

    void sellerNote_data()
    {
        QTest::addColumn<QString>("bizim");
        QTest::addColumn<QString>("satici");
        QTest::addColumn<QString>("shown");
        // The separator is 22 dashes.
        const QString rule = QString(22, QLatin1Char('-'));
        // An empty or all-blank seller note leaves bizim unchanged. Otherwise a newline, the rule,
        // the "Satıcı Notu:" line and the untrimmed note are appended. No newline is added before
        // the rule when bizim is empty or already ends with one.
        QTest::newRow("none") << "Hazırlanıyor" << "" << "Hazırlanıyor";
        QTest::newRow("blanks only") << "Hazırlanıyor" << "   " << "Hazırlanıyor";
        QTest::newRow("a note") << "Hazırlanıyor" << "x" << "Hazırlanıyor\n" + rule + "\nSatıcı Notu:\nx";
        QTest::newRow("a note kept as it is") << "" << " aranacak \nyarın" << rule + "\nSatıcı Notu:\n aranacak \nyarın";
        QTest::newRow("after a note that ends its line") << "İki\nsatır\n" << "x" << "İki\nsatır\n" + rule + "\nSatıcı Notu:\nx";
    }
    void sellerNote()
    {
        QFETCH(QString, bizim);
        QFETCH(QString, satici);
        QFETCH(QString, shown);
        Tayrinti_siparis d;
        d.asagi.setBizimMesaj(bizim);
        d.asagi.setSaticiNotu(satici);
        d.DipYaz();
        QCOMPARE(d.Panel1->_bizim->toPlainText(), shown);
        // The balances show the note of the one who took the order without the salesperson's.
        QCOMPARE(alanNotu(d.asagi, false), bizim);
    }

    void detailWindowColumnsAsThePartHasThem()
    {
        // The detail grid's visible columns are listed as shown caption and weight. The loops
        // after that check customisable, fixed and absent columns.
        Tayrinti_siparis d;
        GridView *g = d.cxGrid2;
        QCOMPARE(g->objectName(), QStringLiteral("cxGrid2"));
        QStringList shown;
        for (int c : g->visibleColumns())
            shown << QStringLiteral("%1/%2").arg(g->column(c)->definition().shownCaption()).arg(g->column(c)->weight());
        QCOMPARE(shown,
            QStringList({"Sipariş Tarihi/1", "Barkod/2", "FinishKod/2", "OEMNo/2", "Stok Açıklama/3", "Miktar/1", "Birim Fiyat/1",
                "Tutar/1", "İn.Oranı%/2", "Net Fiyat/1", "KDV/1", "Vergi Tutarı/1", "Net Tutar/1", "Veren/1",
                "Teslim Edilen/1", "Kalan Bakiye/1"}));
        for (const char *f : {"SIPARISNO", "TARIH", "INDIRIMORANI1", "INDIRIMORANI4", "KUR", "SAAT", "OEM1", "MARKA", "PKOD"})
            QVERIFY2(g->column(QString::fromLatin1(f))->isCustomizable(), f);
        for (const char *f : {"SIRANO", "CARINO", "STOKNO", "INDIRIMTUTAR", "IDNO", "CARIADI", "STOK_STOKNO", "URETICIKODU"})
            QVERIFY2(!g->column(QString::fromLatin1(f))->isCustomizable(), f);
        for (const char *f : {"DURUM", "ELDEKI", "ILKFIYAT"})
            QVERIFY2(!g->column(QString::fromLatin1(f)), f);
        QVERIFY(g->column(QStringLiteral("cxGridDBTableView1KALAN")));

        // After loading twoRates, the footers show the record count 2, the MIKTAR sum 7,00 and the
        // KALAN sum 6,00.
        d.sepet.load(*test::orderLinesTable(twoRates()));
        QCOMPARE(g->footerText(g->columnIndex(QStringLiteral("VERILISTARIHI"))), QStringLiteral("2"));
        QCOMPARE(g->footerText(g->columnIndex(QStringLiteral("MIKTAR"))), QStringLiteral("7,00"));
        QCOMPARE(g->footerText(g->columnIndex(QStringLiteral("KALAN"))), QStringLiteral("6,00"));
    }

    // "Excel Kaydet" of the detail and of the movements: every line, numbers as numbers.
    void excelOfTheLineWindows_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::newRow("order detail") << true;
        QTest::newRow("movements") << false;
    }
    void excelOfTheLineWindows()
    {
        QFETCH(bool, detail);
        // The temporary directory and the workbook in it are removed when the test ends.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("siparis"));
        // The hook answers with a path without an extension, and the file is read back with
        // ".xlsx" added. The previous hook is restored right after the click.
        const SaveDialogHook previous = setSaveDialogHook([&](const QString &) { return std::optional<QString>(file); });
        std::unique_ptr<QWidget> window;
        if (detail) {
            auto d = std::make_unique<Tayrinti_siparis>();
            d->sepet.load(*test::orderLinesTable(twoRates()));
            window = std::move(d);
        } else {
            // Built with the signed-in window's bagc and sbilgi and 0 as its last argument.
            auto m = std::make_unique<Ttumsiparisler>(w->bagc, w->sbilgi, 0);
            m->bakiyesepet.load(*test::orderLinesTable(twoRates()));
            window = std::move(m);
        }
        child<QPushButton>(window.get(), "Button2")->click();
        setSaveDialogHook(previous);
        QMap<QString, QString> types;
        const auto cells = test::readSheet(file + QStringLiteral(".xlsx"), &types);
        QCOMPARE(cells.value(QStringLiteral("B1")), QStringLiteral("Barkod"));
        QCOMPARE(cells.value(QStringLiteral("B2")), QStringLiteral("A20"));
        QCOMPARE(cells.value(QStringLiteral("B3")), QStringLiteral("B10"));
        QCOMPARE(cells.value(QStringLiteral("F3")), QStringLiteral("5")); // MIKTAR
        // An empty type attribute is what marks the cell as numeric.
        QCOMPARE(types.value(QStringLiteral("F3")), QString());           // a number, not text
    }

    // --- movements

    void everyMovementOrThoseOfOnePart()
    {
        showOrders();
        int rows = -1;
        QString title;
        testing::whenModalShown([&](QWidget *modal) {
            auto *m = qobject_cast<Ttumsiparisler *>(modal);
            rows = m->cxGrid1->rowCount();
            title = m->windowTitle();
            child<QPushButton>(m, "Button1")->click();
        });
        // T1 opens the movements for every part, so the second parameter sent is 0.
        child<QAction>(w.get(), "T1")->trigger();
        QCOMPARE(title, QStringLiteral("Sipariş Hareketleri"));
        QCOMPARE(rows, 2);
        QCOMPARE(server->calls(QStringLiteral("TumSiparislerVer")).last().params[0].toInt32(), 101);
        QCOMPARE(server->calls(QStringLiteral("TumSiparislerVer")).last().params[1].toInt32(), 0);

        // "Siparişleri Göster" on the stock list: only the focused part's; without a row, nothing.
        test::showTab(w.get(), "sstoklistesi");
        StockPage *stock = test::stockOf(*w);
        // No stock row is focused yet, so S3 sends no request and the count stays at 1.
        child<QAction>(w.get(), "S3")->trigger();
        QCOMPARE(server->callCount(QStringLiteral("TumSiparislerVer")), 1);
        test::StockPart part;
        part.stokno = 4242;
        // After one part with stokno 4242 is loaded and focused, S3 sends 4242 as the second
        // parameter.
        stock->stok.load(*test::stockTable({part}));
        QVERIFY(child<GridView>(w.get(), "cxGrid1")->setFocusedRecord(0));
        testing::whenModalShown([](QWidget *modal) { static_cast<QDialog *>(modal)->accept(); });
        child<QAction>(w.get(), "S3")->trigger();
        QCOMPARE(server->callCount(QStringLiteral("TumSiparislerVer")), 2);
        QCOMPARE(server->calls(QStringLiteral("TumSiparislerVer")).last().params[1].toInt32(), 4242);
    }

    void movementsAreNotShownWithoutTheServer()
    {
        MessageRecorder messages;
        // With the server unreachable, T1Click records one message and leaves no window visible,
        // not even the main one, which has not been shown.
        server->failPings(1000);
        page()->T1Click();
        QCOMPARE(messages.texts(), QStringList{kBaglantiKurulamiyor});
        QCOMPARE(testing::visibleTopLevels().size(), 0);
    }

    void movementColumnsByUserType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("durum");  // shown and offered
        QTest::addColumn<bool>("eldeki"); // shown and offered
        QTest::newRow("salesperson") << 1 << true << true;
        QTest::newRow("salesperson with price rights") << 2 << true << true;
        QTest::newRow("customer") << 3 << false << false;
        QTest::newRow("customer without campaigns") << 4 << true << false;
    }
    void movementColumnsByUserType()
    {
        QFETCH(int, type);
        QFETCH(bool, durum);
        QFETCH(bool, eldeki);
        QWidget sheet;
        // Each user type's column rules come from userTypeAdaptation and are passed into a
        // PageContext whose callbacks are empty.
        const std::vector<ColumnRule> rules = userTypeAdaptation(type).columns;
        const PageContext ctx{.bagc = w->bagc, .sbilgi = w->sbilgi, .kolonKurallari = rules, .sheet = &sheet,
            .setCaption = {}, .StokAc = {}, .applyAction = {}};
        bool checked = false;
        testing::whenModalShown([&](QWidget *modal) {
            GridView *g = qobject_cast<Ttumsiparisler *>(modal)->cxGrid1;
            std::unique_ptr<QMenu> chooser(g->createColumnChooser());
            // A column counts as offered when the chooser holds an action named with the view
            // prefix and the field.
            const auto offered = [&chooser](const char *f) {
                return chooser->findChild<QAction *>(QStringLiteral("cxGridDBTableView1") + QString::fromLatin1(f)) != nullptr;
            };
            QCOMPARE(g->column(QStringLiteral("DURUM"))->isVisible(), durum);
            QCOMPARE(offered("DURUM"), durum);
            QCOMPARE(g->column(QStringLiteral("ELDEKI"))->isVisible(), eldeki);
            QCOMPARE(offered("ELDEKI"), eldeki);
            QVERIFY(g->column(QStringLiteral("INDIRIMORANI1"))->isVisible());
            QVERIFY(!g->column(QStringLiteral("INDIRIMYAZI")));
            // Set only after every check has passed. A failed QCOMPARE leaves the lambda early and
            // a dialog that never opened leaves it false, and either case fails the QVERIFY below.
            checked = true;
            static_cast<QDialog *>(modal)->accept();
        });
        // Blocks until the callback accepts the dialog.
        TumSiparisVer(ctx, 0);
        QVERIFY(checked);
    }
};

QTEST_MAIN(TestOrderHistory)
#include "tst_order_history.moc"
