/*
 * Builds in-memory table packets shaped like the server's answers for the basket, delivery choices
 * and cargo firms. BasketLine holds the per-line values a test may set, with defaults for the
 * rest. basketTable turns a list of them into a fixed set of columns, deriving some text fields
 * from the barcode and filling others with constants. idNameTable and firmTable build the small
 * lists. Each builder appends one value per input row to every column in the same order and sets
 * rowCount to the number of inputs.
 */
#pragma once

#include "fakeserver.h"

#include "data/tabledata.h"

#include <QDate>

#include <memory>
#include <tuple>
#include <vector>

namespace dovrek::test {

// One basket line as SepetVer2 answers it, with the amounts a test needs to control.
struct BasketLine {
    int sirano = 1;
    int stokno = 10;
    int sec = 1;
    double tutar = 0;
    double indirim = 0;
    double vergi = 0;
    double net = 0;
    double miktar = 1;
    double kdv = 20;
    QString barkod = QStringLiteral("BRK");
    QString stokadi = QStringLiteral("PARÇA");
    double birimfiyat = 0;
    double netbirim = 0;
    // The four discount rates, written to INDIRIMORANI1 to 4 and joined into INDIRIMYAZI.
    double ind[4] = {0, 0, 0, 0};
    int durum = 1;
};

// The basket packet with the fields the tab reads and shows.
inline std::shared_ptr<TableData> basketTable(const std::vector<BasketLine> &lines)
{
    auto t = std::make_shared<TableData>();
    t->columns.reserve(32); // the references below stay valid
    // Each column is added at the back and returned by reference; only the reserve keeps these
    // references valid as more are added.
    const auto col = [&](const char *name, FieldType type) -> Column & {
        t->columns.emplace_back(FieldDef{QString::fromLatin1(name), type});
        return t->columns.back();
    };
    Column &sec = col("SEC", FieldType::Int32);
    Column &tarih = col("VERILISTARIHI", FieldType::Date);
    Column &sirano = col("SIRANO", FieldType::Int32);
    Column &stokno = col("STOKNO", FieldType::Int32);
    Column &barkod = col("BARKOD", FieldType::String);
    Column &uretici = col("URETICIKODU", FieldType::String);
    Column &stokadi = col("STOKADI", FieldType::String);
    Column &miktar = col("MIKTAR", FieldType::Double);
    Column &birim = col("BIRIMFIYAT", FieldType::Double);
    Column &tutar = col("TUTAR", FieldType::Double);
    Column &yazi = col("INDIRIMYAZI", FieldType::String);
    Column &i1 = col("INDIRIMORANI1", FieldType::Double);
    Column &i2 = col("INDIRIMORANI2", FieldType::Double);
    Column &i3 = col("INDIRIMORANI3", FieldType::Double);
    Column &indirim = col("INDIRIMTUTAR", FieldType::Double);
    Column &netbirim = col("NETBIRIMFIYAT", FieldType::Double);
    Column &kdv = col("KDV", FieldType::Double);
    Column &vergi = col("VERGITUTARI", FieldType::Double);
    Column &net = col("NETTUTAR", FieldType::Double);
    Column &veren = col("VEREN", FieldType::String);
    Column &marka = col("MARKA", FieldType::String);
    Column &model = col("MODEL", FieldType::String);
    Column &finish = col("FINISHKOD", FieldType::String);
    Column &durum = col("DURUM", FieldType::Int32);
    Column &kalan = col("KALAN", FieldType::Double);
    // The fourth rate comes after KALAN rather than beside the other three; the 26 columns stay
    // within the 32 reserved.
    Column &i4 = col("INDIRIMORANI4", FieldType::Double);
    for (const BasketLine &l : lines) {
        sec.appendInt(l.sec);
        // Every line gets the same date, stored as a Julian day number in the date column.
        tarih.appendInt(QDate(2026, 12, 1).toJulianDay());
        sirano.appendInt(l.sirano);
        stokno.appendInt(l.stokno);
        barkod.appendString(l.barkod);
        // Derived from the barcode, so a default line reads "U-BRK", "MARKA-BRK", "MODEL-BRK" and
        // "F-BRK".
        uretici.appendString(QStringLiteral("U-") + l.barkod);
        stokadi.appendString(l.stokadi);
        miktar.appendDouble(l.miktar);
        birim.appendDouble(l.birimfiyat);
        tutar.appendDouble(l.tutar);
        // Rates joined with plus signs, e.g. {10, 5, 2.5, 0} gives "10+5+2.5+0".
        yazi.appendString(QStringLiteral("%1+%2+%3+%4").arg(l.ind[0]).arg(l.ind[1]).arg(l.ind[2]).arg(l.ind[3]));
        i1.appendDouble(l.ind[0]);
        i2.appendDouble(l.ind[1]);
        i3.appendDouble(l.ind[2]);
        indirim.appendDouble(l.indirim);
        netbirim.appendDouble(l.netbirim);
        kdv.appendDouble(l.kdv);
        vergi.appendDouble(l.vergi);
        net.appendDouble(l.net);
        // Giver name and remaining quantity 3 are the same on every line.
        veren.appendString(QStringLiteral("BAYI1"));
        marka.appendString(QStringLiteral("MARKA-") + l.barkod);
        model.appendString(QStringLiteral("MODEL-") + l.barkod);
        finish.appendString(QStringLiteral("F-") + l.barkod);
        durum.appendInt(l.durum);
        kalan.appendDouble(3);
        i4.appendDouble(l.ind[3]);
    }
    // Set by hand to the line count; an empty list gives all columns with no values and rowCount
    // 0.
    t->rowCount = int(lines.size());
    return t;
}

// Rows of (id, name) as TeslimVer and KargoVer answer them.
inline std::shared_ptr<TableData> idNameTable(const QStringList &names, int firstId = 1)
{
    auto t = std::make_shared<TableData>();
    t->columns.emplace_back(FieldDef{QStringLiteral("ID"), FieldType::Int32});
    t->columns.emplace_back(FieldDef{QStringLiteral("ADI"), FieldType::String});
    for (int i = 0; i < names.size(); ++i) {
        // Ids run on from firstId, e.g. firstId 5 with two names gives 5 and 6.
        t->columns[0].appendInt(firstId + i);
        t->columns[1].appendString(names[i]);
    }
    t->rowCount = int(names.size());
    return t;
}

// Cargo firms as KargolarVer answers them: name, number, notice.
inline std::shared_ptr<TableData> firmTable(const std::vector<std::tuple<QString, int, QString>> &firms)
{
    auto t = std::make_shared<TableData>();
    t->columns.emplace_back(FieldDef{QStringLiteral("ADI"), FieldType::String});
    t->columns.emplace_back(FieldDef{QStringLiteral("SIRANO"), FieldType::Int32});
    t->columns.emplace_back(FieldDef{QStringLiteral("UYARI"), FieldType::String});
    // Tuple order maps to ADI, SIRANO and UYARI in turn.
    for (const auto &[adi, sirano, uyari] : firms) {
        t->columns[0].appendString(adi);
        t->columns[1].appendInt(sirano);
        t->columns[2].appendString(uyari);
    }
    t->rowCount = int(firms.size());
    return t;
}

} // namespace dovrek::test
