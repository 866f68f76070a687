/*
 * Converts the transfer records to and from WireObject, a class name plus named JSON fields. Each
 * record class has one field list: a generic lambda that calls its visitor with every wire name
 * and the matching member. encode passes it a visitor that appends values and decode one that
 * reads them back, so names and order live in one place. Decoding checks the qualified class name,
 * leaves absent or null fields at their defaults and throws ProtocolError on the first mistyped
 * field; TAcilisEkranlariki nests its screens and is handled by hand.
 */
#include "records.h"

#include "wireerror.h"

#include <QJsonArray>
#include <QJsonObject>

#include <atomic>
#include <cmath>

namespace dovrek {

namespace {

// Number of TSonucBilgisi objects alive; it is atomic so that records made and destroyed on
// several threads keep it exact.
std::atomic<int> g_sonucLive{0};

QJsonValue toJson(const QString &v) { return v; }
QJsonValue toJson(qint32 v) { return v; }
QJsonValue toJson(double v) { return v; }
QJsonValue toJson(bool v) { return v; }

// Throws, for example, "Field FCARINO of TSonucBilgisi is not a 32-bit integer"; [[noreturn]] lets
// callers go on without an else.
[[noreturn]] void badField(const QString &cls, const QString &field, const char *want)
{
    throw ProtocolError(QStringLiteral("Field %1 of %2 is not a %3").arg(field, cls, QLatin1String(want)));
}

void fromJson(const QJsonValue &j, QString &v, const QString &cls, const QString &f)
{
    // Absent and null both leave v untouched, so a missing field keeps the value the record was
    // built with.
    if (j.isUndefined() || j.isNull())
        return;
    if (!j.isString())
        badField(cls, f, "string");
    v = j.toString();
}

void fromJson(const QJsonValue &j, qint32 &v, const QString &cls, const QString &f)
{
    if (j.isUndefined() || j.isNull())
        return;
    // Accepts only whole JSON numbers within qint32: 7 passes, while 7.5, 2147483648 and "7" fail.
    // A non-number also yields NaN here, which the floor test rejects as well.
    const double d = j.toDouble(std::nan(""));
    if (!j.isDouble() || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
        badField(cls, f, "32-bit integer");
    v = qint32(d);
}

void fromJson(const QJsonValue &j, double &v, const QString &cls, const QString &f)
{
    if (j.isUndefined() || j.isNull())
        return;
    if (!j.isDouble())
        badField(cls, f, "number");
    v = j.toDouble();
}

void fromJson(const QJsonValue &j, bool &v, const QString &cls, const QString &f)
{
    if (j.isUndefined() || j.isNull())
        return;
    // Accepts only JSON true and false; 0 and 1 are refused.
    if (!j.isBool())
        badField(cls, f, "Boolean");
    v = j.toBool();
}

// Field lists in declaration order; one list serves both directions.
constexpr auto sonucFields = [](auto &r, auto &&f) {
    // r is const inside encode and writable inside decode. The string is the wire name, the member
    // name with its F prefix, and this order is the order encode writes. A member missing from the
    // list neither travels nor is read back.
    f("FBILGISAYARID", r.FBILGISAYARID);
    f("FSaticiMail", r.FSaticiMail);
    f("FSirano", r.FSirano);
    f("FCariAdi", r.FCariAdi);
    f("FSIFRE", r.FSIFRE);
    f("FSaticiNo", r.FSaticiNo);
    f("FCARINO", r.FCARINO);
    f("FAKTIF", r.FAKTIF);
    f("FKullanicimail", r.FKullanicimail);
    f("FADI", r.FADI);
    f("FSaticiTelefon", r.FSaticiTelefon);
    f("Fcarikod", r.Fcarikod);
    f("FVarmi", r.FVarmi);
    f("FSaticiAdi", r.FSaticiAdi);
    f("FBilgiSayarAdi", r.FBilgiSayarAdi);
    f("FDisip", r.FDisip);
    f("FIcip", r.FIcip);
    f("FBilgisayarKullanici", r.FBilgisayarKullanici);
    f("FMusteriTipi", r.FMusteriTipi);
    f("FVersion", r.FVersion);
};

constexpr auto dipFields = [](auto &r, auto &&f) {
    f("FSizinMesaj", r.FSizinMesaj);
    f("FDurumu", r.FDurumu);
    f("FVeren", r.FVeren);
    f("FKargo", r.FKargo);
    f("FBizimMesaj", r.FBizimMesaj);
    f("FTeslimCinsi", r.FTeslimCinsi);
    f("FKargoCinsi", r.FKargoCinsi);
    f("FSaticiNotu", r.FSaticiNotu);
};

constexpr auto tusFields = [](auto &r, auto &&f) {
    f("FAlindi", r.FAlindi);
    f("FOnaylandi", r.FOnaylandi);
    f("FParcaliHazirlandi", r.FParcaliHazirlandi);
    f("FSevkEdildi", r.FSevkEdildi);
    f("FHazirlandi", r.FHazirlandi);
    f("FGoruldu", r.FGoruldu);
};

constexpr auto mobilFields = [](auto &r, auto &&f) {
    f("FBILGISAYARID", r.FBILGISAYARID);
    f("FSEHIR", r.FSEHIR);
    f("FFAX1", r.FFAX1);
    f("FSATICIMAIL", r.FSATICIMAIL);
    f("FSATICIADI", r.FSATICIADI);
    f("FCARIADI", r.FCARIADI);
    f("FEMAIL", r.FEMAIL);
    f("FVERGIDAIRESI", r.FVERGIDAIRESI);
    f("FYETKILI", r.FYETKILI);
    f("FAltGrup", r.FAltGrup);
    f("FTEL2", r.FTEL2);
    f("FSIFRE", r.FSIFRE);
    f("FGSM", r.FGSM);
    f("FTEL1", r.FTEL1);
    f("FADRES2", r.FADRES2);
    f("FTLBORC", r.FTLBORC);
    f("FTLALACAK", r.FTLALACAK);
    f("FADRES1", r.FADRES1);
    f("FULKE", r.FULKE);
    f("FAnaGrup", r.FAnaGrup);
    f("FCARINO", r.FCARINO);
    f("FTLBAKIYE", r.FTLBAKIYE);
    f("FVERGINO", r.FVERGINO);
    f("FMAIL", r.FMAIL);
    f("FOzelKod", r.FOzelKod);
    f("FKULLANICIADI", r.FKULLANICIADI);
    f("FSATICITELEFON", r.FSATICITELEFON);
    f("FCARIKOD", r.FCARIKOD);
    f("FFAX2", r.FFAX2);
    f("FILCE", r.FILCE);
};

constexpr auto ekranFields = [](auto &r, auto &&f) {
    f("FSiraNo", r.FSiraNo);
    f("FResim", r.FResim);
    f("FBaslik", r.FBaslik);
    f("FArama", r.FArama);
};

// Writes the qualified class name, then one field per list entry in list order, and hands the
// result out as a pointer to const.
template<class R, class Fields>
std::shared_ptr<const WireObject> encode(const R &r, Fields fields)
{
    auto o = std::make_shared<WireObject>();
    o->className = qualifiedRecordName(R::kClass);
    fields(r, [&](const char *name, const auto &v) { o->fields.append({QString::fromLatin1(name), toJson(v)}); });
    return o;
}

// Compares the full qualified name, so an object named "TSonucBilgisi" without its prefix, or of
// another record class, is rejected with both names in the message.
void checkClass(const WireObject &o, const QString &cls)
{
    if (o.className != qualifiedRecordName(cls))
        throw ProtocolError(QStringLiteral("Expected an object of class %1, got %2").arg(qualifiedRecordName(cls), o.className));
}

// Starts from a default-constructed record, so absent fields keep their defaults. Each field is
// looked up by name, so names outside the list are ignored; a throw from fromJson drops the
// half-filled record.
template<class R, class Fields>
std::unique_ptr<R> decode(const WireObject &o, Fields fields)
{
    checkClass(o, R::kClass);
    auto r = std::make_unique<R>();
    fields(*r, [&](const char *name, auto &v) {
        const QString n = QString::fromLatin1(name);
        fromJson(o.field(n), v, R::kClass, n);
    });
    return r;
}

} // namespace

// Three classes belong to the mobilstokunit family and every other name to baglantiu: TAcilisEkran
// gives "mobilstokunit.TAcilisEkran" and TTusSonuclari gives "baglantiu.TTusSonuclari". The prefix
// is added to whatever is passed, so the argument must be the bare name.
QString qualifiedRecordName(const QString &className)
{
    static const QStringList mobil{QStringLiteral("TMobilCariBilgisi"), QStringLiteral("TAcilisEkran"),
                                   QStringLiteral("TAcilisEkranlariki")};
    return (mobil.contains(className) ? QStringLiteral("mobilstokunit.") : QStringLiteral("baglantiu.")) + className;
}

TSonucBilgisi::TSonucBilgisi() { ++g_sonucLive; }
TSonucBilgisi::~TSonucBilgisi() { --g_sonucLive; }
// Delegating to the default constructor counts the copy as a live instance before Kopyala fills
// it.
TSonucBilgisi::TSonucBilgisi(const TSonucBilgisi &o) : TSonucBilgisi() { Kopyala(o); }
TSonucBilgisi &TSonucBilgisi::operator=(const TSonucBilgisi &o)
{
    Kopyala(o);
    return *this;
}

int TSonucBilgisi::liveCount() { return g_sonucLive.load(); }

// Copies each of the twenty fields by name. The copy constructor and assignment rely on it, so a
// field added to the class but not here would be lost on every copy.
void TSonucBilgisi::Kopyala(const TSonucBilgisi &source)
{
    FBILGISAYARID = source.FBILGISAYARID;
    FSaticiMail = source.FSaticiMail;
    FSirano = source.FSirano;
    FCariAdi = source.FCariAdi;
    FSIFRE = source.FSIFRE;
    FSaticiNo = source.FSaticiNo;
    FCARINO = source.FCARINO;
    FAKTIF = source.FAKTIF;
    FKullanicimail = source.FKullanicimail;
    FADI = source.FADI;
    FSaticiTelefon = source.FSaticiTelefon;
    Fcarikod = source.Fcarikod;
    FVarmi = source.FVarmi;
    FSaticiAdi = source.FSaticiAdi;
    FBilgiSayarAdi = source.FBilgiSayarAdi;
    FDisip = source.FDisip;
    FIcip = source.FIcip;
    FBilgisayarKullanici = source.FBilgisayarKullanici;
    FMusteriTipi = source.FMusteriTipi;
    FVersion = source.FVersion;
}

std::unique_ptr<TSonucBilgisi> TSonucBilgisi::copy() const
{
    auto c = std::make_unique<TSonucBilgisi>();
    c->Kopyala(*this);
    return c;
}

std::shared_ptr<const WireObject> TSonucBilgisi::toWire() const { return encode(*this, sonucFields); }
std::unique_ptr<TSonucBilgisi> TSonucBilgisi::fromWire(const WireObject &o) { return decode<TSonucBilgisi>(o, sonucFields); }

std::shared_ptr<const WireObject> TSiparisDipAyrinti::toWire() const { return encode(*this, dipFields); }
std::unique_ptr<TSiparisDipAyrinti> TSiparisDipAyrinti::fromWire(const WireObject &o) { return decode<TSiparisDipAyrinti>(o, dipFields); }

std::shared_ptr<const WireObject> TTusSonuclari::toWire() const { return encode(*this, tusFields); }
std::unique_ptr<TTusSonuclari> TTusSonuclari::fromWire(const WireObject &o) { return decode<TTusSonuclari>(o, tusFields); }

std::shared_ptr<const WireObject> TMobilCariBilgisi::toWire() const { return encode(*this, mobilFields); }
std::unique_ptr<TMobilCariBilgisi> TMobilCariBilgisi::fromWire(const WireObject &o) { return decode<TMobilCariBilgisi>(o, mobilFields); }

std::shared_ptr<const WireObject> TAcilisEkran::toWire() const { return encode(*this, ekranFields); }
std::unique_ptr<TAcilisEkran> TAcilisEkran::fromWire(const WireObject &o) { return decode<TAcilisEkran>(o, ekranFields); }

// Each screen is encoded with its own list and then flattened into {"type": qualified class, "id":
// 1, "fields": {...}}. Every item gets id 1, and the list order is not kept inside fields, since
// QJsonObject uses its own order. An empty list gives an empty array.
std::shared_ptr<const WireObject> TAcilisEkranlariki::toWire() const
{
    auto o = std::make_shared<WireObject>();
    o->className = qualifiedRecordName(kClass);
    QJsonArray items;
    for (const auto &e : FEkranlar) {
        const auto w = e.toWire();
        QJsonObject fields;
        for (const auto &[n, v] : w->fields)
            fields.insert(n, v);
        items.append(QJsonObject{{QStringLiteral("type"), w->className}, {QStringLiteral("id"), 1}, {QStringLiteral("fields"), fields}});
    }
    o->fields.append({QStringLiteral("FEkranlar"), items});
    return o;
}

std::unique_ptr<TAcilisEkranlariki> TAcilisEkranlariki::fromWire(const WireObject &o)
{
    checkClass(o, kClass);
    auto r = std::make_unique<TAcilisEkranlariki>();
    // Absent or null gives an empty list; anything other than an array throws.
    const QJsonValue list = o.field(QStringLiteral("FEkranlar"));
    if (list.isUndefined() || list.isNull())
        return r;
    if (!list.isArray())
        throw ProtocolError(QStringLiteral("Field FEkranlar of TAcilisEkranlariki is not an array"));
    for (const QJsonValue &item : list.toArray()) {
        // A non-object item becomes an empty object, so its type is empty and
        // TAcilisEkran::fromWire rejects it; the id is never read.
        const QJsonObject obj = item.toObject();
        WireObject w;
        w.className = obj.value(QStringLiteral("type")).toString();
        const QJsonObject fields = obj.value(QStringLiteral("fields")).toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            w.fields.append({it.key(), it.value()});
        r->FEkranlar.append(*TAcilisEkran::fromWire(w));
    }
    return r;
}

} // namespace dovrek
