/*
 * Covers the main window's tabs that promote parts: the new-products list, the campaign list and
 * the announcements, all against a fake server. Each test answers the list calls YenilerVer2,
 * KampanyaliVer2 and AcilisEkranlarVer2 through helpers that build stock, campaign and
 * announcement tables, shows the window, then shows a tab and waits for that page's loadFinished
 * before checking. The checks cover the text rule that turns an action into a kind, reloading and
 * captions on each tab visit, failed loads that keep the old data, the dialog a double click
 * opens, the declared grid columns, the column width rule on either side of 1153 pixels, and
 * announcement pictures.
 */
#include "basketfixture.h"
#include "fakeserver.h"
#include "picturefixture.h"
#include "stocktable.h"
#include "windowtest.h"

#include "client/content/action.h"
#include "client/content/announcementspage.h"
#include "client/product/stokayarinti.h"
#include "client/shell/tform1.h"
#include "client/stock/productlistpage.h"
#include "client/stock/stockpage.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/baglandene.h"
#include "widgets/grid/gridheader.h"
#include "widgets/grid/gridview.h"
#include "widgets/moneyedit.h"
#include "widgets/testing/modalanswerer.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <numeric>

using namespace dovrek;
using dovrek::test::basketTable;
using dovrek::test::BasketLine;
using dovrek::test::child;
using dovrek::test::FakeServer;
using dovrek::test::pictureBytes;
using dovrek::test::StockPart;
using dovrek::test::stockTable;
using dovrek::testing::MessageRecorder;

// Lets ActionKind serve as a QTest data column and as a QTEST expected value.
Q_DECLARE_METATYPE(ActionKind)

namespace {

const QString kNew = QStringLiteral("YenilerVer2");
const QString kCampaign = QStringLiteral("KampanyaliVer2");
const QString kAnnouncements = QStringLiteral("AcilisEkranlarVer2");

// Wraps a table as the single Packet value a list call answers with.
std::vector<WireValue> packet(std::shared_ptr<TableData> t) { return {WireValue::table(std::move(t), WireType::Packet)}; }

// The campaign list's answer: the stock record and the list price before the campaign.
std::shared_ptr<TableData> campaignTable(const std::vector<StockPart> &parts)
{
    // ESKIFIYAT is appended after the stock columns, one value per part taken from its liste
    // field, so rows and values stay in the same order.
    auto t = stockTable(parts);
    Column before(FieldDef{QStringLiteral("ESKIFIYAT"), FieldType::Double});
    for (const StockPart &p : parts)
        before.appendDouble(p.liste);
    t->columns.push_back(before);
    return t;
}

// Title, action text and picture as hexadecimal text are what an announcement screen carries here.
TAcilisEkran screen(const QString &title, const QString &action, const QString &pictureHex)
{
    TAcilisEkran e;
    e.setBaslik(title);
    e.setArama(action);
    e.setResim(pictureHex);
    return e;
}

std::vector<WireValue> announcements(const QList<TAcilisEkran> &screens)
{
    TAcilisEkranlariki list;
    list.setEkranlar(screens);
    return {WireValue::object(list.toWire())};
}

// Pictures go into an announcement screen as this hexadecimal text of their bytes.
QString hex(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex()); }

// The widths of the shown columns, left to right.
std::vector<int> shownWidths(const GridView &g)
{
    std::vector<int> out;
    for (int c : g.visibleColumns())
        out.push_back(g.columnWidth(c));
    return out;
}

// What the weighted rule gives the shown columns of the grid at its width.
std::vector<int> weightedWidths(const GridView &g)
{
    // The unit is the grid's width less 30, divided by the sum of the weights with integer
    // division, and each column gets weight × unit. For example, a width of 830 and weights
    // summing to 25 give a unit of 32, so a weight-2 column gets 64; the remainder of the division
    // is not handed out.
    int sum = 0;
    for (int c : g.visibleColumns())
        sum += g.column(c)->weight();
    const int unit = (g.width() - 30) / sum;
    std::vector<int> out;
    for (int c : g.visibleColumns())
        out.push_back(g.column(c)->weight() * unit);
    return out;
}

} // namespace

class TestPromotions : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TForm1> w;

    NewProductsPage *newPage() const { return child<NewProductsPage>(w.get(), "newProductsPage"); }
    CampaignPage *campaignPage() const { return child<CampaignPage>(w.get(), "campaignPage"); }
    AnnouncementsPage *announcementsPage() const { return child<AnnouncementsPage>(w.get(), "announcementsPage"); }
    QTabWidget *tabs() const { return child<QTabWidget>(w.get(), "sPageControl1"); }

    // Shows the tab and waits for its load's end; false when it did not end.
    template<class Page>
    bool showAndWait(Page *page, const char *sheet)
    {
        // The spy exists before the tab is shown, so a load that ends during showTab is caught by
        // isEmpty; wait is needed only for a later end, for at most 10 seconds.
        QSignalSpy done(page, &Page::loadFinished);
        test::showTab(w.get(), sheet);
        return !done.isEmpty() || done.wait(10000);
    }

    void show()
    {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void init()
    {
        // A pause that does nothing keeps connection attempts from waiting.
        setBaglanDenePause([](int) {});
        server = std::make_unique<FakeServer>();
        // An empty basket is the default, so no list part counts as already in the basket unless a
        // test says so.
        server->answer(QStringLiteral("SepetVer2"), packet(basketTable({})));
        w = std::make_unique<TForm1>(DeploymentConfig{});
        test::signedInOffline(*w, *server);
    }

    void cleanup()
    {
        w.reset();
        server.reset();
        test::endOfWindowTest();
    }

    // --- the action rule, written once for announcements and advertisements

    void actionRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ActionKind>("kind");
        QTest::newRow("campaign list") << "#KAMPANYA#" << ActionKind::Campaigns;
        QTest::newRow("new products") << "#YENİ#" << ActionKind::NewProducts;
        // A keyword counts after blanks are trimmed but must match exactly in case; any other
        // non-blank text is a stock search, and blank text does nothing.
        QTest::newRow("keyword between blanks") << "  #YENİ# " << ActionKind::NewProducts;
        QTest::newRow("part code") << "04E-115-561" << ActionKind::StockSearch;
        QTest::newRow("words") << "FREN BALATASI" << ActionKind::StockSearch;
        QTest::newRow("keyword in another case") << "#kampanya#" << ActionKind::StockSearch;
        QTest::newRow("empty") << "" << ActionKind::Nothing;
        QTest::newRow("blank") << " \t " << ActionKind::Nothing;
    }
    void actionRule()
    {
        QFETCH(QString, text);
        QTEST(actionKind(text), "kind");
    }

    // --- the new-products and campaign lists

    void listsLoadEachTimeTheirTabIsShown()
    {
        // Every visit to a tab loads it again, and the caption's count prefix follows the latest
        // answer: 3 after the first visit, 0 after the second.
        server->answer(kNew, packet(stockTable(3)));
        server->answer(kCampaign, packet(campaignTable({StockPart{.stokno = 5}, StockPart{.stokno = 6}})));
        show();
        QCOMPARE(test::tabCaption(w.get(), "syeniler"), QStringLiteral("Yeni Stoklar"));
        QVERIFY(showAndWait(newPage(), "syeniler"));
        QCOMPARE(test::tabCaption(w.get(), "syeniler"), QStringLiteral("3=Yeni Stoklar"));
        QCOMPARE(newPage()->YENILER.recordCount(), 3);
        // Both list calls send 101 as their first parameter.
        QCOMPARE(server->calls(kNew).at(0).params.at(0).toInt32(), 101);

        QVERIFY(showAndWait(campaignPage(), "skampanyali"));
        QCOMPARE(test::tabCaption(w.get(), "skampanyali"), QStringLiteral("2=Kampanyalı"));
        const WireRequest asked = server->calls(kCampaign).at(0);
        QCOMPARE(asked.params.at(0).toInt32(), 101);
        QCOMPARE(asked.params.at(1).toInt32(), 3); // the user type, as the call has always carried it
        // Money fields take the display rule; the campaign list shows its list price before the campaign.
        QCOMPARE(campaignPage()->kampstok.fieldByName(QStringLiteral("ESKIFIYAT")).displayText(), QStringLiteral("1.234,50"));

        // A second, empty answer checks that the next visit asks again and replaces the count.
        server->answer(kNew, packet(stockTable(0)));
        QVERIFY(showAndWait(newPage(), "syeniler"));
        QCOMPARE(server->callCount(kNew), 2);
        QCOMPARE(test::tabCaption(w.get(), "syeniler"), QStringLiteral("0=Yeni Stoklar"));
    }

    void failedLoadKeepsTheListAndItsCaption()
    {
        server->answer(kNew, packet(stockTable(4)));
        show();
        QVERIFY(showAndWait(newPage(), "syeniler"));
        // The failure is set only after a good load of four rows; going to the stock tab first
        // makes the next visit load again.
        server->fail(kNew, QStringLiteral("veritabanı kapalı"));
        MessageRecorder messages;
        test::showTab(w.get(), "sstoklistesi");
        QVERIFY(showAndWait(newPage(), "syeniler"));
        // The server's own error text is not shown; the failure is told with kBaglantiKurulamiyor
        // only.
        QCOMPARE(messages.texts(), QStringList{kBaglantiKurulamiyor});
        QCOMPARE(newPage()->YENILER.recordCount(), 4);
        QCOMPARE(newPage()->grid()->rowCount(), 4);
        QVERIFY(newPage()->grid()->isEnabled());
        QCOMPARE(test::tabCaption(w.get(), "syeniler"), QStringLiteral("4=Yeni Stoklar"));
        // The widget named gifyeniler is hidden again once the failed load has ended.
        QVERIFY(child<QWidget>(w.get(), "gifyeniler")->isHidden());
    }

    void customerWithoutCampaignsNeverAsksForThem()
    {
        server->answer(kCampaign, packet(campaignTable({StockPart{}})));
        w->sbilgi.setMusteriTipi(qint32(UserType::CustomerWithoutCampaigns));
        // skampanyaliShow is called directly; for this user type it starts no load, and 50 ms
        // later no call has been made.
        campaignPage()->skampanyaliShow();
        QVERIFY(!campaignPage()->loading());
        QTest::qWait(50);
        QCOMPARE(server->callCount(kCampaign), 0);
    }

    // A part already in the basket opens its basket line; any other the list's own dialog.
    void doubleClickOpensTheBasketLineOrTheListsDialog()
    {
        // This basket line has stock number 5, the same as the campaign list's first part.
        BasketLine inBasket;
        inBasket.sirano = 77;
        inBasket.stokno = 5;
        inBasket.barkod = QStringLiteral("SEPETTEKİ");
        server->answer(QStringLiteral("SepetVer2"), packet(basketTable({inBasket})));
        server->answer(kCampaign, packet(campaignTable({StockPart{.stokno = 5}, StockPart{.stokno = 6, .barkod = QStringLiteral("KAMP-6"), .k = 1}})));
        // The new product has NETFIYAT 100 and a server VAT-inclusive price of 119,99, so the
        // dialog's 120,00 shows which of the two it used.
        server->answer(kNew, packet(stockTable({StockPart{.stokno = 9, .barkod = QStringLiteral("YENİ-9"), .net = 100, .kdvDahil = 119.99}})));
        show();
        QVERIFY(showAndWait(campaignPage(), "skampanyali"));

        struct Seen {
            QString barkod, priceCaption, vatInclusive;
        };
        // The row focused and double-clicked; the dialog that opened, answered "Vazgeç".
        const auto open = [](GridView *grid, int row, const std::function<void()> &doubleClick) {
            Seen seen;
            testing::whenModalShown([&seen](QWidget *modal) {
                if (auto *d = qobject_cast<Tstokayarinti *>(modal)) {
                    seen = {d->barkod->text(), d->Label2->text(), d->kdvdahiltutar->text()};
                    d->reject();
                }
            });
            grid->setFocusedRecord(row);
            doubleClick();
            return seen;
        };
        const auto campaignRow = [&](int row) {
            return open(campaignPage()->grid(), row, [this] { campaignPage()->cxGridDBTableViewkampanyaliDblClick(); });
        };
        // Stock number 5 is in the basket, so its row opens the basket line and shows the basket's
        // barcode instead of the list's.
        QCOMPARE(campaignRow(0).barkod, QStringLiteral("SEPETTEKİ"));
        const Seen campaign = campaignRow(1);
        QCOMPARE(campaign.barkod, QStringLiteral("KAMP-6"));
        QCOMPARE(campaign.priceCaption, QStringLiteral("Kampanyalı Fiyat:"));

        QVERIFY(showAndWait(newPage(), "syeniler"));
        const Seen fresh = open(newPage()->grid(), 0, [this] { newPage()->cxGridDBTableView5DblClick(); });
        QCOMPARE(fresh.barkod, QStringLiteral("YENİ-9"));
        QCOMPARE(fresh.priceCaption, QStringLiteral("Fiyat:"));
        QCOMPARE(fresh.vatInclusive, QStringLiteral("120,00")); // worked out from NETFIYAT and KDV
        // Every dialog was rejected, so no add request reached the server.
        QCOMPARE(server->callCount(QStringLiteral("SepetEkle2")), 0);
    }

    void gridsAsDeclared()
    {
        const GridView *fresh = newPage()->grid();
        const GridView *campaign = campaignPage()->grid();
        QCOMPARE(fresh->objectName(), QStringLiteral("cxGrid6"));
        QCOMPARE(campaign->objectName(), QStringLiteral("cxkampanyali"));
        // The grids hold 31 and 33 columns; only the ones listed below are visible, each written
        // as name:caption:weight.
        QCOMPARE(fresh->columnCount(), 31);
        QCOMPARE(campaign->columnCount(), 33);
        const auto shown = [](const GridView *g) {
            QStringList out;
            for (int c : g->visibleColumns())
                out << QStringLiteral("%1:%2:%3").arg(g->column(c)->objectName(), g->column(c)->caption()).arg(g->column(c)->weight());
            return out;
        };
        QCOMPARE(shown(fresh),
            QStringList({"cxGridDBColumn5:OemNo:2", "cxGridDBColumn9:Üretici Kod:2", "cxGridDBColumn4:Açıklama:3",
                "cxGridDBColumn14:Birim:1", "cxGridDBColumn15:Marka:2", "cxGridDBColumn16:Model:2",
                "cxGridDBTableView5K:Kampanyalı:1", "cxGridDBTableView5LISTEFIYAT1:Liste Fiyatı:2",
                "cxGridDBTableView5KAMPFIYAT:Kampanyalı Fiyatı:2", "cxGridDBTableView5INDIRIMYAZI:Indirim Oran:2",
                "cxGridDBColumn28:Net Fiyatı:2", "cxGridDBColumn29:KDV Dahil Fiyat:2"}));
        QCOMPARE(shown(campaign),
            QStringList({"cxGridDBColumn32:Barkod:2", "cxGridDBColumn36:Üretici Kod:2", "cxGridDBColumn31:Açıklama:3",
                "cxGridDBTableViewkampanyaliRESIM:Resim:1", "cxGridDBColumn41:Birim:1", "cxGridDBColumn42:Marka:2",
                "cxGridDBColumn43:Model:2", "cxGridDBTableViewkampanyaliESKIFIYAT:Liste Fiyatı:2",
                "cxGridDBColumn51:Kampanyalı Fiyatı:2", "cxGridDBColumn52:Yeni:1", "cxGridDBColumn53:Kampanyalı:1",
                "cxGridDBTableViewkampanyaliINDIRIMYAZI:İndirim Oran:2", "cxGridDBColumn55:Net Fiyatı:2",
                "cxGridDBColumn56:KDV Dahil Fiyat:2", "cxGridDBColumn57:Durum:1"}));
        for (const GridView *g : {fresh, campaign}) {
            QCOMPARE(g->rowHeight(), 40);
            QCOMPARE(g->gridStyle().headerHeight, 40);
            QVERIFY(g->isFooterVisible());
            // These fields may not be customized in either grid, while KDV may.
            for (const char *f : {"STOK_STOKNO", "KALAN", "ALINANSIPARIS", "INDIRIM"})
                QVERIFY2(!g->column(QString::fromLatin1(f))->isCustomizable(), f);
            QVERIFY(g->column(QStringLiteral("KDV"))->isCustomizable());
        }
        // The two grids differ only in even-row colour and cell font size among the checked
        // properties.
        QCOMPARE(fresh->gridStyle().evenRow, QColor(Qt::white));
        QCOMPARE(campaign->gridStyle().evenRow, QColor(239, 239, 239));
        QCOMPARE(fresh->gridStyle().cellFont.pixelSize(), 13);
        QCOMPARE(campaign->gridStyle().cellFont.pixelSize(), 11);
    }

    // On a screen narrower than 1153 pixels every column fits its content; from 1153 on the
    // columns share the grid's width by weight.
    void widthRuleFollowsTheScreen_data()
    {
        QTest::addColumn<bool>("campaign");
        QTest::newRow("new products") << false;
        QTest::newRow("campaign") << true;
    }
    void widthRuleFollowsTheScreen()
    {
        QFETCH(bool, campaign);
        // Thirty parts with long descriptions give the fit rule content wide enough to matter.
        std::vector<StockPart> parts(30);
        for (int i = 0; i < 30; ++i)
            parts[size_t(i)] = StockPart{.stokno = i + 1, .adi = QStringLiteral("ÇOK UZUN BİR PARÇA AÇIKLAMASI %1 ÖN SAĞ").arg(i)};
        server->answer(kNew, packet(stockTable(parts)));
        server->answer(kCampaign, packet(campaignTable(parts)));
        show();
        ProductListPage *page = campaign ? static_cast<ProductListPage *>(campaignPage()) : newPage();
        QVERIFY(campaign ? showAndWait(campaignPage(), "skampanyali") : showAndWait(newPage(), "syeniler"));
        GridView *g = page->grid();

        // By weight, save that a column whose caption or a word of its values would be cut takes
        // what it needs from the others' share.
        campaign ? campaignPage()->KampanyaliGridDuzenle(1153) : newPage()->YeniGridDuzenle(1153);
        const std::vector<int> shown = shownWidths(*g), weighted = weightedWidths(*g);
        const int count = int(shown.size());
        const int total = std::accumulate(shown.begin(), shown.end(), 0);
        const int weightedTotal = std::accumulate(weighted.begin(), weighted.end(), 0);
        // Widening a column takes its extra from the others, so the shown total stays within one
        // pixel per column of the weighted total.
        QVERIFY2(std::abs(total - weightedTotal) <= count, qPrintable(QStringLiteral("%1 vs %2").arg(total).arg(weightedTotal)));
        QVERIFY(!g->cutsAWord());
        for (int c : g->visibleColumns())
            QVERIFY2(g->columnWidth(c) >= g->header()->captionFloor(c), qPrintable(g->column(c)->caption()));

        // One pixel under the threshold the weighted rule no longer applies: the widths differ
        // from it, and bestFit leaves them as they are because they are already fitted.
        campaign ? campaignPage()->KampanyaliGridDuzenle(1152) : newPage()->YeniGridDuzenle(1152);
        const std::vector<int> fitted = shownWidths(*g);
        QVERIFY(fitted != weightedWidths(*g));
        g->bestFit();
        QCOMPARE(fitted, shownWidths(*g));
    }

    // --- announcements

    void announcementsShowTheirPicturesReadyMade()
    {
        // Four screens: a large JPEG, a PNG, one without a picture, and one whose picture text is
        // not hexadecimal.
        server->answer(kAnnouncements,
            announcements({screen(QStringLiteral("Büyük"), QStringLiteral("#KAMPANYA#"), hex(pictureBytes(QSize(1210, 810), "JPEG"))),
                screen(QStringLiteral("PNG"), QStringLiteral("#YENİ#"), hex(pictureBytes(QSize(300, 200), "PNG"))),
                screen(QStringLiteral("Resimsiz"), QString(), QString()),
                screen(QStringLiteral("Bozuk"), QStringLiteral("FREN"), QStringLiteral("FFD8ZZ"))}));
        show();
        AnnouncementsPage *page = announcementsPage();
        QVERIFY(showAndWait(page, "sTabSheetduyuru"));
        QCOMPARE(page->duyurular.recordCount(), 4);
        // Rows are 405 high and the single visible column is 605 wide, which is the cell each
        // picture is fitted to.
        QCOMPARE(page->grid()->rowHeight(), 405);
        QCOMPARE(page->grid()->visibleColumns().size(), size_t(1));
        QCOMPARE(page->grid()->columnWidth(0), 605);
        // Fitted to the cell on the worker, the proportions kept.
        const QImage big = page->picture(0);
        // 1210×810 halves exactly to 605×405; deviceIndependentSize divides by the image's pixel
        // ratio, so the size is compared in the cell's own units.
        QCOMPARE(big.deviceIndependentSize().toSize(), QSize(605, 405));
        QCOMPARE(page->picture(1).size(), QSize(300, 200)); // PNG as well; a smaller one stays as it is
        QVERIFY(page->picture(2).isNull());                 // an empty row of full height
        QVERIFY(page->picture(3).isNull());                 // unreadable: empty, and the others still show
        QCOMPARE(GridRow(&page->duyurular, 3).asString(QStringLiteral("BASLIK")), QStringLiteral("Bozuk"));
    }

    // A double click carries out the row's action: the campaign tab, the new-products tab, a
    // stock search for the text; a blank one does nothing.
    void doubleClickOnAnAnnouncementActs()
    {
        server->answer(kAnnouncements,
            announcements({screen(QStringLiteral("A"), QStringLiteral("#KAMPANYA#"), QString()),
                screen(QStringLiteral("B"), QStringLiteral("#YENİ#"), QString()),
                screen(QStringLiteral("C"), QStringLiteral(" FREN BALATASI "), QString()),
                screen(QStringLiteral("D"), QStringLiteral("   "), QString())}));
        server->answer(kNew, packet(stockTable(1)));
        server->answer(kCampaign, packet(campaignTable({StockPart{}})));
        server->answer(QStringLiteral("StokAraGetirDovrek"), packet(stockTable(2)));
        show();
        AnnouncementsPage *page = announcementsPage();
        // Goes back to the announcements tab for every row and waits on loading() instead of
        // loadFinished, since a load may already have ended; it returns the object name of the tab
        // the double click leaves current.
        const auto act = [&](int row) {
            test::showTab(w.get(), "sTabSheetduyuru");
            if (!QTest::qWaitFor([page] { return !page->loading(); }))
                return QStringLiteral("still loading");
            page->grid()->setFocusedRecord(row);
            page->cxGridduyuruBandedDuyuruDblClick();
            return tabs()->currentWidget()->objectName();
        };
        QCOMPARE(act(0), QStringLiteral("skampanyali"));
        QCOMPARE(act(1), QStringLiteral("syeniler"));
        // The blank row leaves the announcements tab current, and none of the three rows acted on
        // so far asks for a stock search.
        QCOMPARE(act(3), QStringLiteral("sTabSheetduyuru"));
        QCOMPARE(server->callCount(QStringLiteral("StokAraGetirDovrek")), 0);

        // The spy exists before the search row is acted on; the search uses the trimmed text both
        // in araedit and as its call's parameter.
        QSignalSpy searched(test::stockOf(*w), &StockPage::searchFinished);
        QCOMPARE(act(2), QStringLiteral("sstoklistesi"));
        QVERIFY(searched.wait(10000));
        QCOMPARE(child<QLineEdit>(w.get(), "araedit")->text(), QStringLiteral("FREN BALATASI"));
        QCOMPARE(server->calls(QStringLiteral("StokAraGetirDovrek")).at(0).params.at(0).toString(), QStringLiteral("FREN BALATASI"));
        // Visiting the campaign and new-products tabs started loads, so the test waits until
        // neither page is loading before cleanup destroys the window.
        QTRY_VERIFY(!newPage()->loading() && !campaignPage()->loading());
    }

    void failedAnnouncementsLoadKeepsTheList()
    {
        server->answer(kAnnouncements, announcements({screen(QStringLiteral("A"), QString(), hex(pictureBytes(QSize(50, 40), "PNG")))}));
        show();
        QVERIFY(showAndWait(announcementsPage(), "sTabSheetduyuru"));
        // Stopping the server makes the next visit fail, yet the earlier row and its 50×40 picture
        // must remain and the grid must stay enabled.
        server->stop();
        MessageRecorder messages;
        test::showTab(w.get(), "sstoklistesi");
        QVERIFY(showAndWait(announcementsPage(), "sTabSheetduyuru"));
        QCOMPARE(messages.texts(), QStringList{kBaglantiKurulamiyor});
        QCOMPARE(announcementsPage()->duyurular.recordCount(), 1);
        QCOMPARE(announcementsPage()->picture(0).size(), QSize(50, 40));
        QVERIFY(announcementsPage()->grid()->isEnabled());
    }
};

QTEST_MAIN(TestPromotions)
#include "tst_promotions.moc"
