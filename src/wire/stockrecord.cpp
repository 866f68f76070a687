/*
 * Builds the stock record's field list on the first call, using local helpers that pair a Latin-1
 * name with its type, and returns the same vector on every later call.
 */
#include "wire/stockrecord.h"

namespace dovrek::StockRecord {

const std::vector<FieldDef> &fields()
{
    static const std::vector<FieldDef> list = [] {
        const auto s = [](const char *n) { return FieldDef{QString::fromLatin1(n), FieldType::String}; };
        const auto i = [](const char *n) { return FieldDef{QString::fromLatin1(n), FieldType::Int32}; };
        const auto d = [](const char *n) { return FieldDef{QString::fromLatin1(n), FieldType::Double}; };
        std::vector<FieldDef> f{i("STOK_STOKNO"), s("BARKOD"), s("URETICIKODU"), s("FINISHKOD"), s("ADI"),
            s("DIGERADI"), s("OEM1"), s("OEM2"), s("OEM3"), s("OEM4"), s("OEMNO"), s("BARKOD_BARKODNO"), s("DPKOD"),
            s("PKOD"), s("BIRIM"), s("MARKA"), s("MODEL"), s("ANAGRUP"), s("OZELKOD"), i("DURUM"), i("Depo2"),
            i("RESIM"), d("KALAN"), d("ALINANSIPARIS"), d("VERILENSIPARIS"), i("KDV"), d("FIYAT"), d("LISTEFIYAT1"),
            d("KAMPFIYAT"), d("IND1"), d("IND2"), d("IND3"), d("IND4"), s("INDIRIMYAZI"), d("NETFIYAT"), d("KDVDAHIL"),
            i("Y"), i("K")};
        // Only debug builds check that the list is as long as the Field enum; the entries must
        // also follow the enum's order, because name() indexes by it.
        Q_ASSERT(f.size() == size_t(FieldCount));
        return f;
    }();
    return list;
}

} // namespace dovrek::StockRecord
