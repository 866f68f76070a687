/*
 * Builds, once per process, the field lists of the order records. Each fields() fills a
 * function-local static on its first call and returns that same vector afterwards, so the names
 * stay valid for the program's life. The short helpers pair a Latin-1 name with its type. The two
 * lists that have a Field enum in the header must list their fields in exactly that enum's order,
 * because name() indexes the vector by the enum value.
 */
#include "wire/orderrecords.h"

namespace dovrek {

namespace {
// s, i, d and date differ only in the FieldType; the two-argument s also sets the last two
// FieldDef members to 0 and the given size.
FieldDef s(const char *n) { return FieldDef{QString::fromLatin1(n), FieldType::String}; }
FieldDef i(const char *n) { return FieldDef{QString::fromLatin1(n), FieldType::Int32}; }
FieldDef d(const char *n) { return FieldDef{QString::fromLatin1(n), FieldType::Double}; }
FieldDef date(const char *n) { return FieldDef{QString::fromLatin1(n), FieldType::Date}; }
FieldDef s(const char *n, int size) { return FieldDef{QString::fromLatin1(n), FieldType::String, 0, size}; }
} // namespace

const std::vector<FieldDef> &OrderRecord::fields()
{
    static const std::vector<FieldDef> list = [] {
        std::vector<FieldDef> f{i("CARINO"), i("IDNO"), date("TARIH"), s("KUR"), d("KURTL"), i("VERENIDNO"), s("KARGO"),
            s("TESLIM"), s("VEREN"), s("CARIKOD"), s("CARIADI"), d("VERGI"), d("NETTUTAR"), d("TUTAR"), s("DURUM"),
            s("KARGOADI"), s("VERENINNOTU"), s("ALANNOTU")};
        // Only debug builds check that the list is as long as the enum; a field added to one but
        // not the other would make name() read the wrong entry or past the end.
        Q_ASSERT(f.size() == size_t(FieldCount));
        return f;
    }();
    return list;
}

const std::vector<FieldDef> &OrderLineRecord::fields()
{
    static const std::vector<FieldDef> list = [] {
        std::vector<FieldDef> f{date("VERILISTARIHI"), i("SIRANO"), i("SIPARISNO"), i("CARINO"), date("TARIH"),
            i("AKTAR"), i("STOKNO"), s("BARKOD"), s("URETICIKODU"), s("FINISHKOD"), s("OEMNO"), s("STOKADI"),
            d("MIKTAR"), d("BIRIMFIYAT"), d("ILKFIYAT"), d("TUTAR"), s("INDIRIMYAZI"), d("INDIRIMORANI1"),
            d("INDIRIMORANI2"), d("INDIRIMORANI3"), d("INDIRIMORANI4"), d("INDIRIMTUTAR"), d("NETBIRIMFIYAT"), d("KDV"),
            d("VERGITUTARI"), d("NETTUTAR"), s("KUR"), d("KURTL"), i("VERENIDNO"), s("SAAT"), i("TESLIMID"),
            i("KARGOID"), s("ACIKLAMA"), i("IDNO"), i("VERENSIRANO"), s("VEREN"), s("CARIKOD"), s("CARIADI"), s("OEM1"),
            s("OEM2"), s("OEM3"), s("OEM4"), i("STOK_STOKNO"), s("DIGERADI"), s("DPKOD"), s("MARKA"), s("MODEL"),
            s("ANAGRUP"), s("OZELKOD"), s("PKOD"), i("DURUM"), d("TESLIMEDILEN"), d("KALAN"), i("STOKHAR_NO"),
            d("ELDEKI"), d("ALINANSIPARIS"), d("VERILENSIPARIS"), s("TESLIM"), s("KARGO")};
        Q_ASSERT(f.size() == size_t(FieldCount));
        return f;
    }();
    return list;
}

const std::vector<FieldDef> &OrderReportRecord::fields()
{
    // No enum indexes this list and nothing checks its length; its string fields carry sizes, and
    // IDNO is declared a Double here.
    static const std::vector<FieldDef> list{s("SATICIADI", 50), d("IDNO"), i("CARINO"), date("TARIH"), s("KUR", 5), d("KURTL"),
        i("VERENIDNO"), s("KARGO", 50), s("TESLIM", 50), s("VEREN", 50), s("CARIKOD", 25), s("CARIADI", 100), s("DURUM", 100),
        s("KARGOADI", 50), d("VERGI"), d("NETTUTAR"), d("TUTAR")};
    return list;
}

const std::vector<FieldDef> &SoldStockRecord::fields()
{
    static const std::vector<FieldDef> list{s("BARKOD", 50), s("KOD", 50), s("ADI", 100), s("DEPARTMAN", 50), d("MIKTAR"),
        d("NETTUTAR"), d("TLVERGI"), d("TUTAR")};
    return list;
}

} // namespace dovrek
