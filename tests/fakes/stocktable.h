#pragma once

#include "data/tabledata.h"
#include "wire/stockrecord.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace dovrek::test {

// One part of a stock search answer, as far as the client looks at it.
struct StockPart {
    qint64 stokno = 1;
    QString barkod = QStringLiteral("04E-115-561");
    QString adi = QStringLiteral("FREN BALATASI ÖN");
    QString marka = QStringLiteral("BOSCHA");
    int durum = 1;
    double liste = 1234.5;
    std::optional<double> kampanya = 0.0; // nullopt: the value is missing
    double net = 987.6;
    double kdvDahil = 1185.12;
    int k = 0;
};

// A stock search answer with every field of the stock record, typed as the server sends them.
inline std::shared_ptr<TableData> stockTable(const std::vector<StockPart> &parts)
{
    using enum StockRecord::Field;
    auto t = std::make_shared<TableData>();
    for (const FieldDef &f : StockRecord::fields()) {
        t->columns.emplace_back(f);
        t->columns.back().reserve(int(parts.size()));
    }
    for (const StockPart &p : parts) {
        for (int f = 0; f < FieldCount; ++f) {
            Column &c = t->columns[size_t(f)];
            switch (StockRecord::Field(f)) {
            case STOK_STOKNO: c.appendInt(p.stokno); break;
            case BARKOD: c.appendString(p.barkod); break;
            case ADI: c.appendString(p.adi); break;
            case MARKA: c.appendString(p.marka); break;
            case DURUM: c.appendInt(p.durum); break;
            case K: c.appendInt(p.k); break;
            case KDV: c.appendInt(20); break;
            case FIYAT:
            case LISTEFIYAT1: c.appendDouble(p.liste); break;
            case KAMPFIYAT: p.kampanya ? c.appendDouble(*p.kampanya) : c.appendNull(); break;
            case NETFIYAT: c.appendDouble(p.net); break;
            case KDVDAHIL: c.appendDouble(p.kdvDahil); break;
            case INDIRIMYAZI: c.appendString(QStringLiteral("10+5")); break;
            default:
                if (c.def().type == FieldType::String)
                    c.appendString(c.def().name.left(3) + QString::number(p.stokno));
                else if (c.def().type == FieldType::Double)
                    c.appendDouble(0);
                else
                    c.appendInt(0);
            }
        }
    }
    t->rowCount = int(parts.size());
    return t;
}

// n generated parts numbered from 1, every seventh with a campaign price.
inline std::shared_ptr<TableData> stockTable(int n)
{
    std::vector<StockPart> parts(size_t(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) {
        StockPart &p = parts[size_t(i)];
        p.stokno = i + 1;
        p.barkod = QStringLiteral("%1-%2").arg(100 + i % 900).arg(i, 6, 10, QLatin1Char('0'));
        p.adi = QStringLiteral("PARÇA %1 FREN BALATASI").arg(i);
        p.durum = i % 6;
        p.liste = 10.0 + i % 1000;
        p.kampanya = i % 7 == 0 ? p.liste * 0.9 : 0.0;
        p.net = p.liste * 0.8;
        p.kdvDahil = p.net * 1.2;
        p.k = i % 7 == 0 ? 1 : 0;
    }
    return stockTable(parts);
}

// A QuickOrderMatch answer: each part after the row of the asked codes it matches (SATIR).
inline std::shared_ptr<TableData> matchTable(const std::vector<std::pair<int, StockPart>> &rows)
{
    std::vector<StockPart> parts;
    Column satir(FieldDef{QStringLiteral("SATIR"), FieldType::Int32});
    for (const auto &[line, part] : rows) {
        satir.appendInt(line);
        parts.push_back(part);
    }
    auto t = stockTable(parts);
    t->columns.insert(t->columns.begin(), std::move(satir));
    return t;
}

} // namespace dovrek::test
