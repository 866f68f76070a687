#pragma once

namespace dovrek {

class Dataset;

// The totals of the ticked basket lines. Every sum is rounded to two decimals after each
// addition, and the tax is the sum of the lines' rounded taxes, so the figures match the
// order the server forms line by line.
struct SepetToplamlari {
    double brut = 0;   // TUTAR
    double indirim = 0; // INDIRIMTUTAR
    double net = 0;     // brut − indirim
    double vergi = 0;   // VERGITUTARI
    double genel = 0;   // net + vergi
};

// Walks `sepet` from its first line; only lines with SEC = 1 count. The cursor is left at the end.
SepetToplamlari sepetToplamlari(Dataset &sepet);

} // namespace dovrek
