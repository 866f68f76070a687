/*
 * Checks the product dialog Tstokayarinti on its own. It covers how each fill function turns a
 * one-row stock dataset into captions, prices and a quantity, how totals are rounded and kept
 * consistent, how Enter, the two buttons and an empty quantity behave, where the stock-state label
 * sits, and how ResimVer1 turns hexadecimal text into bytes. Each test builds its own dataset with
 * loadRecord or loadListRecord, which load a row, apply ParaDuzenle and make the row current, so a
 * fill function must be called after them. The Turkish locale set once in initTestCase is what
 * makes every expected amount read like 1.250,00.
 */
#include "tablefixture.h"
#include "windowtest.h"

#include "client/product/stokayarinti.h"
#include "data/dataset.h"
#include "data/hextext.h"
#include "data/money.h"
#include "platform/testing/messagerecorder.h"
#include "widgets/grid/gridicons.h"
#include "widgets/moneyedit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace dovrek;

namespace {

// One stock record with the fields the dialog reads.
void loadRecord(Dataset &ds, const QVariant &k, double fiyat, double net, double kdvDahil, const QString &discount)
{
    using T = FieldType;
    // k is a QVariant so that a row can carry an empty K, which the tests treat apart from a
    // negative one.
    const TableData t = test::oneRow({
        {"STOK_STOKNO", T::Int32, 7},
        {"BARKOD", T::String, "04E-115-561"},
        {"ADI", T::String, "ÖN FREN BALATASI GOLF"},
        {"MARKA", T::String, "VOLKSWAGEN"},
        {"FINISHKOD", T::String, "F-77"},
        {"MODEL", T::String, "GOLF VII"},
        {"FIYAT", T::Double, fiyat},
        {"NETFIYAT", T::Double, net},
        {"KDVDAHIL", T::Double, kdvDahil},
        {"INDIRIMYAZI", T::String, discount},
        {"K", T::Int32, k},
    });
    ds.load(t);
    // ParaDuzenle is applied to the loaded table before first() makes its one row current, and the
    // fill functions read that current row.
    ParaDuzenle(ds);
    ds.first();
}

// A record of the new-products or campaign list: prices as the server sends them, VAT rate and K.
void loadListRecord(Dataset &ds, const QVariant &k, double fiyat, double net, double kdv, double kdvDahil)
{
    using T = FieldType;
    // Unlike loadRecord this row carries KDV, the rate a new product's VAT-inclusive price is
    // worked out from, and its discount text is always 10+0+0+0, which is why the list captions
    // below end in that text.
    const TableData t = test::oneRow({
        {"STOK_STOKNO", T::Int32, 8},
        {"BARKOD", T::String, "1K0-698-151"},
        {"ADI", T::String, "ARKA FREN DİSKİ"},
        {"FIYAT", T::Double, fiyat},
        {"NETFIYAT", T::Double, net},
        {"KDV", T::Int32, kdv},
        {"KDVDAHIL", T::Double, kdvDahil},
        {"INDIRIMYAZI", T::String, "10+0+0+0"},
        {"K", T::Int32, k},
    });
    ds.load(t);
    ParaDuzenle(ds);
    ds.first();
}

using Fill = void (*)(Tstokayarinti &, Dataset &);

// Return goes straight to the given widget, so a test sees what Enter does while that widget has
// the key event.
void pressEnter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }


} // namespace

class TestProductDialog : public QObject {
    Q_OBJECT

private slots:
    // The Turkish locale gives every expected amount dot grouping and comma decimals, so 1250
    // reads 1.250,00 and 2.125 rounds to 2,13.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    void cleanup() { test::endOfWindowTest(); }

    void fillsByKindOfItem_data()
    {
        QTest::addColumn<QVariant>("k");
        QTest::addColumn<QString>("priceCaption");
        QTest::addColumn<QString>("discountCaption");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("net");
        // The net 1.068,75 is the record's NETFIYAT as passed to loadRecord, that is 1250 less 10
        // % and then 5 % (1250 × 0.90 × 0.95); a normal item's discount caption carries a percent
        // sign, a campaign item's the word Kampanyalı.
        QTest::newRow("normal item") << QVariant(0) << "Fiyat:" << "İndirim: %10+5+0+0" << "1.250,00" << "1.068,75";
        QTest::newRow("campaign item") << QVariant(1) << "Kampanyalı Fiyat:" << "Kampanyalı 10+5+0+0" << "1.250,00" << "1.068,75";
        // A negative K and an empty K both leave the prices at zero and the captions without a
        // discount text, while barcode, name, model and quantity are still filled.
        QTest::newRow("negative K fills no price") << QVariant(-1) << "Fiyat:" << "İndirim:" << "0,00" << "0,00";
        QTest::newRow("empty K fills no price") << QVariant() << "Fiyat:" << "İndirim:" << "0,00" << "0,00";
    }
    void fillsByKindOfItem()
    {
        QFETCH(QVariant, k);
        QFETCH(QString, priceCaption);
        QFETCH(QString, discountCaption);
        QFETCH(QString, unit);
        QFETCH(QString, net);
        Dataset stok;
        loadRecord(stok, k, 1250, 1068.75, 1282.5, "10+5+0+0");
        Tstokayarinti d;
        fillFromStockRecord(d, stok);
        QCOMPARE(d.barkod->text(), QString("04E-115-561"));
        QCOMPARE(d.adi->text(), QString("ÖN FREN BALATASI GOLF"));
        QCOMPARE(d.model->text(), QString("GOLF VII"));
        QCOMPARE(d.Label2->text(), priceCaption);
        QCOMPARE(d.indirimoran->text(), discountCaption);
        QCOMPARE(d.birimfiyat->text(), unit);
        QCOMPARE(d.indtutar->text(), net);
        // fillFromStockRecord starts the quantity at 1 for every K in the rows above.
        QCOMPARE(d.adet->value(), 1);
    }

    void totalIsRoundedAwayFromZeroAtTheHalf_data()
    {
        QTest::addColumn<double>("kdvDahil");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("total");
        // 2.125 is exactly half a kuruş over 2,12, so rounding away from zero gives 2,13 both as
        // the shown price and as the one-piece total.
        QTest::newRow("2,125 once") << 2.125 << 1 << "2,13" << "2,13";
        QTest::newRow("12,5 four times") << 12.5 << 4 << "12,50" << "50,00";
        QTest::newRow("grouped thousands") << 1282.5 << 10 << "1.282,50" << "12.825,00";
        // After a change the total comes from the full VAT-inclusive price, not from its rounded display.
        QTest::newRow("2,125 four times") << 2.125 << 4 << "2,13" << "8,50";
        // 1000 × 2.125 = 2125 exactly, while 1000 × the shown 2,13 would give 2.130,00, so this
        // row tells the two sources of the total apart by 5,00.
        QTest::newRow("2,125 a thousand times") << 2.125 << 1000 << "2,13" << "2.125,00";
    }
    void totalIsRoundedAwayFromZeroAtTheHalf()
    {
        QFETCH(double, kdvDahil);
        QFETCH(int, quantity);
        QFETCH(QString, shown);
        QFETCH(QString, total);
        Dataset stok;
        // FIYAT and NETFIYAT are 1 and the discount is zero, so the expected totals depend on
        // KDVDAHIL and the quantity alone.
        loadRecord(stok, 0, 1, 1, kdvDahil, "0+0+0+0");
        Tstokayarinti d;
        fillFromStockRecord(d, stok);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.geneltutar->text(), shown); // one piece, when the dialog appears
        d.adet->setValue(quantity); // the spin buttons recompute at once
        QCOMPARE(d.geneltutar->text(), total);
    }

    void enterInTheQuantityConfirmsAndClamps_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kept");
        QTest::newRow("in range") << "25" << 25;
        // Text past the spin box's range is clamped on Enter, 99999 to 10000 and 0 to 1, and Enter
        // accepts the dialog with the clamped value kept.
        QTest::newRow("above the range") << "99999" << 10000;
        QTest::newRow("zero") << "0" << 1;
    }
    void enterInTheQuantityConfirmsAndClamps()
    {
        QFETCH(QString, typed);
        QFETCH(int, kept);
        Tstokayarinti d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The inner line edit is written directly so the text is not interpreted on the way in;
        // the clamping therefore has to happen when Enter is pressed.
        QLineEdit *edit = d.adet->findChild<QLineEdit *>();
        edit->setText(typed); // as typed, before the spin box interprets it
        pressEnter(d.adet);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.adet->value(), kept);
    }

    void emptyQuantityIsToldAndTheDialogStays()
    {
        testing::MessageRecorder messages;
        Tstokayarinti d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Clearing the inner edit leaves no valid quantity, so ParcaliTus1, the button that adds
        // the line, must show exactly one message and leave the dialog open.
        d.adet->findChild<QLineEdit *>()->clear();
        d.ParcaliTus1->click();
        QVERIFY(d.isVisible());
        QCOMPARE(messages.texts(), QStringList{"Lütfen geçerli bir adet giriniz !"});
    }

    void enterInThePriceBoxDoesNothing()
    {
        Tstokayarinti d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Enter in birimfiyat neither accepts nor closes: the dialog stays visible and keeps
        // Rejected, the result a QDialog has before any decision.
        pressEnter(d.birimfiyat);
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void cancelRejects()
    {
        Tstokayarinti d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // ParcaliTus2 closes the dialog with Rejected.
        d.ParcaliTus2->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.isVisible());
    }

    // The server prices every basket line itself, so no variant lets a price be typed: it would
    // reach nothing.
    void everyPriceBoxIsReadOnly_data()
    {
        // Fill makes each fill function a data column, so one test body runs over all the list
        // variants.
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QVariant>("k");
        QTest::newRow("stock list") << Fill(fillFromStockRecord) << QVariant(0);
        QTest::newRow("new products") << Fill(fillFromNewProductRecord) << QVariant(0);
        // fillFromNewProductRecord runs with K 0 and K 1 because it fills a campaign record
        // differently, as listVariantsFillTheirOwnWay shows.
        QTest::newRow("new product on campaign") << Fill(fillFromNewProductRecord) << QVariant(1);
        QTest::newRow("campaign list") << Fill(fillFromCampaignRecord) << QVariant(1);
    }
    void everyPriceBoxIsReadOnly()
    {
        QFETCH(Fill, fill);
        QFETCH(QVariant, k);
        Dataset list;
        // FIYAT 10, NETFIYAT 9, KDV 20 and KDVDAHIL 10,8 only give every box a price; the check is
        // on read-only state, not on values.
        loadListRecord(list, k, 10, 9, 20, 10.8);
        Tstokayarinti d;
        fill(d, list);
        // Each money box is checked on its own, and a failure names the box by its object name.
        for (TMoneyEdit *box : {d.birimfiyat, d.indtutar, d.kdvdahiltutar, d.geneltutar})
            QVERIFY2(box->isReadOnly(), qPrintable(box->objectName()));
    }

    void listVariantsFillTheirOwnWay_data()
    {
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QVariant>("k");
        QTest::addColumn<QString>("priceCaption");
        QTest::addColumn<QString>("discountCaption");
        QTest::addColumn<QString>("vatInclusive");
        // Net 100 with 20 % VAT; the server's VAT-inclusive price is 119,99 on purpose.
        QTest::newRow("new product") << Fill(fillFromNewProductRecord) << QVariant(0) << "Fiyat:"
                                     << "İndirim:  % 10+0+0+0" << "120,00";
        // Off campaign, and with an empty K too, the VAT-inclusive box shows 100 × 1.20 = 120,00
        // worked out from NETFIYAT and KDV instead of the record's KDVDAHIL.
        QTest::newRow("new product, empty K") << Fill(fillFromNewProductRecord) << QVariant() << "Fiyat:"
                                              << "İndirim:  % 10+0+0+0" << "120,00";
        // On campaign the server's 119,99 is shown as sent.
        QTest::newRow("new product on campaign") << Fill(fillFromNewProductRecord) << QVariant(1)
                                                 << "Kampanyalı Fiyat:" << "Kampanyalı 10+0+0+0" << "119,99";
        // The campaign list shows campaign captions and the server's price even with K 0, so its
        // fill goes by the list and not by K.
        QTest::newRow("campaign list") << Fill(fillFromCampaignRecord) << QVariant(0) << "Kampanyalı Fiyat:"
                                       << "Kampanyalı 10+0+0+0" << "119,99";
    }
    void listVariantsFillTheirOwnWay()
    {
        QFETCH(Fill, fill);
        QFETCH(QVariant, k);
        Dataset list;
        // FIYAT 111,11 and NETFIYAT 100 appear unchanged in every variant; only the captions and
        // the VAT-inclusive box differ by row.
        loadListRecord(list, k, 111.11, 100, 20, 119.99);
        Tstokayarinti d;
        fill(d, list);
        QCOMPARE(d.barkod->text(), QString("1K0-698-151"));
        QCOMPARE(d.adi->text(), QString("ARKA FREN DİSKİ"));
        QTEST(d.Label2->text(), "priceCaption");
        QTEST(d.indirimoran->text(), "discountCaption");
        QCOMPARE(d.birimfiyat->text(), QString("111,11"));
        QCOMPARE(d.indtutar->text(), QString("100,00"));
        QTEST(d.kdvdahiltutar->text(), "vatInclusive");
    }

    // A new product off campaign showed quantity × KDVDAHIL when the dialog opened and quantity ×
    // the VAT-inclusive price worked out from NETFIYAT and KDV after the first change: two totals
    // for one quantity. Both now come from the price the box shows.
    void newProductTotalIsTheSameBeforeAndAfterAChange_data()
    {
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("kdv");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<double>("serversVatInclusive");
        QTest::addColumn<QString>("total");
        QTest::newRow("the server a cent lower") << 100.0 << 20.0 << 1 << 119.99 << "120,00";
        // 8.85 × 1.18 = 10.443, shown as 10,44; three pieces make 31,32, while the server's 10,45
        // would make 31,35.
        QTest::newRow("rounded to the kuruş") << 8.85 << 18.0 << 3 << 10.45 << "31,32";
        // 33.33 × 1.18 = 39.3294 rounds to 39,33, the same as the server's price, so seven pieces
        // make 275,31.
        QTest::newRow("the server's own price") << 33.33 << 18.0 << 7 << 39.33 << "275,31";
        // With no VAT 2.125 shows as 2,13 and four pieces make 8,52, because this total follows
        // the shown price; the stock-record dialog gives 8,50 for the same price and quantity.
        QTest::newRow("no VAT") << 2.125 << 0.0 << 4 << 2.12 << "8,52";
        // 0.07 × 1.20 = 0.084 shows as 0,08; at 10000 pieces, the top of the quantity range, the
        // total is 800,00.
        QTest::newRow("the most pieces") << 0.07 << 20.0 << 10000 << 0.08 << "800,00";
    }
    void newProductTotalIsTheSameBeforeAndAfterAChange()
    {
        QFETCH(double, net);
        QFETCH(double, kdv);
        QFETCH(int, quantity);
        QFETCH(double, serversVatInclusive);
        Dataset list;
        loadListRecord(list, 0, net, net, kdv, serversVatInclusive);
        Tstokayarinti d;
        fillFromNewProductRecord(d, list);
        // The quantity is set before showing, so the total worked out when the dialog opens
        // already covers it.
        d.adet->setValue(quantity);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QString atOpen = d.geneltutar->text();
        QTEST(atOpen, "total");
        // The quantity moves one step and back, downward at kMaxAdet where a step up would be
        // clamped, so the total is recomputed by a change and must match the one at opening.
        d.adet->setValue(quantity == Tstokayarinti::kMaxAdet ? quantity - 1 : quantity + 1);
        d.adet->setValue(quantity);
        QCOMPARE(d.geneltutar->text(), atOpen);
    }

    // Where the quantity is chosen, the part's stock state in words and in the legend's colour.
    void stockStateBesideTheQuantity_data()
    {
        QTest::addColumn<QVariant>("durum");
        QTest::addColumn<QString>("words");
        QTest::newRow("none") << QVariant(0) << "Yok";
        QTest::newRow("in stock") << QVariant(1) << "Var";
        QTest::newRow("call us") << QVariant(2) << "Telefon Açınız";
        QTest::newRow("on the way") << QVariant(3) << "Yolda";
        QTest::newRow("special order") << QVariant(4) << "Özel Sipariş";
        QTest::newRow("being procured") << QVariant(5) << "Tedarik Sürecinde";
        // A code outside 0 to 5, or an empty DURUM, gives no words; the label is then hidden, and
        // its colour and place are not checked.
        QTest::newRow("unknown code") << QVariant(9) << "";
        QTest::newRow("empty") << QVariant() << "";
    }
    void stockStateBesideTheQuantity()
    {
        QFETCH(QVariant, durum);
        QFETCH(QString, words);
        Dataset stok;
        // Only DURUM matters here: the dialog gets its state through stockStateOf and
        // setStockState and is not filled from the record at all.
        stok.load(test::oneRow({{"STOK_STOKNO", FieldType::Int32, 7}, {"DURUM", FieldType::Int32, durum}}));
        stok.first();
        Tstokayarinti d;
        d.setStockState(stockStateOf(stok));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.stockState->text(), words);
        QCOMPARE(d.stockState->isVisible(), !words.isEmpty());
        if (words.isEmpty())
            return;
        // The words take the same colour the grid's legend uses for that code.
        QCOMPARE(d.stockState->palette().color(QPalette::WindowText), GridIcons::statusColour(durum.toInt()));
        // Beside the quantity, on its line.
        QVERIFY(qAbs(d.stockState->geometry().center().y() - d.adet->geometry().center().y()) < d.adet->height() / 2);
        QVERIFY(d.stockState->x() > d.adet->x() + d.adet->width());
    }

    // From the quantity the keyboard goes to the buttons; Enter presses the focused one.
    void keyboardGoesFromTheQuantityToTheButtons()
    {
        Dataset stok;
        loadRecord(stok, 0, 1, 1, 1, "0+0+0+0");
        Tstokayarinti d;
        fillFromStockRecord(d, stok);
        QList<QWidget *> path;
        // The hook runs once exec below shows the dialog modally, so the keys are sent while exec
        // is running; the expected path is the quantity, then ParcaliTus1, then ParcaliTus2, where
        // Enter rejects.
        testing::whenModalShown([&d, &path](QWidget *) {
            // The dialog's focus, whether or not the test platform made it the active window yet.
            path << d.focusWidget();
            QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
            path << d.focusWidget();
            QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
            path << d.focusWidget();
            QTest::keyClick(d.focusWidget(), Qt::Key_Return);
            // If Enter left the dialog open, accept() ends exec with Accepted, so the test fails
            // at the result check and does not wait forever.
            if (d.isVisible())
                d.accept();
        });
        QCOMPARE(d.exec(), int(QDialog::Rejected));
        QCOMPARE(path, (QList<QWidget *>{d.adet, d.ParcaliTus1, d.ParcaliTus2}));
    }

    void hexadecimalPictureText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("FFD8") << "FFD8" << QByteArray("\xFF\xD8", 2);
        QTest::newRow("lower case") << "0a" << QByteArray("\x0A", 1);
        // Two hexadecimal digits make one byte, in either case; a last lone digit becomes a byte
        // of its own, so ABC gives AB and then 0C, and empty text gives an empty array.
        QTest::newRow("odd length") << "ABC" << QByteArray("\xAB\x0C", 2);
        QTest::newRow("empty") << "" << QByteArray();
    }
    void hexadecimalPictureText()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ResimVer1(text), bytes);
    }

    void nonHexadecimalPairRaisesAConversionError()
    {
        try {
            // A pair that is not hexadecimal throws ConvertError, whose message names that pair,
            // here Z1; if nothing is thrown, QFAIL ends the test.
            ResimVer1(QStringLiteral("FFZ1"));
            QFAIL("converted");
        } catch (const ConvertError &e) {
            QVERIFY(e.message().contains("Z1"));
        }
    }
};

QTEST_MAIN(TestProductDialog)
#include "tst_product_dialog.moc"
