#pragma once

#include "data/tabledata.h"

#include <QString>

#include <vector>

// The records of the order history, in the order their fields travel. The server, the test fakes
// and the grids name the fields from here.

namespace dovrek::OrderRecord {

// One sent order as the previous-orders list shows it (OncekiSiparisler): its choices, who placed
// it, its totals over the ordered quantities (the basket's rounding) and its state as a text.
enum Field : int {
    CARINO, IDNO, TARIH, KUR, KURTL, VERENIDNO, KARGO, TESLIM, VEREN, CARIKOD, CARIADI, VERGI, NETTUTAR, TUTAR, DURUM,
    KARGOADI, VERENINNOTU, ALANNOTU,
    FieldCount
};

const std::vector<FieldDef> &fields();
inline const QString &name(Field f) { return fields()[size_t(f)].name; }

} // namespace dovrek::OrderRecord

namespace dovrek::OrderLineRecord {

// One order line (SiparisAyrintisi2, TumSiparislerVer, BakiyelerVer2): the basket line's fields,
// the amounts over the ordered quantity, and what became of it: delivered, open (KALAN), the
// price it was ordered at (ILKFIYAT) and the part's stock figures.
enum Field : int {
    VERILISTARIHI, SIRANO, SIPARISNO, CARINO, TARIH, AKTAR, STOKNO, BARKOD, URETICIKODU, FINISHKOD, OEMNO, STOKADI,
    MIKTAR, BIRIMFIYAT, ILKFIYAT, TUTAR, INDIRIMYAZI, INDIRIMORANI1, INDIRIMORANI2, INDIRIMORANI3, INDIRIMORANI4,
    INDIRIMTUTAR, NETBIRIMFIYAT, KDV, VERGITUTARI, NETTUTAR, KUR, KURTL, VERENIDNO, SAAT, TESLIMID, KARGOID, ACIKLAMA,
    IDNO, VERENSIRANO, VEREN, CARIKOD, CARIADI, OEM1, OEM2, OEM3, OEM4, STOK_STOKNO, DIGERADI, DPKOD, MARKA, MODEL,
    ANAGRUP, OZELKOD, PKOD, DURUM, TESLIMEDILEN, KALAN, STOKHAR_NO, ELDEKI, ALINANSIPARIS, VERILENSIPARIS, TESLIM, KARGO,
    FieldCount
};

const std::vector<FieldDef> &fields();
inline const QString &name(Field f) { return fields()[size_t(f)].name; }

} // namespace dovrek::OrderLineRecord

namespace dovrek::OrderReportRecord {

// One order of the salesperson's orders report (RaporAlinanSiparisler), with the salesperson it
// is grouped by; the fields and types the reports window declares.
const std::vector<FieldDef> &fields();

} // namespace dovrek::OrderReportRecord

namespace dovrek::SoldStockRecord {

// One part of the salesperson's sold-parts report (RaporEnCokSatilanStoklar).
const std::vector<FieldDef> &fields();

} // namespace dovrek::SoldStockRecord
