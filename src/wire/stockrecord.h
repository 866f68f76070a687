#pragma once

#include "data/tabledata.h"

#include <QString>

#include <vector>

namespace dovrek::StockRecord {

// The stock record: the fields of every part list answer (the stock search, the new and the
// campaign parts), in the order they travel. The server, the test fakes and the grids name the
// fields from here.
enum Field : int {
    STOK_STOKNO, BARKOD, URETICIKODU, FINISHKOD, ADI, DIGERADI, OEM1, OEM2, OEM3, OEM4, OEMNO, BARKOD_BARKODNO, DPKOD,
    PKOD, BIRIM, MARKA, MODEL, ANAGRUP, OZELKOD, DURUM, Depo2, RESIM, KALAN, ALINANSIPARIS, VERILENSIPARIS, KDV, FIYAT,
    LISTEFIYAT1, KAMPFIYAT, IND1, IND2, IND3, IND4, INDIRIMYAZI, NETFIYAT, KDVDAHIL, Y, K,
    FieldCount
};

// Every field's name and type, in Field order.
const std::vector<FieldDef> &fields();
inline const QString &name(Field f) { return fields()[size_t(f)].name; }

} // namespace dovrek::StockRecord
