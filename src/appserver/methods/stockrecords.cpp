/*
 * Prices and tabulates stock records for one account. AccountPricing::load reads the account's
 * discount rows once, and stockRecords then resolves all the given part numbers in one query. It
 * fetches names and current campaign prices in bulk and passes each row through computePrice with
 * the rates ratesFor picks. Values go into per-column vectors that become a TableData in the order
 * of the numbers asked. The pricing must be loaded first, since its today string bounds the
 * campaign dates.
 */
#include "stockrecords.h"

#include "appserver/storage/db.h"
#include "wire/records.h"
#include "wire/stockrecord.h"

#include <charconv>
#include <map>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace dovrek::server {

AccountPricing AccountPricing::load(Db &db, int carino, int userType, QDate today)
{
    AccountPricing p;
    // Every other user type keeps the default of campaigns allowed.
    p.m_campaignsAllowed = userType != int(UserType::CustomerWithoutCampaigns);
    // ISO text ("YYYY-MM-DD") so the campaign query can compare it with start and end as text.
    p.m_today = today.toString(Qt::ISODate);
    auto q = db.query("SELECT markano, anagrupno, ind1, ind2, ind3, ind4 FROM cari_iskontolari WHERE carino = ?");
    q.args(carino);
    // Rows repeating the same (markano, anagrupno) key overwrite earlier ones, so the last row
    // read wins.
    while (q.next())
        p.m_rates[{q.toInt(0), q.toInt(1)}] = {q.toDouble(2), q.toDouble(3), q.toDouble(4), q.toDouble(5)};
    return p;
}

std::array<double, 4> AccountPricing::ratesFor(int markano, int anagrupno) const
{
    // Zero in a key stands for "any". Example: with rate rows for (5, 0) and (0, 0), a part of
    // make 5 and group 7 misses (5, 7) and takes (5, 0). With no match at all, every rate is 0.
    for (const auto &key : {std::pair{markano, anagrupno}, std::pair{markano, 0}, std::pair{0, anagrupno}, std::pair{0, 0}}) {
        const auto it = m_rates.find(key);
        if (it != m_rates.end())
            return it->second;
    }
    return {};
}


std::shared_ptr<const TableData> stockRecords(Db &db, const AccountPricing &pricing, const std::vector<qint64> &stoknos)
{
    using namespace StockRecord;
    // The part numbers travel as one bound JSON array.
    std::string idList = "[";
    for (qint64 n : stoknos) {
        char buf[24];
        // Writes the number in decimal without a terminator; 24 bytes hold any 64-bit value with
        // its sign.
        idList.append(buf, size_t(std::to_chars(buf, buf + sizeof buf, n).ptr - buf));
        idList += ',';
    }
    // Replaces the trailing comma, so [1, 2] becomes "[1,2]". With no numbers the lone "[" would
    // become "]", which the next line corrects.
    idList.back() = ']';
    if (stoknos.empty())
        idList = "[]";
    // Only digits, commas, '-' and brackets, so Latin-1 conversion is exact.
    const QString ids = QString::fromLatin1(idList.data(), qsizetype(idList.size()));

    // Names and campaign prices are looked up once per answer, not once per row.
    const auto names = [&db](const char *sql) {
        std::unordered_map<int, QString> out;
        auto q = db.query(sql);
        // Each whole table is read; emplace keeps the first name if a key repeats.
        while (q.next())
            out.emplace(q.toInt(0), q.toString(1));
        return out;
    };
    const auto makes = names("SELECT markano, adi FROM markalar");
    const auto models = names("SELECT modelno, adi FROM modeller");
    const auto groups = names("SELECT grupno, adi FROM anagruplar");
    std::unordered_map<qint64, double> campaignPrices;
    if (pricing.campaignsAllowed()) {
        // The lowest price among the active campaigns whose dates include today, one row per part.
        auto q = db.query("SELECT f.stokno, MIN(f.fiyat) FROM kampanya_fiyatlari f "
                          "JOIN kampanyalar k ON k.kampanyano = f.kampanyano "
                          "WHERE f.stokno IN (SELECT value FROM json_each(?1)) AND k.aktif = 1 "
                          "AND ?2 BETWEEN k.baslangic AND k.bitis GROUP BY f.stokno");
        q.bind(1, ids).bind(2, pricing.today());
        while (q.next())
            campaignPrices.emplace(q.toInt64(0), q.toDouble(1));
    }
    const auto nameOf = [](const std::unordered_map<int, QString> &map, int key) {
        const auto it = map.find(key);
        // A missing key, such as make 0 from the COALESCE below, gives an empty name.
        return it == map.end() ? QString() : it->second;
    };
    // Few accounts have more than a handful of rate sets: each one's text is made once.
    std::map<std::array<double, 4>, QString> discountTexts;

    // Rows are read in the database's order straight into the columns' vectors (no row objects,
    // no call per cell into a column), then put into the asked order if it differs.
    const std::vector<FieldDef> &defs = fields();
    // Indexed by field number; only the vector matching each field's type is filled and used.
    std::vector<int32_t> ints[FieldCount];
    std::vector<double> doubles[FieldCount];
    std::vector<QString> texts[FieldCount];
    for (int f = 0; f < FieldCount; ++f) {
        // Reserved for the count asked; fewer rows are read when parts are unknown or inactive.
        const FieldType type = defs[size_t(f)].type;
        (type == FieldType::String ? void(texts[f].reserve(stoknos.size()))
            : type == FieldType::Double ? void(doubles[f].reserve(stoknos.size())) : void(ints[f].reserve(stoknos.size())));
    }
    std::vector<qint64> readOrder;
    readOrder.reserve(stoknos.size());
    auto q = db.query(
        "SELECT s.stokno, s.barkod, s.uretici_kodu, s.finish_kod, s.adi, s.diger_adi, s.oem1, s.oem2, s.oem3, s.oem4, "
        "       s.oemno, s.barkod_barkodno, s.dpkod, s.pkod, s.birim, COALESCE(s.markano, 0), COALESCE(s.modelno, 0), "
        "       COALESCE(s.anagrupno, 0), s.ozelkod, s.durum, s.depo2, s.resimno IS NOT NULL, s.kalan, s.alinan_siparis, "
        "       s.verilen_siparis, s.kdv, s.liste_fiyati, s.yeni "
        "FROM stoklar s WHERE s.stokno IN (SELECT value FROM json_each(?1)) AND s.aktif = 1");
    q.bind(1, ids);
    while (q.next()) {
        const qint64 stokno = q.toInt64(0);
        readOrder.push_back(stokno);
        ints[STOK_STOKNO].push_back(int32_t(stokno));
        // The same f serves as the field and as the query column, so fields BARKOD to BIRIM must
        // be numbered like select columns 1 to 14.
        for (int f = BARKOD; f <= BIRIM; ++f)
            texts[f].push_back(q.toString(f));
        // COALESCE makes a missing make or group 0, matching the wildcard keys in ratesFor.
        const int markano = q.toInt(15), anagrupno = q.toInt(17), kdv = q.toInt(25);
        texts[MARKA].push_back(nameOf(makes, markano));
        texts[MODEL].push_back(nameOf(models, q.toInt(16)));
        texts[ANAGRUP].push_back(nameOf(groups, anagrupno));
        texts[OZELKOD].push_back(q.toString(18));
        ints[DURUM].push_back(q.toInt(19));
        ints[Depo2].push_back(q.toInt(20));
        ints[RESIM].push_back(q.toInt(21));
        doubles[KALAN].push_back(q.toDouble(22));
        doubles[ALINANSIPARIS].push_back(q.toDouble(23));
        doubles[VERILENSIPARIS].push_back(q.toDouble(24));
        ints[KDV].push_back(kdv);

        PriceInput in;
        in.listPrice = q.toDouble(26);
        in.rates = pricing.ratesFor(markano, anagrupno);
        const auto campaign = campaignPrices.find(stokno);
        // 0 when the part has no current campaign or campaigns are not loaded for the account.
        in.campaignPrice = campaign == campaignPrices.end() ? 0 : campaign->second;
        in.campaignsAllowed = pricing.campaignsAllowed();
        in.vatRate = kdv;
        const Price p = computePrice(in, PriceText::Without);
        doubles[FIYAT].push_back(p.unitPrice);
        doubles[LISTEFIYAT1].push_back(p.listPrice);
        doubles[KAMPFIYAT].push_back(p.campaignPrice);
        for (int i = 0; i < 4; ++i)
            doubles[IND1 + i].push_back(p.rates[size_t(i)]);
        // Each distinct rate set's text is made once and reused for later rows.
        auto text = discountTexts.find(p.rates);
        if (text == discountTexts.end())
            text = discountTexts.emplace(p.rates, discountText(p.rates)).first;
        texts[INDIRIMYAZI].push_back(text->second);
        doubles[NETFIYAT].push_back(p.net);
        doubles[KDVDAHIL].push_back(p.vatInclusive);
        ints[Y].push_back(q.toInt(27));
        ints[K].push_back(p.campaign);
    }

    // The asked order, when it is not the order read (exact code hits come first, for one).
    std::vector<size_t> order; // read row of each answer row
    // Example: asked [30, 10, 20], read [10, 20, 30], giving readRow {10:0, 20:1, 30:2} and order
    // [2, 0, 1]. Asked numbers that were not read are skipped. An empty order means the read order
    // is kept.
    if (readOrder != stoknos) {
        std::unordered_map<qint64, size_t> readRow;
        for (size_t i = 0; i < readOrder.size(); ++i)
            readRow.emplace(readOrder[i], i);
        for (qint64 stokno : stoknos)
            if (const auto found = readRow.find(stokno); found != readRow.end())
                order.push_back(found->second);
    }
    // Generic over the three element types; with no reordering the vector is moved out instead of
    // copied.
    const auto arranged = [&order](auto &values) {
        if (order.empty())
            return std::move(values);
        std::remove_reference_t<decltype(values)> out;
        out.reserve(order.size());
        for (size_t i : order)
            out.push_back(values[i]);
        return out;
    };
    auto table = std::make_shared<TableData>();
    // Parts that were read but repeated in the request appear once per request entry.
    table->rowCount = int(order.empty() ? readOrder.size() : order.size());
    for (int f = 0; f < FieldCount; ++f) {
        const FieldDef &def = defs[size_t(f)];
        if (def.type == FieldType::String)
            table->columns.emplace_back(def, arranged(texts[f]), std::vector<uint8_t>{});
        else if (def.type == FieldType::Double)
            table->columns.emplace_back(def, arranged(doubles[f]), std::vector<uint8_t>{});
        else
            table->columns.emplace_back(def, arranged(ints[f]), std::vector<uint8_t>{});
    }
    return table;
}

} // namespace dovrek::server
