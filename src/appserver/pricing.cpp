/*
 * Turns a part's list price, campaign price and four percentage discounts into rounded unit, net
 * and VAT-inclusive prices with their discount text, and into the rounded amounts of a basket or
 * order line. Both computePrice and lineAmounts clamp bad inputs, apply the rates one after the
 * other and round through roundMoney.
 */
#include "pricing.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>

namespace dovrek::server {

double roundMoney(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Scaling by a few ulps lifts values like 1.005 (stored as 1.00499...) over the half.
    const double scaled = std::fabs(value) * 100.0 * (1.0 + 8 * DBL_EPSILON);
    // Rounding the magnitude and then restoring the sign sends halves away from zero on both
    // sides, so -2.125 gives -2.13.
    return std::copysign(std::round(scaled) / 100.0, value);
}

QString discountText(const std::array<double, 4> &rates)
{
    // Every priced row carries one of these; built in a buffer, not through string lists.
    char buf[128];
    char *out = buf;
    for (size_t i = 0; i < rates.size(); ++i) {
        if (i)
            *out++ = '+';
        // The clamp keeps each rate's text to at most a sign, ten digits, a comma and two digits.
        const double r = std::isfinite(rates[i]) ? std::clamp(rates[i], -1e9, 1e9) : 0.0;
        const qint64 hundredths = qint64(std::llround(r * 100.0));
        if (hundredths < 0)
            *out++ = '-';
        const qint64 whole = std::abs(hundredths) / 100;
        const int fraction = int(std::abs(hundredths) % 100);
        out = std::to_chars(out, buf + sizeof buf, whole).ptr;
        // A whole rate prints bare. For 2.5 there are 250 hundredths, whole 2 and fraction 50,
        // written ",5" because a trailing zero digit is left off.
        if (fraction) {
            *out++ = ',';
            *out++ = char('0' + fraction / 10);
            if (fraction % 10)
                *out++ = char('0' + fraction % 10);
        }
    }
    return QString::fromLatin1(buf, out - buf);
}

Price computePrice(const PriceInput &in, PriceText text)
{
    const auto clean = [](double v, double hi) { return std::isfinite(v) ? std::clamp(v, 0.0, hi) : 0.0; };
    Price p;
    p.listPrice = roundMoney(clean(in.listPrice, 1e12));
    const double campaign = roundMoney(clean(in.campaignPrice, 1e12));
    const bool inCampaign = in.campaignsAllowed && campaign > 0;
    // The campaign branch leaves the rates at zero, so net equals the campaign price. List 100
    // with rates 10 and 5 gives 100 × 0.90 × 0.95 = 85.5, or 102.6 at 20% VAT.
    if (inCampaign) {
        p.campaignPrice = campaign;
        p.unitPrice = campaign;
        p.campaign = 1;
    } else {
        p.unitPrice = p.listPrice;
        for (size_t i = 0; i < 4; ++i)
            p.rates[i] = clean(in.rates[i], 100.0);
    }
    double net = p.unitPrice;
    for (double r : p.rates)
        net *= 1.0 - r / 100.0;
    p.net = roundMoney(net);
    p.vatInclusive = roundMoney(p.net * (1.0 + clean(in.vatRate, 1000.0) / 100.0));
    if (text == PriceText::With)
        p.discountText = discountText(p.rates);
    return p;
}

LineAmounts lineAmounts(double unitPrice, const std::array<double, 4> &rates, double vatRate, double quantity)
{
    const auto clean = [](double v, double hi) { return std::isfinite(v) ? std::clamp(v, 0.0, hi) : 0.0; };
    const double unit = clean(unitPrice, 1e12);
    const double qty = clean(quantity, 1e9);
    double netUnit = unit;
    for (double r : rates)
        netUnit *= 1.0 - clean(r, 100.0) / 100.0;
    LineAmounts a;
    a.gross = roundMoney(unit * qty);
    a.netUnit = roundMoney(netUnit);
    // The net uses the already rounded net unit, so the discount carries that rounding: unit 10,
    // rate 10 and quantity 3 give gross 30, net 27, discount 3 and tax at 20% of 5.4.
    a.net = roundMoney(a.netUnit * qty);
    a.discount = roundMoney(a.gross - a.net);
    a.tax = roundMoney(a.net * clean(vatRate, 1000.0) / 100.0);
    return a;
}

} // namespace dovrek::server
