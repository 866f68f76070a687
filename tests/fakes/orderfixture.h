/*
 * Builds TableData answers for the order history. Each builder makes one column per field of the
 * record's field list, in that order. Then, for each given row, it appends exactly one value to
 * every column and increments rowCount, so all columns stay the same length. The column position
 * is cast to the record's Field enum, which relies on fields() listing fields in enum order.
 * Fields the structs control take their values, a few take fixed values, and the rest are filled
 * by column type.
 */
#pragma once

// Answers of the order history for the scripted server: the previous-orders list and order
// lines, with every field of their records and the values a test needs to control.

#include "data/tabledata.h"
#include "wire/orderrecords.h"

#include <QDate>

#include <memory>
#include <vector>

namespace dovrek::test {

// One order as OncekiSiparisler answers it.
struct OrderRow {
    int idno = 1;
    // Stored in the table as its Julian day number, an integer.
    QDate tarih = QDate(2026, 12, 1);
    double vergi = 0, net = 0, tutar = 0;
    QString durum = QStringLiteral("ALINDI");
    QString verenNotu = {};
    QString alanNotu = {};
};

inline std::shared_ptr<TableData> ordersTable(const std::vector<OrderRow> &orders)
{
    using enum OrderRecord::Field;
    auto t = std::make_shared<TableData>();
    for (const FieldDef &f : OrderRecord::fields())
        t->columns.emplace_back(f);
    for (const OrderRow &o : orders) {
        for (size_t c = 0; c < t->columns.size(); ++c) {
            Column &col = t->columns[c];
            switch (OrderRecord::Field(c)) {
            // CARINO, VEREN, KARGO, TESLIM and KARGOADI are the same for every order and cannot be
            // set per row.
            case CARINO: col.appendInt(101); break;
            case IDNO: col.appendInt(o.idno); break;
            case TARIH: col.appendInt(o.tarih.toJulianDay()); break;
            case VERGI: col.appendDouble(o.vergi); break;
            case NETTUTAR: col.appendDouble(o.net); break;
            case TUTAR: col.appendDouble(o.tutar); break;
            case DURUM: col.appendString(o.durum); break;
            case VERENINNOTU: col.appendString(o.verenNotu); break;
            case ALANNOTU: col.appendString(o.alanNotu); break;
            case VEREN: col.appendString(QStringLiteral("BAYI1")); break;
            case KARGO: col.appendString(QStringLiteral("KARGO")); break;
            case TESLIM: col.appendString(QStringLiteral("ADRESE TESLİM")); break;
            case KARGOADI: col.appendString(QStringLiteral("HIZLI KARGO")); break;
            default:
                // Every other order field is an empty string if it is a string column and null
                // otherwise. orderLinesTable uses zeros instead.
                col.type() == FieldType::String ? col.appendString(QString()) : col.appendNull();
                break;
            }
        }
        // rowCount is raised only after every column has received this row's value.
        ++t->rowCount;
    }
    return t;
}

// One order line as SiparisAyrintisi2, TumSiparislerVer and BakiyelerVer2 answer it.
struct OrderLine {
    int sirano = 1;
    int idno = 1;
    int stokno = 10;
    // These are appended as given. kalan is not derived from miktar and teslim, so a test that
    // cares sets all three to agree.
    double miktar = 1, teslim = 0, kalan = 1;
    double tutar = 0, indirim = 0, vergi = 0, net = 0;
    double birimfiyat = 0, ilkfiyat = 0, ind1 = 0, kdv = 20;
    double eldeki = 12;
    int durum = 1;
    QString barkod = QStringLiteral("BRK");
};

inline std::shared_ptr<TableData> orderLinesTable(const std::vector<OrderLine> &lines)
{
    using enum OrderLineRecord::Field;
    auto t = std::make_shared<TableData>();
    for (const FieldDef &f : OrderLineRecord::fields())
        t->columns.emplace_back(f);
    for (const OrderLine &l : lines) {
        for (size_t c = 0; c < t->columns.size(); ++c) {
            Column &col = t->columns[c];
            switch (OrderLineRecord::Field(c)) {
            case VERILISTARIHI:
            // Both dates are the same fixed day on every line, whatever the line.
            case TARIH: col.appendInt(QDate(2026, 12, 1).toJulianDay()); break;
            case SIRANO:
            // One struct value feeds two columns here, and likewise for IDNO/SIPARISNO and
            // STOKNO/STOK_STOKNO.
            case STOKHAR_NO: col.appendInt(l.sirano); break;
            case IDNO:
            case SIPARISNO: col.appendInt(l.idno); break;
            case STOKNO:
            case STOK_STOKNO: col.appendInt(l.stokno); break;
            case BARKOD: col.appendString(l.barkod); break;
            case STOKADI:
            // The names come from barkod: barkod "BRK" gives STOKADI and ACIKLAMA "PARÇA BRK",
            // FINISHKOD "F-BRK" and MARKA "MARKA-BRK".
            case ACIKLAMA: col.appendString(QStringLiteral("PARÇA ") + l.barkod); break;
            case FINISHKOD: col.appendString(QStringLiteral("F-") + l.barkod); break;
            case MARKA: col.appendString(QStringLiteral("MARKA-") + l.barkod); break;
            case MODEL: col.appendString(QStringLiteral("MODEL-") + l.barkod); break;
            case MIKTAR: col.appendDouble(l.miktar); break;
            case TESLIMEDILEN: col.appendDouble(l.teslim); break;
            case KALAN: col.appendDouble(l.kalan); break;
            case TUTAR: col.appendDouble(l.tutar); break;
            case INDIRIMTUTAR: col.appendDouble(l.indirim); break;
            case VERGITUTARI: col.appendDouble(l.vergi); break;
            case NETTUTAR: col.appendDouble(l.net); break;
            case BIRIMFIYAT: col.appendDouble(l.birimfiyat); break;
            // A zero ilkfiyat falls back to birimfiyat: birimfiyat 50 with ilkfiyat 0 gives 50,
            // while ilkfiyat 60 gives 60.
            case ILKFIYAT: col.appendDouble(l.ilkfiyat ? l.ilkfiyat : l.birimfiyat); break;
            case INDIRIMORANI1: col.appendDouble(l.ind1); break;
            case KDV: col.appendDouble(l.kdv); break;
            case ELDEKI: col.appendDouble(l.eldeki); break;
            case DURUM: col.appendInt(l.durum); break;
            case VEREN: col.appendString(QStringLiteral("BAYI1")); break;
            default:
                // Unlisted line fields get an empty string or a zero of the column's type, never
                // null.
                if (col.type() == FieldType::String)
                    col.appendString(QString());
                else if (col.type() == FieldType::Double)
                    col.appendDouble(0);
                else
                    col.appendInt(0);
                break;
            }
        }
        ++t->rowCount;
    }
    return t;
}

} // namespace dovrek::test
