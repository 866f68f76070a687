#pragma once

namespace dovrek {

class Dataset;

// The totals of basket and order lines. Every sum is rounded to two decimals after each
// addition, and the tax is the sum of the lines' rounded taxes, so the figures match the
// order the server forms line by line, whatever VAT rates the lines carry.
struct SepetToplamlari {
    double brut = 0;   // TUTAR
    double indirim = 0; // INDIRIMTUTAR
    double net = 0;     // brut − indirim
    double vergi = 0;   // VERGITUTARI
    double genel = 0;   // net + vergi
};

// Which lines count: the basket's ticked ones (SEC = 1), or every line of an order or a
// balance list, which carry no tick.
enum class Lines { Ticked, All };

// Walks `lines` from its first record; the cursor is left at the end.
SepetToplamlari lineTotals(Dataset &lines, Lines which);

// The basket's totals: its ticked lines.
inline SepetToplamlari sepetToplamlari(Dataset &sepet) { return lineTotals(sepet, Lines::Ticked); }

} // namespace dovrek
