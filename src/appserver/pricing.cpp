#include "pricing.h"

#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace dovrek::server {

double roundMoney(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Scaling by a few ulps lifts values like 1.005 (stored as 1.00499...) over the half.
    const double scaled = std::fabs(value) * 100.0 * (1.0 + 8 * DBL_EPSILON);
    return std::copysign(std::round(scaled) / 100.0, value);
}

QString discountText(const std::array<double, 4> &rates)
{
    QStringList parts;
    for (double r : rates) {
        const double rounded = std::round(r * 100.0) / 100.0;
        if (rounded == std::trunc(rounded) && std::fabs(rounded) < 1e9) { // the usual case, without float formatting
            parts << QString::number(qint64(rounded));
            continue;
        }
        QString t = QString::number(rounded, 'f', 2);
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
        parts << t.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return parts.join(QLatin1Char('+'));
}

Price computePrice(const PriceInput &in)
{
    const auto clean = [](double v, double hi) { return std::isfinite(v) ? std::clamp(v, 0.0, hi) : 0.0; };
    Price p;
    p.listPrice = roundMoney(clean(in.listPrice, 1e12));
    const double campaign = roundMoney(clean(in.campaignPrice, 1e12));
    const bool inCampaign = in.campaignsAllowed && campaign > 0;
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
    a.net = roundMoney(a.netUnit * qty);
    a.discount = roundMoney(a.gross - a.net);
    a.tax = roundMoney(a.net * clean(vatRate, 1000.0) / 100.0);
    return a;
}

} // namespace dovrek::server
