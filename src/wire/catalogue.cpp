/*
 * Turns the two fixed signature tables into MethodSpec lists on first use, and finds methods by
 * name. parseSignature cuts each text at its parentheses, commas and colons. parseType maps each
 * type name to a WireType and takes any name that starts with T as an object record. The lists sit
 * in function-local statics, so the pointers findMethod returns stay valid for the rest of the
 * run. A type name that cannot be mapped ends the program through qFatal when its list is first
 * built.
 */
#include "catalogue.h"

#include "records.h"

#include <QStringList>

namespace dovrek {

namespace {

// Signatures in one readable table; "out" marks an out-parameter, T... names a transfer record.
constexpr const char *kSignatures[] = {
    "BuyukGetir(idsi:string):TSonucBilgisi",
    "StokAraGetirDovrek(kod:string, bilgi:TSonucBilgisi):packet",
    "DepartmanlariVer():string",
    "SepetEkle2(bilgim:TSonucBilgisi, carino:int32, stokno:int32, barkod:string, stokadi:string, miktar:double, "
    "kdv:double, fiyat:double, ind1:double, verenid:int32, k:int32, ind2:double, ind3:double, ind4:double):int32",
    "YenilerVer2(carino:int32):packet",
    "KampanyaliVer2(cario:int32, satici:int32):packet",
    "ResimVer5(stokno:int32, out boy:int64):stream",
    "SepetVer2(carino:int32):packet",
    "SepetGuncelle2(bilgim:TSonucBilgisi, carino:int32, stokno:int32, barkod:string, stokadi:string, miktar:double, "
    "kdv:double, fiyat:double, ind1:double, verenid:int32, _sepetsirano:int32, ind2:double, ind3:double, ind4:double):int32",
    "SepetSatirSil(bilgi:TSonucBilgisi, satirno:int32, aciklamam:string):int32",
    "SepetHepsiniSil(bilgi:TSonucBilgisi):int32",
    "SepetSecimGuncelle(sirano:int32, secim:int32):none",
    "TeslimVer():table",
    "KargoVer():table",
    "KargolarVer(gn:int32):table",
    "SiparisKaydet(BB:TSonucBilgisi, _carino:int32, _teslim:int32, _kargo:int32, _aciklama:string, _verenid:int32, "
    "_kargoyeni:int32):boolean",
    "OncekiSiparisler(carino:int32):table",
    "SiparisAyrintisi2(carino:int32, idnosu:int32):table",
    "SiparisAytintisiDip(carino:int32, siranosu:int32):TSiparisDipAyrinti",
    "TumSiparislerVer(carino:int32, stokno:int32):table",
    "BakiyelerVer2(carino:int32):table",
    "BakiyeDuzenle(k:TSonucBilgisi, stokno:int32, sepetsirano:int32, siparissirano:int32, Adet:double, Bakiye:double, "
    "barkod:string):int32",
    "BakiyeDegistir(k:TSonucBilgisi, stokno:int32, sepetsirano:int32, siparissirano:int32, Adet:double, Bakiye:double, "
    "barkod:string):int32",
    "BakiyeFiyatDegistir(k:TSonucBilgisi, stokno:int32, sepetsirano:int32, siparissirano:int32, Adet:double, "
    "Bakiye:double, barkod:string, fiyat:double, ind:double):int32",
    "CariEkstreVer(carino:int32):table",
    "FaturaGetir(carino:int32, idnosu:int32):table",
    "FaturaAltGetir(idnosu:int32):table",
    "Tahsilat(idnosu:int32):table",
    "SanalposSiranoVer(idnosu:int32):int32",
    "SAnalPosPdfVer(sirano:int32, out boy:int64):stream",
    "CariDurumVer(carino:int32):string",
    "CariVadeGunGecmismiBul(carino:int32):string",
    "CariAra(bil:TSonucBilgisi, aranan:string):table",
    "SepetSayisi(bil:TSonucBilgisi):int32",
    "TusSonuclariVer(bil:TSonucBilgisi):TTusSonuclari",
    "CariSepetVer(bil:TSonucBilgisi, n:int32):table",
    "RaporGetir(raporno:int32, bolum:int32, idno:int32, carino:int32, saticiadi:string, tarih1:double, tarih2:double, "
    "out size:int64):stream",
    "RaporAlinanSiparisler(bilgi:TSonucBilgisi, tarih1:double, tarih2:double):table",
    "RaporEnCokSatilanStoklar(bilgi:TSonucBilgisi, tarih1:double, tarih2:double):table",
    "KayanYaziGetir():string",
    "BalonGetir(bil:TSonucBilgisi):table",
    "AcilisEkranlarVer2():TAcilisEkranlariki",
    "BannerResimVer(out size:int64):stream",
    "BannerResimVer2(out size:int64):stream",
    "BannerResimVer3(out size:int64):stream",
    "AcilisReklamAdet():int32",
    "AcilisREklamVer(sira:int32):TAcilisEkran",
    "DosyaListesi2():table",
    "BelgeIndir(sirano:int32, out size:int64, out adi:string):stream",
    "MobilCariBilgisiGetir(sirano:int32, _idsi:string):TMobilCariBilgisi",
    "MailGonserCari(idsi:string, baslik:string, firmaadi:string, adres1:string, adres2:string, ilce:string, "
    "sehir:string, telefon:string, fax:string, vd:string, vn:string, yetkili:string, kullaniciadi:string, sifre:string, "
    "mail:string, kargoambar:string):int32",
    "MailGonserCariNormal(idsi:string, baslik:string, firmaadi:string, adres1:string, adres2:string, ilce:string, "
    "sehir:string, telefon:string, fax:string, vd:string, vn:string, yetkili:string, kullaniciadi:string, sifre:string, "
    "mail:string, kargoambar:string, konu:string):int32",
};

// Methods beyond the contract above, which the client of this project adds: the quick order.
constexpr const char *kExtensionSignatures[] = {
    "QuickOrderMatch(carino:int32, codes:table):packet",
    "QuickOrderAdd(carino:int32, lines:table):int32",
};

void parseType(const QString &text, WireType *type, QString *className)
{
    // Any name starting with T is an object, whatever follows, and its class name is passed
    // through qualifiedRecordName.
    if (text.startsWith(QLatin1Char('T'))) {
        *type = WireType::Object;
        *className = qualifiedRecordName(text);
        return;
    }
    // The tables are fixed text, so an unmapped name stops the program through qFatal the first
    // time its list is built, rather than returning an error.
    if (!wireTypeFromName(text, type))
        qFatal("unknown wire type in the method catalogue: %s", qPrintable(text));
}

// Example: "ResimVer5(stokno:int32, out boy:int64):stream" gives the name ResimVer5, the input
// stokno of type int32, the output boy of type int64 and the result stream. The first '(' ends the
// name and the last ')' ends the parameters.
MethodSpec parseSignature(const QString &sig)
{
    MethodSpec m;
    const int open = int(sig.indexOf(QLatin1Char('(')));
    const int close = int(sig.lastIndexOf(QLatin1Char(')')));
    m.name = sig.left(open);
    const QString params = sig.mid(open + 1, close - open - 1);
    // SkipEmptyParts makes an empty list, as in "DepartmanlariVer():string", give no parameters.
    for (QString p : params.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        MethodParam mp;
        if (p.startsWith(QLatin1String("out "))) {
            mp.out = true;
            // 4 is the length of "out ".
            p = p.mid(4);
        }
        const int colon = int(p.indexOf(QLatin1Char(':')));
        mp.name = p.left(colon);
        parseType(p.mid(colon + 1), &mp.type, &mp.className);
        m.params.push_back(mp);
    }
    // close + 2 skips the ')' and the ':' that must follow it directly.
    parseType(sig.mid(close + 2), &m.result, &m.resultClass);
    return m;
}

} // namespace

// Counts the parameters a caller sends; for ResimVer5 that is 1 of its 2.
int MethodSpec::inputCount() const
{
    int n = 0;
    for (const auto &p : params)
        n += p.out ? 0 : 1;
    return n;
}

// Returns pointers into this spec's own params, in signature order; they last as long as the spec
// and its params vector.
std::vector<const MethodParam *> MethodSpec::outputs() const
{
    std::vector<const MethodParam *> out;
    for (const auto &p : params)
        if (p.out)
            out.push_back(&p);
    return out;
}

// Taking the array by reference lets N come from the table itself, so adding a signature needs no
// count to be kept.
template<size_t N>
std::vector<MethodSpec> parseSignatures(const char *const (&signatures)[N])
{
    std::vector<MethodSpec> v;
    for (const char *s : signatures)
        v.push_back(parseSignature(QString::fromLatin1(s)));
    return v;
}

const std::vector<MethodSpec> &methodCatalogue()
{
    // Built once, on the first call; C++ runs the initialisation of a function-local static only
    // once, even with concurrent callers.
    static const std::vector<MethodSpec> catalogue = parseSignatures(kSignatures);
    return catalogue;
}

const std::vector<MethodSpec> &extensionMethods()
{
    static const std::vector<MethodSpec> extensions = parseSignatures(kExtensionSignatures);
    return extensions;
}

const MethodSpec *findMethod(const QString &name)
{
    QString bare = name;
    // Example: "TServerMethods1.SepetVer2" and "SepetVer2" both find SepetVer2.
    const QString prefix = kServerClass + QLatin1Char('.');
    if (bare.startsWith(prefix))
        bare = bare.mid(prefix.size());
    // A linear search of the contract first and then the extensions; the first entry with the name
    // wins, and an unknown name gives nullptr.
    for (const auto *list : {&methodCatalogue(), &extensionMethods()})
        for (const auto &m : *list)
            if (m.name == bare)
                return &m;
    return nullptr;
}

} // namespace dovrek
