/*
 * Sums the money fields of a list's lines, counting only the ticked ones when asked, rounding each
 * running sum after every addition, then derives the net and grand totals from those rounded sums.
 */
#include "client/basket/baskettotals.h"

#include "data/dataset.h"
#include "data/money.h"

namespace dovrek {

SepetToplamlari lineTotals(Dataset &lines, Lines which)
{
    SepetToplamlari t;
    if (lines.active() && lines.recordCount() > 0) {
        Field *sec = which == Lines::Ticked ? &lines.fieldByName(QStringLiteral("SEC")) : nullptr;
        Field &tutar = lines.fieldByName(QStringLiteral("TUTAR"));
        Field &indirim = lines.fieldByName(QStringLiteral("INDIRIMTUTAR"));
        Field &vergi = lines.fieldByName(QStringLiteral("VERGITUTARI"));
        for (lines.first(); !lines.eof(); lines.next()) {
            // Only a SEC of exactly 1 counts; any other value skips the line.
            if (sec && sec->asInteger() != 1)
                continue;
            t.brut = SATIRTUTARCEVIR(t.brut + tutar.asFloat());
            t.indirim = SATIRTUTARCEVIR(t.indirim + indirim.asFloat());
            t.vergi = t.vergi + SATIRTUTARCEVIR(vergi.asFloat());
        }
    }
    // With no active data or no records, every sum stays zero, so the net and grand totals come
    // out zero as well.
    t.net = SATIRTUTARCEVIR(t.brut - t.indirim);
    t.genel = SATIRTUTARCEVIR(t.net + t.vergi);
    return t;
}

} // namespace dovrek
