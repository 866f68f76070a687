#include "stockrecords.h"

#include "appserver/storage/db.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace dovrek::server {

AccountPricing AccountPricing::load(Db &db, int carino, int userType, QDate today)
{
    AccountPricing p;
    p.m_campaignsAllowed = userType != 4;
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

namespace {

enum Field {
    STOK_STOKNO, BARKOD, URETICIKODU, FINISHKOD, ADI, DIGERADI, OEM1, OEM2, OEM3, OEM4, OEMNO, BARKOD_BARKODNO, DPKOD,
    PKOD, BIRIM, MARKA, MODEL, ANAGRUP, OZELKOD, DURUM, Depo2, RESIM, KALAN, ALINANSIPARIS, VERILENSIPARIS, KDV, FIYAT,
    LISTEFIYAT1, KAMPFIYAT, IND1, IND2, IND3, IND4, INDIRIMYAZI, NETFIYAT, KDVDAHIL, Y, K, FieldCount
};

std::vector<FieldDef> fields()
{
    const auto s = [](const char *n) { return FieldDef{QString::fromLatin1(n), FieldType::String}; };
    const auto i = [](const char *n) { return FieldDef{QString::fromLatin1(n), FieldType::Int32}; };
    const auto d = [](const char *n) { return FieldDef{QString::fromLatin1(n), FieldType::Double}; };
    return {i("STOK_STOKNO"), s("BARKOD"), s("URETICIKODU"), s("FINISHKOD"), s("ADI"), s("DIGERADI"), s("OEM1"),
        s("OEM2"), s("OEM3"), s("OEM4"), s("OEMNO"), s("BARKOD_BARKODNO"), s("DPKOD"), s("PKOD"), s("BIRIM"), s("MARKA"),
        s("MODEL"), s("ANAGRUP"), s("OZELKOD"), i("DURUM"), i("Depo2"), i("RESIM"), d("KALAN"), d("ALINANSIPARIS"),
        d("VERILENSIPARIS"), i("KDV"), d("FIYAT"), d("LISTEFIYAT1"), d("KAMPFIYAT"), d("IND1"), d("IND2"), d("IND3"),
        d("IND4"), s("INDIRIMYAZI"), d("NETFIYAT"), d("KDVDAHIL"), i("Y"), i("K")};
}

} // namespace

std::shared_ptr<const TableData> stockRecords(Db &db, const AccountPricing &pricing, const std::vector<qint64> &stoknos)
{
    auto table = std::make_shared<TableData>();
    for (const FieldDef &f : fields()) {
        table->columns.emplace_back(f);
        table->columns.back().reserve(int(stoknos.size()));
    }

    QJsonArray ids;
    for (qint64 n : stoknos)
        ids.append(n);
    // The part numbers travel as one bound JSON array; json_each keeps their order.
    auto q = db.query(
        "SELECT s.stokno, s.barkod, s.uretici_kodu, s.finish_kod, s.adi, s.diger_adi, s.oem1, s.oem2, s.oem3, s.oem4, "
        "       s.oemno, s.barkod_barkodno, s.dpkod, s.pkod, s.birim, COALESCE(m.adi, ''), COALESCE(md.adi, ''), "
        "       COALESCE(g.adi, ''), s.ozelkod, s.durum, s.depo2, s.resimno IS NOT NULL, s.kalan, s.alinan_siparis, "
        "       s.verilen_siparis, s.kdv, s.liste_fiyati, s.yeni, COALESCE(s.markano, 0), COALESCE(s.anagrupno, 0), "
        "       (SELECT MIN(f.fiyat) FROM kampanya_fiyatlari f JOIN kampanyalar k ON k.kampanyano = f.kampanyano "
        "         WHERE f.stokno = s.stokno AND k.aktif = 1 AND ?2 BETWEEN k.baslangic AND k.bitis) "
        "FROM json_each(?1) j "
        "JOIN stoklar s ON s.stokno = j.value AND s.aktif = 1 "
        "LEFT JOIN markalar m ON m.markano = s.markano "
        "LEFT JOIN modeller md ON md.modelno = s.modelno "
        "LEFT JOIN anagruplar g ON g.grupno = s.anagrupno "
        "ORDER BY j.key");
    q.bind(1, QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))).bind(2, pricing.today());

    auto &c = table->columns;
    while (q.next()) {
        c[STOK_STOKNO].appendInt(q.toInt64(0));
        for (int f = BARKOD; f <= OZELKOD; ++f)
            c[size_t(f)].appendString(q.toString(f));
        c[DURUM].appendInt(q.toInt(19));
        c[Depo2].appendInt(q.toInt(20));
        c[RESIM].appendInt(q.toInt(21));
        c[KALAN].appendDouble(q.toDouble(22));
        c[ALINANSIPARIS].appendDouble(q.toDouble(23));
        c[VERILENSIPARIS].appendDouble(q.toDouble(24));
        const int vat = q.toInt(25);
        c[KDV].appendInt(vat);

        PriceInput in;
        in.listPrice = q.toDouble(26);
        in.rates = pricing.ratesFor(q.toInt(28), q.toInt(29));
        in.campaignPrice = q.isNull(30) ? 0 : q.toDouble(30);
        in.campaignsAllowed = pricing.campaignsAllowed();
        in.vatRate = vat;
        const Price p = computePrice(in);
        c[FIYAT].appendDouble(p.unitPrice);
        c[LISTEFIYAT1].appendDouble(p.listPrice);
        c[KAMPFIYAT].appendDouble(p.campaignPrice);
        for (int r = 0; r < 4; ++r)
            c[size_t(IND1 + r)].appendDouble(p.rates[size_t(r)]);
        c[INDIRIMYAZI].appendString(p.discountText);
        c[NETFIYAT].appendDouble(p.net);
        c[KDVDAHIL].appendDouble(p.vatInclusive);
        c[Y].appendInt(q.toInt(27));
        c[K].appendInt(p.campaign);
        ++table->rowCount;
    }
    return table;
}

} // namespace dovrek::server
