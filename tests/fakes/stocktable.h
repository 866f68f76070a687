#pragma once

#include "data/tabledata.h"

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
    auto t = std::make_shared<TableData>();
    struct F {
        const char *name;
        FieldType type;
    };
    const F fields[] = {{"STOK_STOKNO", FieldType::Int32}, {"BARKOD", FieldType::String}, {"URETICIKODU", FieldType::String},
        {"FINISHKOD", FieldType::String}, {"ADI", FieldType::String}, {"DIGERADI", FieldType::String},
        {"OEM1", FieldType::String}, {"OEM2", FieldType::String}, {"OEM3", FieldType::String}, {"OEM4", FieldType::String},
        {"OEMNO", FieldType::String}, {"BARKOD_BARKODNO", FieldType::String}, {"DPKOD", FieldType::String},
        {"PKOD", FieldType::String}, {"BIRIM", FieldType::String}, {"MARKA", FieldType::String}, {"MODEL", FieldType::String},
        {"ANAGRUP", FieldType::String}, {"OZELKOD", FieldType::String}, {"DURUM", FieldType::Int32},
        {"Depo2", FieldType::Int32}, {"RESIM", FieldType::Int32}, {"KALAN", FieldType::Double},
        {"ALINANSIPARIS", FieldType::Double}, {"VERILENSIPARIS", FieldType::Double}, {"KDV", FieldType::Int32},
        {"FIYAT", FieldType::Double}, {"LISTEFIYAT1", FieldType::Double}, {"KAMPFIYAT", FieldType::Double},
        {"IND1", FieldType::Double}, {"IND2", FieldType::Double}, {"IND3", FieldType::Double}, {"IND4", FieldType::Double},
        {"INDIRIMYAZI", FieldType::String}, {"NETFIYAT", FieldType::Double}, {"KDVDAHIL", FieldType::Double},
        {"Y", FieldType::Int32}, {"K", FieldType::Int32}};
    for (const F &f : fields) {
        t->columns.emplace_back(FieldDef{QString::fromLatin1(f.name), f.type});
        t->columns.back().reserve(int(parts.size()));
    }
    for (const StockPart &p : parts) {
        for (Column &c : t->columns) {
            const QString &n = c.def().name;
            if (n == QLatin1String("STOK_STOKNO"))
                c.appendInt(p.stokno);
            else if (n == QLatin1String("BARKOD"))
                c.appendString(p.barkod);
            else if (n == QLatin1String("ADI"))
                c.appendString(p.adi);
            else if (n == QLatin1String("MARKA"))
                c.appendString(p.marka);
            else if (n == QLatin1String("DURUM"))
                c.appendInt(p.durum);
            else if (n == QLatin1String("K"))
                c.appendInt(p.k);
            else if (n == QLatin1String("KDV"))
                c.appendInt(20);
            else if (n == QLatin1String("FIYAT") || n == QLatin1String("LISTEFIYAT1"))
                c.appendDouble(p.liste);
            else if (n == QLatin1String("KAMPFIYAT")) {
                if (p.kampanya)
                    c.appendDouble(*p.kampanya);
                else
                    c.appendNull();
            } else if (n == QLatin1String("NETFIYAT"))
                c.appendDouble(p.net);
            else if (n == QLatin1String("KDVDAHIL"))
                c.appendDouble(p.kdvDahil);
            else if (n == QLatin1String("INDIRIMYAZI"))
                c.appendString(QStringLiteral("10+5"));
            else if (c.def().type == FieldType::String)
                c.appendString(n.left(3) + QString::number(p.stokno));
            else if (c.def().type == FieldType::Double)
                c.appendDouble(0);
            else
                c.appendInt(0);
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

} // namespace dovrek::test
