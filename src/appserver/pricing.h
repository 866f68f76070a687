#pragma once

#include <QString>

#include <array>

namespace dovrek::server {

// What a part costs one account. The basket and every stock list price through this one function.
struct PriceInput {
    double listPrice = 0;                 // unit list price, VAT excluded
    std::array<double, 4> rates{};        // the account's discount rates for the part, in percent
    double campaignPrice = 0;             // 0: the part is in no running campaign
    bool campaignsAllowed = true;         // false for customers without campaigns (user type 4)
    double vatRate = 0;                   // percent
};

struct Price {
    double listPrice = 0;      // LISTEFIYAT1
    double campaignPrice = 0;  // KAMPFIYAT: > 0 only when the campaign applies
    double unitPrice = 0;      // FIYAT: the price the discounts start from
    std::array<double, 4> rates{}; // IND1..IND4 as applied
    QString discountText;      // INDIRIMYAZI, "10+5+0+0"
    double net = 0;            // NETFIYAT
    double vatInclusive = 0;   // KDVDAHIL
    int campaign = 0;          // K: 1 when the campaign price applies
};

// A campaign price is already the deal: the account's discount rates do not stack on it.
// Rates outside 0..100 and negative prices are clamped; results are rounded to kuruş.
// A list of many parts makes each rate set's text once (Without leaves discountText empty).
enum class PriceText { With, Without };
Price computePrice(const PriceInput &in, PriceText text = PriceText::With);

// The amounts of one basket or order line, each rounded to kuruş: gross = unit × quantity,
// net unit = unit after the rates one after the other, net = net unit × quantity,
// discount = gross − net, tax = net × VAT rate.
struct LineAmounts {
    double gross = 0;    // TUTAR
    double discount = 0; // INDIRIMTUTAR
    double netUnit = 0;  // NETBIRIMFIYAT
    double net = 0;      // NETTUTAR
    double tax = 0;      // VERGITUTARI
};
LineAmounts lineAmounts(double unitPrice, const std::array<double, 4> &rates, double vatRate, double quantity);

// Two decimals, an exact half away from zero (2,125 gives 2,13 although 2.125 is stored a hair low).
double roundMoney(double value);

// "10+5+0+0"; fractions with a decimal comma ("2,5+0+0+0").
QString discountText(const std::array<double, 4> &rates);

} // namespace dovrek::server
