/*
 * Drives the order-balance window against a FakeServer. init() signs a fresh main window in
 * offline before every test and registers handlers for the balance list, the order footer and the
 * three change calls. The handlers read the members balances and answer when they are called, so a
 * test changes what the next load or change returns by assigning those members before it acts.
 * Each test opens the window from a menu item, from its tab, or directly through window(). It then
 * checks the server's recorded calls and their parameters, the grid and labels, and the messages
 * caught by MessageRecorder. A dialog is answered by a callback registered with whenModalShown
 * before the action that opens it.
 */
#include "fakeserver.h"
#include "orderfixture.h"
#include "windowtest.h"

#include "client/balances/bakiyedegistir.h"
#include "client/balances/bakiyesiparisler.h"
#include "client/balances/balancespage.h"
#include "client/balances/fiyatdegistir.h"
#include "client/basket/totalspanel.h"
#include "client/history/orderinfopanel.h"
#include "client/shell/tform1.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/baglandene.h"
#include "widgets/grid/gridview.h"
#include "widgets/moneyedit.h"
#include "widgets/testing/modalanswerer.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace dovrek;
using dovrek::test::child;
using dovrek::test::FakeServer;
using dovrek::test::OrderLine;
using dovrek::testing::MessageRecorder;

namespace {

// Two open lines of order 5 and one of order 8: 50 ordered and open at 20 %, a part delivered at
// 10 %, and a small one.
std::vector<OrderLine> threeBalances()
{
    // Line a is fully open: miktar and kalan are both 50, and its tax of 180 is 20 % of its net
    // 900.
    OrderLine a;
    a.sirano = 21;
    a.idno = 5;
    a.stokno = 310;
    a.barkod = QStringLiteral("A-50");
    a.miktar = 50;
    a.kalan = 50;
    a.tutar = 1000;
    a.indirim = 100;
    a.net = 900;
    a.vergi = 180;
    a.kdv = 20;
    a.birimfiyat = 20;
    a.ind1 = 10;
    // Line b belongs to the same order 5 as a, so focusing a then b still gives two footer
    // requests with the same order number. Of its 6 ordered, 2 are delivered and 4 remain; its tax
    // of 60 is 10 % of 600.
    OrderLine b;
    b.sirano = 22;
    b.idno = 5;
    b.stokno = 320;
    b.barkod = QStringLiteral("B-10");
    b.miktar = 6;
    b.teslim = 2;
    b.kalan = 4;
    b.tutar = 600;
    b.net = 600;
    b.vergi = 60;
    b.kdv = 10;
    b.birimfiyat = 100;
    b.ind1 = 10;
    // Line c belongs to order 8. Its amounts are not round, which makes the totals depend on
    // adding 4,99 exactly.
    OrderLine c;
    c.sirano = 23;
    c.idno = 8;
    c.barkod = QStringLiteral("C-1");
    c.tutar = 4.99;
    c.net = 4.99;
    c.vergi = 1;
    return {a, b, c};
}

// Renders the chosen request parameters as text whatever their wire type: Int32 and Double through
// QString::number, anything else through toString. This lets one QStringList comparison cover a
// mix of ids, quantities, prices and codes. A Double of 120.0 prints as "120", so expected prices
// are written without decimals.
QStringList intParams(const WireRequest &r, std::initializer_list<int> at)
{
    QStringList out;
    for (int i : at) {
        const WireValue &v = r.params[size_t(i)];
        out << (v.type() == WireType::Int32    ? QString::number(v.toInt32())
                : v.type() == WireType::Double ? QString::number(v.toDouble())
                                               : v.toString());
    }
    return out;
}

} // namespace

class TestBalances : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TForm1> w;
    // What the BakiyelerVer2 handler answers on its next call. Replacing it before a reload
    // changes the rows the window receives.
    std::shared_ptr<TableData> balances;
    int answer = 1; // what the three change calls answer

    // The page lives inside the main window and is found by object name, so it exists only while w
    // does.
    BalancesPage *page() const { return child<BalancesPage>(w.get(), "balancesPage"); }

    // The window as "Sipariş Bakiyeleriniz" opens it, for a user of `type`, loaded and shown.
    std::unique_ptr<Tbakiyesiparisler> window(int type = 3)
    {
        // The user type is set on sbilgi before the window is built, because the window is
        // constructed from sbilgi.
        w->sbilgi.setMusteriTipi(type);
        auto b = std::make_unique<Tbakiyesiparisler>(w->bagc, w->sbilgi, w->sbilgi.CARINO());
        // The column rules are applied before BakiyeAlalim, so the grid is already shaped when the
        // rows arrive.
        b->applyUserType(userTypeAdaptation(type).columns);
        b->BakiyeAlalim();
        b->resize(1300, 600);
        b->show();
        return b;
    }

    // Moves the grid's current index without clicking, which is enough to trigger the footer
    // request and to pick the line that the change actions use.
    static void focus(Tbakiyesiparisler &b, int row, const char *field = "BARKOD")
    {
        GridView *g = b.cxGrid2;
        g->view()->setCurrentIndex(g->view()->model()->index(row, g->columnIndex(QString::fromLatin1(field))));
    }

    // Counts every BakiyelerVer2 call since init. Tests compare it before and after an action to
    // tell whether the action reloaded.
    int loads() const { return server->callCount(QStringLiteral("BakiyelerVer2")); }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void init()
    {
        // Replaces the retry pause with one that returns at once, so a failing connection attempt
        // does not slow the tests.
        setBaglanDenePause([](int) {});
        server = std::make_unique<FakeServer>();
        balances = test::orderLinesTable(threeBalances());
        answer = 1;
        // The handler captures this and reads balances at call time, not at registration, so later
        // assignments take effect.
        server->answerWith(QStringLiteral("BakiyelerVer2"),
            [this](const WireRequest &) { return std::vector<WireValue>{WireValue::table(balances)}; });
        // The footer answer puts the requested order number (parameter 1) into the status text, so
        // a test can see which order was asked for. The seller's note is set so its absence on
        // screen can be checked.
        server->answerWith(QStringLiteral("SiparisAytintisiDip"), [](const WireRequest &r) {
            TSiparisDipAyrinti dip;
            dip.setDurumu(QStringLiteral("SİPARİŞ %1").arg(r.params[1].toInt32()));
            dip.setBizimMesaj(QStringLiteral("Hazırlanıyor"));
            dip.setSaticiNotu(QStringLiteral("görünmez"));
            return std::vector<WireValue>{WireValue::object(dip.toWire())};
        });
        // All three change calls answer the current value of answer: 1 counts as success in these
        // tests and 0 as a refusal.
        for (const char *m : {"BakiyeDuzenle", "BakiyeDegistir", "BakiyeFiyatDegistir"})
            server->answerWith(QString::fromLatin1(m),
                [this](const WireRequest &) { return std::vector<WireValue>{WireValue::int32(answer)}; });
        w = std::make_unique<TForm1>(DeploymentConfig{});
        test::signedInOffline(*w, *server);
    }

    void cleanup()
    {
        // The window is destroyed before the server it was signed in against.
        w.reset();
        server.reset();
        test::endOfWindowTest();
    }

    // --- the menus

    void bothMenuItemsOpenTheBalancesOfTheAccountModally_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("previous orders") << "SipariBakiyeleriniz1";
        QTest::newRow("stock list") << "B1";
    }
    void bothMenuItemsOpenTheBalancesOfTheAccountModally()
    {
        QFETCH(QString, item);
        int rows = -1;
        bool modal = false;
        // The callback runs while the modal window is open; it has to close the window with its
        // button, or trigger() below would not return.
        testing::whenModalShown([&](QWidget *m) {
            auto *b = qobject_cast<Tbakiyesiparisler *>(m);
            QVERIFY(b);
            modal = b->isModal();
            rows = b->bakiyesepet.recordCount();
            b->Panel1->Button1->click(); // "Kapat"
        });
        // The object name of the action is passed as Latin-1, matching how child looks it up.
        child<QAction>(w.get(), item.toLatin1().constData())->trigger();
        QVERIFY(modal);
        QCOMPARE(rows, 3);
        // Both menu items load the same account, the one the offline sign-in set up, which the
        // server receives as 101.
        QCOMPARE(server->calls(QStringLiteral("BakiyelerVer2")).last().params[0].toInt32(), 101);
        QCOMPARE(testing::visibleTopLevels().size(), 0);
    }

    // --- the tab

    void theTabBuildsTheWindowAtEveryShowAndFreesItWhenLeft()
    {
        w->show();
        test::showTab(w.get(), "sTabbakiyeler");
        // A QPointer is used so the test can see the window being destroyed when the tab is left,
        // without holding a dangling pointer.
        QPointer<Tbakiyesiparisler> first = page()->benimbakiyesiparisler;
        QVERIFY(first);
        QVERIFY(!first->isWindow());
        QCOMPARE(first->parentWidget(), child<QWidget>(w.get(), "sTabbakiyeler"));
        QVERIFY(first->isVisible());
        QVERIFY(!first->Panel1->Button1->isVisible()); // no "Kapat" inside the tab
        QCOMPARE(server->calls(QStringLiteral("BakiyelerVer2")).last().params[0].toInt32(), 101);
        QCOMPARE(first->bakiyesepet.recordCount(), 3);
        QCOMPARE(test::tabCaption(w.get(), "sTabbakiyeler"), QStringLiteral("3=Bakiyeler"));

        test::showTab(w.get(), "sstoklistesi");
        QVERIFY(!first);
        QVERIFY(!page()->benimbakiyesiparisler);

        // The second load answers a single row, which proves that re-entering the tab builds and
        // loads a new window instead of showing the old one again.
        balances = test::orderLinesTable({threeBalances()[0]});
        test::showTab(w.get(), "sTabbakiyeler");
        QVERIFY(page()->benimbakiyesiparisler);
        QCOMPARE(loads(), 2);
        QCOMPARE(page()->benimbakiyesiparisler->bakiyesepet.recordCount(), 1);
        QCOMPARE(test::tabCaption(w.get(), "sTabbakiyeler"), QStringLiteral("1=Bakiyeler"));
    }

    void balanceColumnsAsThePartHasThem()
    {
        auto b = window();
        GridView *g = b->cxGrid2;
        QCOMPARE(g->objectName(), QStringLiteral("cxGrid2"));
        QStringList shown;
        for (int c : g->visibleColumns())
            shown << QStringLiteral("%1/%2").arg(g->column(c)->definition().shownCaption()).arg(g->column(c)->weight());
        // A customer (type 3): no "Durum".
        QCOMPARE(shown,
            QStringList({"Sipariş Tarihi/1", "Barkod/2", "FinishKod/2", "OEMNo/2", "Stok Açıklama/3", "Miktar/1",
                "Birim Fiyat/1", "Tutar/1", "İn.Oranı%/2", "Net Fiyat/1", "KDV/1", "Vergi Tutarı/1", "Net Tutar/1",
                "Veren/1", "Teslim Edilen/1", "Kalan Bakiye/1"}));
        // These columns stay hidden but can be brought back through the column chooser.
        for (const char *f : {"TARIH", "INDIRIMORANI1", "INDIRIMORANI4", "KUR", "SAAT", "ACIKLAMA", "OEM4", "PKOD"})
            QVERIFY2(g->column(QString::fromLatin1(f))->isCustomizable(), f);
        // These can neither be shown by the user nor, for DURUM with a customer, offered at all.
        for (const char *f : {"SIRANO", "SIPARISNO", "STOKHAR_NO", "ILKFIYAT", "INDIRIMTUTAR", "IDNO", "STOK_STOKNO",
                 "ELDEKI", "ALINANSIPARIS", "VERILENSIPARIS", "DURUM"})
            QVERIFY2(!g->column(QString::fromLatin1(f))->isCustomizable(), f);
        // Weight 0 gives SIPARISNO no share of the width when widths are set from weights.
        QCOMPARE(g->column(QStringLiteral("SIPARISNO"))->weight(), 0);
        QVERIFY(child<QWidget>(b.get(), "Panel3"));
        QStringList items;
        for (QAction *a : b->PopupMenu1->actions())
            items << (a->isSeparator() ? a->text() : a->objectName() + QLatin1Char(' ') + a->text());
        QCOMPARE(items, QStringList({"B1 Bakiyeyi Sil", "-", "B2 Bakiye Değiştir", "-", "F1 Fiyat Değiştir"}));
        // F1 is hidden for type 3, the default of window(), because only type 2 gets price rights.
        QVERIFY(!b->F1->isVisible());
        QCOMPARE(g->footerText(g->columnIndex(QStringLiteral("KALAN"))), QStringLiteral("55,00"));
        QCOMPARE(g->footerText(g->columnIndex(QStringLiteral("VERILISTARIHI"))), QStringLiteral("3"));
    }

    void userTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("durum");        // shown and offered
        QTest::addColumn<bool>("ilkFiyat");     // shown and offered, and "Fiyat Değiştir"
        QTest::addColumn<bool>("stockFigures"); // ELDEKI, ALINANSIPARIS, VERILENSIPARIS shown and offered
        QTest::newRow("salesperson") << 1 << true << false << true;
        QTest::newRow("salesperson with price rights") << 2 << true << true << true;
        QTest::newRow("customer") << 3 << false << false << false;
        QTest::newRow("customer without campaigns") << 4 << true << false << false;
    }
    void userTypes()
    {
        QFETCH(int, type);
        QFETCH(bool, durum);
        QFETCH(bool, ilkFiyat);
        QFETCH(bool, stockFigures);
        // The tab's page with the column rules of the user type, as after a sign-in.
        QWidget sheet;
        w->sbilgi.setMusteriTipi(type);
        const std::vector<ColumnRule> rules = userTypeAdaptation(type).columns;
        BalancesPage balancesPage(PageContext{.bagc = w->bagc,
            .sbilgi = w->sbilgi,
            .kolonKurallari = rules,
            .sheet = &sheet,
            .setCaption = [](const QString &) {},
            .StokAc = {},
            .applyAction = {}});
        // shown() creates the window and hidden() must free it again, as the final check confirms.
        balancesPage.shown();
        Tbakiyesiparisler *b = balancesPage.benimbakiyesiparisler;
        QVERIFY(b);
        GridView *g = b->cxGrid2;
        std::unique_ptr<QMenu> chooser(g->createColumnChooser());
        const auto check = [&](const char *f, bool expected) {
            QVERIFY2(g->column(QString::fromLatin1(f))->isVisible() == expected, f);
            // A column counts as offered when the chooser menu holds an action named after it with
            // the prefix "cxGridDBTableView1".
            const bool offered =
                chooser->findChild<QAction *>(QStringLiteral("cxGridDBTableView1") + QString::fromLatin1(f));
            QVERIFY2(offered == expected, f);
        };
        check("DURUM", durum);
        check("ILKFIYAT", ilkFiyat);
        for (const char *f : {"ELDEKI", "ALINANSIPARIS", "VERILENSIPARIS"})
            check(f, stockFigures);
        QCOMPARE(b->F1->isVisible(), ilkFiyat);
        balancesPage.hidden();
        QVERIFY(!balancesPage.benimbakiyesiparisler);
    }

    // --- the footer follows the focus

    void eachNewlyFocusedLineAsksForItsOrder()
    {
        auto b = window();
        QCOMPARE(b->Panel1->_sipdurun->text(), QString());
        // Only the calls made after this point are counted, so any footer request made while the
        // window was loading is left out.
        const int before = server->callCount(QStringLiteral("SiparisAytintisiDip"));
        const auto asked = [&] {
            QStringList out;
            const auto calls = server->calls(QStringLiteral("SiparisAytintisiDip"));
            for (qsizetype i = before; i < calls.size(); ++i)
                out << intParams(calls[i], {0, 1}).join(QLatin1Char(' '));
            return out;
        };
        focus(*b, 0);
        // Moving to another column of the same row makes no request, but moving to row 1 does,
        // even though its order number equals row 0's.
        focus(*b, 0, "MIKTAR"); // the same line: no call
        focus(*b, 1);
        focus(*b, 2);
        QCOMPARE(asked(), QStringList({"0 5", "0 5", "0 8"}));
        QCOMPARE(b->Panel1->_sipdurun->text(), QStringLiteral("SİPARİŞ 8"));
        // Without the salesperson's note, as the list of balances has it.
        QCOMPARE(b->Panel1->_bizim->toPlainText(), QStringLiteral("Hazırlanıyor"));
    }

    void totalsOfEveryLineAtTheirOwnRates()
    {
        auto b = window();
        const TotalsPanel &t = *b->Panel1->totals;
        // Taxes 180 + 60 + 1, not 18 % of 1.504,99.
        QCOMPARE((QStringList{t.aratoplaml->text(), t.indiriml->text(), t.nettutarl->text(), t.vergil->text(),
                     t.geneltoplaml->text()}),
            QStringList({"1.604,99", "100,00", "1.504,99", "241,00", "1.745,99"}));

        // An empty table loaded into the existing window checks that the totals go back to zero
        // and the tax row stays visible.
        balances = test::orderLinesTable({});
        b->BakiyeAlalim();
        QCOMPARE((QStringList{t.aratoplaml->text(), t.vergil->text(), t.geneltoplaml->text()}),
            QStringList({"0,00", "0,00", "00,00"}));
        QVERIFY(!t.vergil->isHidden());
        QCOMPARE(b->cxGrid2->rowCount(), 0);
    }

    // --- the changes

    void cancellingABalance_data()
    {
        QTest::addColumn<int>("question"); // the answer to "Silmek İstiyor musunuz ?"
        QTest::addColumn<int>("server");   // what BakiyeDuzenle answers
        QTest::addColumn<QStringList>("afterQuestion");
        QTest::newRow("no") << int(mrNo) << 1 << QStringList();
        QTest::newRow("yes") << int(mrYes) << 1 << QStringList();
        QTest::newRow("yes, refused") << int(mrYes) << 0 << QStringList{"Sipariş bakiyesi silinemedi !"};
    }
    void cancellingABalance()
    {
        QFETCH(int, question);
        QFETCH(int, server);
        QFETCH(QStringList, afterQuestion);
        // The fetched column named server hides the member, so the fake server is reached through
        // this->server below.
        answer = server;
        auto b = window();
        focus(*b, 1);
        MessageRecorder messages;
        // The confirmation is answered from the data row; its default button is No.
        messages.answerNext(question);
        const int loaded = loads();
        b->B1Click();
        QCOMPARE(messages.messages().first().text, QStringLiteral("Sipariş Bakiyesini Silmek İstiyor musunuz ?"));
        QCOMPARE(messages.messages().first().defaultButton, MsgDlgBtn::No);
        QCOMPARE(messages.texts().mid(1), afterQuestion);
        const auto calls = this->server->calls(QStringLiteral("BakiyeDuzenle"));
        if (question == mrNo) {
            QCOMPARE(calls.size(), 0);
            // Answering No must make neither a change call nor a reload.
            QCOMPARE(loads(), loaded);
            return;
        }
        QCOMPARE(calls.size(), 1);
        // stokno, sepetsirano, siparissirano, the ordered quantity, the open balance, the code.
        QCOMPARE(intParams(calls[0], {1, 2, 3, 4, 5, 6}), QStringList({"320", "22", "22", "6", "4", "B-10"}));
        QCOMPARE(calls[0].params[0].toObject()->className, QStringLiteral("baglantiu.TSonucBilgisi"));
        // After Yes the window reloads even when the server refuses, as the "yes, refused" row
        // shows.
        QCOMPARE(loads(), loaded + 1);
    }

    void changingABalance_data()
    {
        QTest::addColumn<int>("question");
        QTest::addColumn<QString>("how"); // how the dialog is left: Enter, a new value and "Değiştir", "Vazgeç"
        QTest::addColumn<int>("server");
        QTest::addColumn<QString>("sent"); // Adet and Bakiye, or nothing
        QTest::addColumn<QStringList>("afterQuestion");
        QTest::newRow("no") << int(mrNo) << "" << 1 << "" << QStringList();
        QTest::newRow("Enter keeps the balance")
            << int(mrYes) << "enter" << 1 << "50 50" << QStringList{"Bakiye Değiştirildi !"};
        QTest::newRow("a new balance") << int(mrYes) << "20" << 1 << "20 20" << QStringList{"Bakiye Değiştirildi !"};
        QTest::newRow("refused") << int(mrYes) << "20" << 0 << "20 20" << QStringList{"Bakiye değiştirilemedi !"};
        QTest::newRow("cancelled") << int(mrYes) << "cancel" << 1 << "" << QStringList();
    }
    void changingABalance()
    {
        QFETCH(int, question);
        QFETCH(QString, how);
        QFETCH(int, server);
        QFETCH(QString, sent);
        QFETCH(QStringList, afterQuestion);
        answer = server;
        auto b = window();
        focus(*b, 0);
        MessageRecorder messages;
        messages.answerNext(question);
        QStringList shown;
        int start = -1;
        // On No no dialog comes up; an answerer left waiting would act in the next test.
        if (question == mrYes)
            testing::whenModalShown([&](QWidget *modal) {
                auto *d = qobject_cast<Tbakiyedegistir *>(modal);
                QVERIFY(d);
                for (QLabel *l : {d->barkod, d->adi, d->finishkod, d->marka, d->model, d->alinansiparis,
                         d->teslimedilen, d->elimizde, d->eskibakiye})
                    shown << l->text();
                // The quantity box starts at the line's open balance; the Enter row sends it back
                // unchanged, giving "50 50".
                start = d->adet->value();
                if (how == "enter") {
                    QTest::keyClick(d->adet, Qt::Key_Return);
                } else if (how == "cancel") {
                    d->Button2->click();
                } else {
                    d->adet->setValue(how.toInt());
                    d->Button1->click();
                }
            });
        b->B2Click();
        QCOMPARE(messages.messages().first().text, QStringLiteral("Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"));
        QCOMPARE(messages.messages().first().defaultButton, MsgDlgBtn::Yes);
        const auto calls = this->server->calls(QStringLiteral("BakiyeDegistir"));
        QCOMPARE(calls.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty()) {
            // Row 0 is line a: stokno 310, sirano 21 twice, code A-50. Parameters 4 and 5 both
            // carry the quantity from the dialog.
            QCOMPARE(intParams(calls[0], {1, 2, 3, 6}), QStringList({"310", "21", "21", "A-50"}));
            QCOMPARE(intParams(calls[0], {4, 5}).join(QLatin1Char(' ')), sent);
        }
        QCOMPARE(messages.texts().mid(1), afterQuestion);
        if (question == mrYes) {
            QCOMPARE(shown,
                QStringList({"A-50", "PARÇA A-50", "F-A-50", "MARKA-A-50", "MODEL-A-50", "50", "0", "12,00", "50"}));
            QCOMPARE(start, 50); // the open balance, not 1
        }
    }

    void aFailedChangeNeitherReloadsNorCongratulates()
    {
        auto b = window();
        focus(*b, 0);
        // A server failure is reported with the server's own text as an error message, and the
        // window does not reload.
        server->fail(QStringLiteral("BakiyeDegistir"), QStringLiteral("Veritabanı meşgul"));
        MessageRecorder messages;
        // The dialog is confirmed with Button1 and no answer is queued, so the question gets the
        // recorder's default answer, which must let the change go ahead for the failing call to be
        // reached.
        testing::whenModalShown([](QWidget *modal) { qobject_cast<Tbakiyedegistir *>(modal)->Button1->click(); });
        const int loaded = loads();
        b->B2Click();
        QCOMPARE(
            messages.texts(), QStringList({"Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?", "Veritabanı meşgul"}));
        QCOMPARE(messages.last().type, MsgDlgType::Error);
        QCOMPARE(loads(), loaded);
    }

    void priceChangeForPriceRightsAtTheLinesRate_data()
    {
        QTest::addColumn<int>("server");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("changed") << 1 << QStringList{"Fiyat Değiştirildi !"};
        QTest::newRow("refused") << 0 << QStringList{"Fiyat değiştirilemedi !"};
    }
    void priceChangeForPriceRightsAtTheLinesRate()
    {
        QFETCH(int, server);
        QFETCH(QStringList, messages);
        answer = server;
        // Type 2 is the only type whose price-change item is visible.
        auto b = window(2);
        QVERIFY(b->F1->isVisible());
        focus(*b, 1); // the 10 % line: 6 ordered at 100 with 10 %
        MessageRecorder recorder;
        QStringList before, after;
        testing::whenModalShown([&](QWidget *modal) {
            auto *d = qobject_cast<Tfiyatdegistir *>(modal);
            QVERIFY(d);
            before << d->_fiyat->text() << d->_iskonto->text() << d->LBLNET->text() << d->LABELKDV->text();
            d->_fiyat->setText(QStringLiteral("120,00 TL"));
            // The net and VAT labels are recomputed on key release, so the text is set first and a
            // release is sent afterwards.
            QTest::keyRelease(d->_fiyat, Qt::Key_0); // a key released in the box
            after << d->LBLNET->text() << d->LABELKDV->text();
            d->Button1->click();
        });
        const int loaded = loads();
        b->F1Click();
        QCOMPARE(before, QStringList({"100,00 TL", "10,00 TL", "Net Fiyat:", "Net Fiyat:"}));
        // 120 less 10 % is 108, with the line's 10 % VAT 118,80 (not 127,44 at 18 %).
        QCOMPARE(after, QStringList({"108,00", "118,80"}));
        const auto calls = this->server->calls(QStringLiteral("BakiyeFiyatDegistir"));
        QCOMPARE(calls.size(), 1);
        // stokno 0, both line numbers, the ordered quantity twice, the code, the price and the rate.
        QCOMPARE(intParams(calls[0], {1, 2, 3, 4, 5, 6, 7, 8}),
            QStringList({"0", "22", "22", "6", "6", "B-10", "120", "10"}));
        QCOMPARE(recorder.texts(), messages);
        QCOMPARE(loads(), loaded + 1);
    }

    void noPriceChangeWithoutPriceRights()
    {
        // Type 1 has no price rights, so F1 is hidden.
        auto b = window(1);
        QVERIFY(!b->F1->isVisible());
        focus(*b, 0);
        // Calling the slot directly checks that it refuses by itself, not only because its menu
        // item is hidden.
        b->F1Click(); // even when reached some other way
        // The only visible top-level window is the balances window, so no price dialog came up.
        QCOMPARE(testing::visibleTopLevels().size(), 1);
        QCOMPARE(server->callCount(QStringLiteral("BakiyeFiyatDegistir")), 0);
    }
};

QTEST_MAIN(TestBalances)
#include "tst_balances.moc"
