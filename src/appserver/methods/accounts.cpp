#include "methods.h"

#include "appserver/service.h"
#include "appserver/storage/ledger.h"
#include "appserver/tablebuilder.h"
#include <string>

namespace dovrek::server {

namespace {

// CariAra(bil, aranan): the customer accounts a salesperson may act for whose code, name, town,
// district or contact contains the text (folded like the parts search; empty text: all of them).
// Customers get nothing: they have no one to choose.
std::vector<WireValue> cariAra(MethodCall &call)
{
    const Caller &caller = call.caller();
    const QString text = call.string(1);
    if (text.size() > 200)
        throw MethodError(QStringLiteral("Arama metni çok uzun."));
    using T = FieldType;
    std::vector<FieldDef> fields;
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
        fields.push_back({QString::fromLatin1(name), type});

    static const std::string sql = std::string("WITH b AS (") + kBalancesSql + ") " + std::string(
        "SELECT c.carino, c.carikod, c.adi, s.adi, COALESCE(b.kurus, 0) / 100.0, "
        "       CASE WHEN COALESCE(b.kurus, 0) > 0 THEN 'BORÇLU' WHEN COALESCE(b.kurus, 0) < 0 THEN 'ALACAKLI' ELSE '' END, "
        "       c.ozelkod, c.kod1, c.kod2, c.kod3, c.kod4, c.kod5, c.tel1, c.tel2, c.ilce, c.il, c.gsm, "
        "       (SELECT COUNT(*) FROM sepet x WHERE x.carino = c.carino), c.yetkili, "
        "       COALESCE((SELECT ind1 FROM cari_iskontolari i WHERE i.carino = c.carino AND i.markano = 0 AND i.anagrupno = 0), 0), "
        "       c.vade, c.vadekontrolgun, c.vadekontrolay, c.vergidairesi, c.vergino, c.adres1, c.adres2, c.anagrup, "
        "       c.altgrup, c.fax1, c.fax2, c.email, "
        "       (SELECT COUNT(*) FROM siparisler o WHERE o.carino = c.carino AND o.durum = 1), "
        "       (SELECT COUNT(*) FROM siparisler o WHERE o.carino = c.carino AND o.durum = 3), "
        "       (SELECT COUNT(*) FROM siparisler o WHERE o.carino = c.carino AND o.durum = 2), "
        "       (SELECT COUNT(*) FROM siparisler o WHERE o.carino = c.carino AND o.durum = 5), "
        "       (SELECT COUNT(*) FROM siparisler o WHERE o.carino = c.carino AND o.durum = 4) "
        "FROM cariler c "
        "LEFT JOIN saticilar s ON s.saticino = c.saticino "
        "LEFT JOIN b ON b.carino = c.carino "
        "WHERE ?1 AND ") + kAccountInScope + " "
        "  AND (?4 = '' OR instr(dovrek_arama(c.carikod, c.adi, c.il, c.ilce, c.yetkili), dovrek_arama(?4)) > 0) "
        "ORDER BY c.adi";
    auto q = call.db.query(sql);
    q.bind(1, caller.isSalesperson()).bind(2, scopeAccount(caller)).bind(3, scopeRepresentative(caller)).bind(4, text.trimmed());
    TableBuilder table(fields);
    table.fromQuery(q);
    return {table.wire()};
}

} // namespace

void addAccountMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("CariAra"), Access::signedIn(), cariAra);
}

} // namespace dovrek::server
