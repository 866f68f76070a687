#include "methods.h"

#include "appserver/service.h"
#include "appserver/storage/ledger.h"
#include "appserver/tablebuilder.h"
#include "wire/records.h"

#include <array>
#include <string>

namespace dovrek::server {

namespace {

// Order states (siparisler.durum) by the status code of the salesperson's buttons, 2 to 7; code 1
// is the basket.
constexpr std::array<int, 6> kStateOfList{1, 3, 2, 4, 5, 6};

const std::vector<FieldDef> &customerFields()
{
    using T = FieldType;
    static const std::vector<FieldDef> fields = [] {
        std::vector<FieldDef> out;
        for (const auto &[name, type] : std::initializer_list<std::pair<const char *, T>>{{"CARINO", T::Int32},
                 {"CARIKOD", T::String}, {"CARIADI", T::String}, {"SATICISI", T::String}, {"TLBAKIYE", T::Double},
                 {"DURUM", T::String}, {"OZELKOD", T::String}, {"KOD1", T::String}, {"KOD2", T::String},
                 {"KOD3", T::String}, {"KOD4", T::String}, {"KOD5", T::String}, {"TEL1", T::String}, {"TEL2", T::String},
                 {"ILCE", T::String}, {"IL", T::String}, {"GSM", T::String}, {"SEPET", T::Int32}, {"YETKILI", T::String},
                 {"INDIRIM", T::Double}, {"VADE", T::Int32}, {"VADEKONTROLGUN", T::Int32}, {"VADEKONTROLAY", T::Int32},
                 {"VERGIDAIRESI", T::String}, {"VERGINO", T::String}, {"ADRES1", T::String}, {"ADRES2", T::String},
                 {"ANAGRUP", T::String}, {"ALTGRUP", T::String}, {"FAX1", T::String}, {"FAX2", T::String},
                 {"EMAIL", T::String}, {"ALINDI", T::Int32}, {"ONAYLANDI", T::Int32}, {"GORULDU", T::Int32},
                 {"HAZIRLANDI", T::Int32}, {"PARCALIHAZIRLANDI", T::Int32}})
            out.push_back({QString::fromLatin1(name), type});
        return out;
    }();
    return fields;
}

// The one customer list of a salesperson: the accounts of the caller's scope that meet `condition`
// (SQL over the account "c"; its parameter, if it has one, is ?3), with their balance, basket and
// order counts.
std::string customerListSql(const char *condition)
{
    const auto orders = [](int state) {
        return "(SELECT COUNT(*) FROM siparisler o WHERE o.carino = c.carino AND o.durum = " + std::to_string(state) + ")";
    };
    return std::string("WITH b AS (") + kBalancesSql + ") "
        "SELECT c.carino, c.carikod, c.adi, s.adi, COALESCE(b.kurus, 0) / 100.0, "
        "       CASE WHEN COALESCE(b.kurus, 0) > 0 THEN 'BORÇLU' WHEN COALESCE(b.kurus, 0) < 0 THEN 'ALACAKLI' ELSE '' END, "
        "       c.ozelkod, c.kod1, c.kod2, c.kod3, c.kod4, c.kod5, c.tel1, c.tel2, c.ilce, c.il, c.gsm, "
        "       (SELECT COUNT(*) FROM sepet x WHERE x.carino = c.carino), c.yetkili, "
        "       COALESCE((SELECT ind1 FROM cari_iskontolari i WHERE i.carino = c.carino AND i.markano = 0 AND i.anagrupno = 0), 0), "
        "       c.vade, c.vadekontrolgun, c.vadekontrolay, c.vergidairesi, c.vergino, c.adres1, c.adres2, c.anagrup, "
        "       c.altgrup, c.fax1, c.fax2, c.email, "
        + orders(1) + ", " + orders(3) + ", " + orders(2) + ", " + orders(5) + ", " + orders(4) + " "
        "FROM cariler c "
        "LEFT JOIN saticilar s ON s.saticino = c.saticino "
        "LEFT JOIN b ON b.carino = c.carino "
        "WHERE " + kAccountInScope + " AND " + condition + " "
        "ORDER BY c.adi";
}

template <typename... Extra>
TableBuilder customerList(MethodCall &call, const std::string &sql, const Extra &...extra)
{
    const Caller &caller = call.caller();
    auto q = call.db.query(sql);
    q.args(scopeAccount(caller), scopeRepresentative(caller), extra...);
    TableBuilder table(customerFields());
    table.fromQuery(q);
    return table;
}

// CariAra(bil, aranan): the customer accounts a salesperson may act for whose code, name, town,
// district or contact contains the text (folded like the parts search; empty text: all of them).
std::vector<WireValue> cariAra(MethodCall &call)
{
    const QString text = call.string(1).trimmed();
    if (text.size() > 200)
        throw MethodError(QStringLiteral("Arama metni çok uzun."));
    static const std::string sql = customerListSql(
        "(?3 = '' OR instr(dovrek_arama(c.carikod, c.adi, c.il, c.ilce, c.yetkili), dovrek_arama(?3)) > 0)");
    return {customerList(call, sql, text).wire()};
}

// CariSepetVer(bil, n): the salesperson's accounts with something in the basket (n = 1) or with an
// order in the state of list n (2 received, 3 approved, 4 seen, 5 partly prepared, 6 prepared,
// 7 shipped).
std::vector<WireValue> cariSepetVer(MethodCall &call)
{
    const int n = call.int32(1);
    if (n < 1 || n > 7)
        throw MethodError(QStringLiteral("Bilinmeyen cari listesi: %1").arg(n));
    if (n == 1) {
        static const std::string sql = customerListSql("EXISTS (SELECT 1 FROM sepet x WHERE x.carino = c.carino)");
        return {customerList(call, sql).wire()};
    }
    static const std::string sql =
        customerListSql("EXISTS (SELECT 1 FROM siparisler o WHERE o.carino = c.carino AND o.durum = ?3)");
    return {customerList(call, sql, kStateOfList[size_t(n - 2)]).wire()};
}

// SepetSayisi(bil): how many of the salesperson's accounts have something in the basket.
std::vector<WireValue> sepetSayisi(MethodCall &call)
{
    static const std::string sql = std::string("SELECT COUNT(*) FROM cariler c WHERE ") + kAccountInScope
        + " AND EXISTS (SELECT 1 FROM sepet x WHERE x.carino = c.carino)";
    auto q = call.db.query(sql);
    q.args(scopeAccount(call.caller()), scopeRepresentative(call.caller()));
    return {WireValue::int32(q.next() ? q.toInt(0) : 0)};
}

// TusSonuclariVer(bil): the orders of the salesperson's accounts in each state.
std::vector<WireValue> tusSonuclariVer(MethodCall &call)
{
    static const std::string sql = std::string("SELECT o.durum, COUNT(*) FROM siparisler o JOIN cariler c ON c.carino = o.carino WHERE ")
        + kAccountInScope + " GROUP BY o.durum";
    auto q = call.db.query(sql);
    q.args(scopeAccount(call.caller()), scopeRepresentative(call.caller()));
    TTusSonuclari counts;
    while (q.next()) {
        const qint32 count = q.toInt(1);
        switch (q.toInt(0)) {
        case 1: counts.setAlindi(count); break;
        case 2: counts.setGoruldu(count); break;
        case 3: counts.setOnaylandi(count); break;
        case 4: counts.setParcaliHazirlandi(count); break;
        case 5: counts.setHazirlandi(count); break;
        case 6: counts.setSevkEdildi(count); break;
        default: break;
        }
    }
    return {WireValue::object(counts.toWire())};
}

} // namespace

void addAccountMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("CariAra"), Access::salespeople(), cariAra);
    registry.add(QStringLiteral("CariSepetVer"), Access::salespeople(), cariSepetVer);
    registry.add(QStringLiteral("SepetSayisi"), Access::salespeople(), sepetSayisi);
    registry.add(QStringLiteral("TusSonuclariVer"), Access::salespeople(), tusSonuclariVer);
}

} // namespace dovrek::server
