#include "stockrecords.h"

#include "appserver/storage/db.h"
#include "wire/records.h"
#include "wire/stockrecord.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <unordered_map>

namespace dovrek::server {

AccountPricing AccountPricing::load(Db &db, int carino, int userType, QDate today)
{
    AccountPricing p;
    p.m_campaignsAllowed = userType != int(UserType::CustomerWithoutCampaigns);
    p.m_today = today.toString(Qt::ISODate);
    auto q = db.query("SELECT markano, anagrupno, ind1, ind2, ind3, ind4 FROM cari_iskontolari WHERE carino = ?");
    q.args(carino);
    while (q.next())
        p.m_rates[{q.toInt(0), q.toInt(1)}] = {q.toDouble(2), q.toDouble(3), q.toDouble(4), q.toDouble(5)};
    return p;
}

std::array<double, 4> AccountPricing::ratesFor(int markano, int anagrupno) const
{
    for (const auto &key : {std::pair{markano, anagrupno}, std::pair{markano, 0}, std::pair{0, anagrupno}, std::pair{0, 0}}) {
        const auto it = m_rates.find(key);
        if (it != m_rates.end())
            return it->second;
    }
    return {};
}


std::shared_ptr<const TableData> stockRecords(Db &db, const AccountPricing &pricing, const std::vector<qint64> &stoknos)
{
    using enum StockRecord::Field;
    auto table = std::make_shared<TableData>();
    for (const FieldDef &f : StockRecord::fields()) {
        table->columns.emplace_back(f);
        table->columns.back().reserve(int(stoknos.size()));
    }

    QJsonArray ids;
    for (qint64 n : stoknos)
        ids.append(n);
    // The part numbers travel as one bound JSON array.
    const QString idList = QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact));

    // Names and campaign prices are looked up once per answer, not once per row.
    const auto names = [&db](const char *sql) {
        std::unordered_map<int, QString> out;
        auto q = db.query(sql);
        while (q.next())
            out.emplace(q.toInt(0), q.toString(1));
        return out;
    };
    const auto makes = names("SELECT markano, adi FROM markalar");
    const auto models = names("SELECT modelno, adi FROM modeller");
    const auto groups = names("SELECT grupno, adi FROM anagruplar");
    std::unordered_map<qint64, double> campaignPrices;
    if (pricing.campaignsAllowed()) {
        auto q = db.query("SELECT f.stokno, MIN(f.fiyat) FROM kampanya_fiyatlari f "
                          "JOIN kampanyalar k ON k.kampanyano = f.kampanyano "
                          "WHERE f.stokno IN (SELECT value FROM json_each(?1)) AND k.aktif = 1 "
                          "AND ?2 BETWEEN k.baslangic AND k.bitis GROUP BY f.stokno");
        q.bind(1, idList).bind(2, pricing.today());
        while (q.next())
            campaignPrices.emplace(q.toInt64(0), q.toDouble(1));
    }
    const auto name = [](const std::unordered_map<int, QString> &map, int key) {
        const auto it = map.find(key);
        return it == map.end() ? QString() : it->second;
    };

    // Read in the database's order (no sort of wide rows), written out in the asked order.
    struct Row {
        QString text[BIRIM - BARKOD + 1];
        int markano, modelno, anagrupno, durum, depo2, resim, kdv, yeni;
        QString ozelkod;
        double kalan, alinan, verilen, listPrice;
    };
    std::vector<Row> rows;
    rows.reserve(stoknos.size());
    std::unordered_map<qint64, size_t> rowOf;
    auto q = db.query(
        "SELECT s.stokno, s.barkod, s.uretici_kodu, s.finish_kod, s.adi, s.diger_adi, s.oem1, s.oem2, s.oem3, s.oem4, "
        "       s.oemno, s.barkod_barkodno, s.dpkod, s.pkod, s.birim, COALESCE(s.markano, 0), COALESCE(s.modelno, 0), "
        "       COALESCE(s.anagrupno, 0), s.ozelkod, s.durum, s.depo2, s.resimno IS NOT NULL, s.kalan, s.alinan_siparis, "
        "       s.verilen_siparis, s.kdv, s.liste_fiyati, s.yeni "
        "FROM stoklar s WHERE s.stokno IN (SELECT value FROM json_each(?1)) AND s.aktif = 1");
    q.bind(1, idList);
    while (q.next()) {
        Row r;
        for (int f = BARKOD; f <= BIRIM; ++f)
            r.text[f - BARKOD] = q.toString(f);
        r.markano = q.toInt(15);
        r.modelno = q.toInt(16);
        r.anagrupno = q.toInt(17);
        r.ozelkod = q.toString(18);
        r.durum = q.toInt(19);
        r.depo2 = q.toInt(20);
        r.resim = q.toInt(21);
        r.kalan = q.toDouble(22);
        r.alinan = q.toDouble(23);
        r.verilen = q.toDouble(24);
        r.kdv = q.toInt(25);
        r.listPrice = q.toDouble(26);
        r.yeni = q.toInt(27);
        rowOf.emplace(q.toInt64(0), rows.size());
        rows.push_back(std::move(r));
    }

    auto &c = table->columns;
    for (qint64 stokno : stoknos) {
        const auto found = rowOf.find(stokno);
        if (found == rowOf.end())
            continue;
        const Row &r = rows[found->second];
        c[STOK_STOKNO].appendInt(stokno);
        for (int f = BARKOD; f <= BIRIM; ++f)
            c[size_t(f)].appendString(r.text[f - BARKOD]);
        c[MARKA].appendString(name(makes, r.markano));
        c[MODEL].appendString(name(models, r.modelno));
        c[ANAGRUP].appendString(name(groups, r.anagrupno));
        c[OZELKOD].appendString(r.ozelkod);
        c[DURUM].appendInt(r.durum);
        c[Depo2].appendInt(r.depo2);
        c[RESIM].appendInt(r.resim);
        c[KALAN].appendDouble(r.kalan);
        c[ALINANSIPARIS].appendDouble(r.alinan);
        c[VERILENSIPARIS].appendDouble(r.verilen);
        c[KDV].appendInt(r.kdv);

        PriceInput in;
        in.listPrice = r.listPrice;
        in.rates = pricing.ratesFor(r.markano, r.anagrupno);
        const auto campaign = campaignPrices.find(stokno);
        in.campaignPrice = campaign == campaignPrices.end() ? 0 : campaign->second;
        in.campaignsAllowed = pricing.campaignsAllowed();
        in.vatRate = r.kdv;
        const Price p = computePrice(in);
        c[FIYAT].appendDouble(p.unitPrice);
        c[LISTEFIYAT1].appendDouble(p.listPrice);
        c[KAMPFIYAT].appendDouble(p.campaignPrice);
        for (int i = 0; i < 4; ++i)
            c[size_t(IND1 + i)].appendDouble(p.rates[size_t(i)]);
        c[INDIRIMYAZI].appendString(p.discountText);
        c[NETFIYAT].appendDouble(p.net);
        c[KDVDAHIL].appendDouble(p.vatInclusive);
        c[Y].appendInt(r.yeni);
        c[K].appendInt(p.campaign);
        ++table->rowCount;
    }
    return table;
}

} // namespace dovrek::server
