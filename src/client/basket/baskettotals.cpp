#include "client/basket/baskettotals.h"

#include "data/dataset.h"
#include "data/money.h"

namespace dovrek {

SepetToplamlari sepetToplamlari(Dataset &sepet)
{
    SepetToplamlari t;
    if (sepet.active() && sepet.recordCount() > 0) {
        Field &sec = sepet.fieldByName(QStringLiteral("SEC"));
        Field &tutar = sepet.fieldByName(QStringLiteral("TUTAR"));
        Field &indirim = sepet.fieldByName(QStringLiteral("INDIRIMTUTAR"));
        Field &vergi = sepet.fieldByName(QStringLiteral("VERGITUTARI"));
        for (sepet.first(); !sepet.eof(); sepet.next()) {
            if (sec.asInteger() != 1)
                continue;
            t.brut = SATIRTUTARCEVIR(t.brut + tutar.asFloat());
            t.indirim = SATIRTUTARCEVIR(t.indirim + indirim.asFloat());
            t.vergi = t.vergi + SATIRTUTARCEVIR(vergi.asFloat());
        }
    }
    t.net = SATIRTUTARCEVIR(t.brut - t.indirim);
    t.genel = SATIRTUTARCEVIR(t.net + t.vergi);
    return t;
}

} // namespace dovrek
