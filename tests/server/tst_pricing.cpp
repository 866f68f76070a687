/*
 * Checks the pricing helpers with data-driven QTest cases: money rounding, the text form of four
 * discount rates, a part's unit, net and VAT-inclusive price with campaign selection, and a basket
 * line's rounded amounts. Each _data slot fills a table whose rows its matching slot fetches and
 * compares one at a time. No server or database takes part, and the expected values are worked by
 * hand from the inputs.
 */
#include "appserver/pricing.h"

#include <QTest>

#include <cmath>

using namespace dovrek::server;

using Rates = std::array<double, 4>;
// Registers the four-rate array with Qt's meta-type system so QTest data columns can hold it.
Q_DECLARE_METATYPE(Rates)

class TestPricing : public QObject {
    Q_OBJECT

private slots:
    void roundingTakesExactHalvesAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        // These rows expect an exact decimal half to go up to the next cent, and a negative half
        // to go down, away from zero.
        QTest::newRow("2,125 stored a hair low") << 2.125 << 2.13;
        QTest::newRow("1,005 stored a hair low") << 1.005 << 1.01;
        QTest::newRow("negative half") << -2.125 << -2.13;
        QTest::newRow("below the half") << 2.1249 << 2.12;
        // A NaN input comes out as 0 rather than passing through.
        QTest::newRow("not a number") << std::nan("") << 0.0;
    }
    void roundingTakesExactHalvesAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(roundMoney(value), rounded);
    }

    void discountText_data()
    {
        QTest::addColumn<Rates>("rates");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole rates") << Rates{10, 5, 0, 0} << "10+5+0+0";
        // Rates are written with a comma as the decimal mark and no trailing zeros, so 10 gives
        // 10, 2.5 gives 2,5 and 0.25 gives 0,25.
        QTest::newRow("decimal comma") << Rates{25, 5, 2.5, 0} << "25+5+2,5+0";
        QTest::newRow("two decimals") << Rates{0.25, 0, 0, 100} << "0,25+0+0+100";
        // 12.125 is rounded to 12,13 before it is written, and a NaN rate is written as 0.
        QTest::newRow("rounded to hundredths") << Rates{12.125, 0, 0, 0} << "12,13+0+0+0";
        QTest::newRow("not a number") << Rates{std::nan(""), 0, 0, 0} << "0+0+0+0";
    }
    void discountText()
    {
        QFETCH(Rates, rates);
        QFETCH(QString, text);
        QCOMPARE(dovrek::server::discountText(rates), text);
    }

    void priceOfAPart_data()
    {
        QTest::addColumn<double>("list");
        QTest::addColumn<Rates>("rates");
        QTest::addColumn<double>("campaign");
        QTest::addColumn<bool>("campaignsAllowed");
        QTest::addColumn<double>("unit");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("withVat");
        QTest::addColumn<int>("k");
        // 1000 less 15 % is 850, and less 5 % is 807,5. With 20 % VAT, 807,5 × 1,2 = 969. There is
        // no campaign price, so k is 0.
        QTest::newRow("rates one after the other") << 1000.0 << Rates{15, 5, 0, 0} << 0.0 << true << 1000.0 << 807.5 << 969.0 << 0;
        // With campaigns allowed, the campaign price 80 becomes both unit and net, and the 20 %
        // rate is not applied on top: 80 × 1,2 = 96.
        QTest::newRow("campaign price without rates") << 100.0 << Rates{20, 0, 0, 0} << 80.0 << true << 80.0 << 80.0 << 96.0 << 1;
        // Without campaigns the unit stays at the list price of 100, and the 20 % rate gives 80
        // net. k stays 0, so no campaign price is reported.
        QTest::newRow("campaign not for this customer") << 100.0 << Rates{20, 0, 0, 0} << 80.0 << false << 100.0 << 80.0 << 96.0 << 0;
        // A 150 % rate counts as 100 %, so net and VAT-inclusive reach 0 instead of going
        // negative.
        QTest::newRow("rates beyond 100 are clamped") << 50.0 << Rates{150, 0, 0, 0} << 0.0 << true << 50.0 << 0.0 << 0.0 << 0;
        QTest::newRow("negative list price is clamped") << -5.0 << Rates{} << 0.0 << true << 0.0 << 0.0 << 0.0 << 0;
    }
    void priceOfAPart()
    {
        QFETCH(double, list);
        QFETCH(Rates, rates);
        QFETCH(double, campaign);
        QFETCH(bool, campaignsAllowed);
        QFETCH(double, unit);
        QFETCH(double, net);
        QFETCH(double, withVat);
        QFETCH(int, k);
        PriceInput in;
        in.listPrice = list;
        in.rates = rates;
        in.campaignPrice = campaign;
        in.campaignsAllowed = campaignsAllowed;
        // Every row is priced at 20 % VAT, which the withVat column assumes.
        in.vatRate = 20;
        const Price p = computePrice(in);
        QCOMPARE(p.unitPrice, unit);
        QCOMPARE(p.net, net);
        QCOMPARE(p.vatInclusive, withVat);
        QCOMPARE(p.campaign, k);
        // The campaign price is passed back only when the campaign flag is set; otherwise it must
        // be 0.
        QCOMPARE(p.campaignPrice, k ? campaign : 0.0);
    }

    void lineAmountsRoundEachStep()
    {
        // 200 less 25, 5 and 2,5 percent is 138,9375: the net unit is rounded before it is multiplied.
        const LineAmounts a = lineAmounts(200, {25, 5, 2.5, 0}, 20, 3);
        QCOMPARE(a.gross, 600.0);
        QCOMPARE(a.netUnit, 138.94);
        QCOMPARE(a.net, 416.82);
        // Discount is gross less net, 600 − 416,82. Tax is 20 % of the net, 83,364, rounded to
        // 83,36.
        QCOMPARE(a.discount, 183.18);
        QCOMPARE(a.tax, 83.36);
        // A zero quantity with no rates and no VAT leaves every amount at zero.
        const LineAmounts none = lineAmounts(10, {}, 0, 0);
        QCOMPARE(none.gross + none.net + none.tax, 0.0);
    }
};

// No application object is created, since only free functions are called.
QTEST_APPLESS_MAIN(TestPricing)
#include "tst_pricing.moc"
