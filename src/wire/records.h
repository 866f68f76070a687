/*
 * Declares the transfer records. Each class keeps its values in public F-prefixed members with a
 * getter and setter per field, names itself by an unqualified kClass, and converts through toWire
 * and fromWire using the field lists in records.cpp. Kopyala copies one record into another, and
 * TAcilisEkranlariki carries a list of TAcilisEkran. UserType gives the meaning of the MusteriTipi
 * values in TSonucBilgisi.
 */
#pragma once

#include "wirevalue.h"

#include <QList>
#include <QString>

#include <memory>

namespace dovrek {

// A field F<Name> with the property <Name>() / set<Name>() whose setter only stores the value.
#define DOVREK_FIELD(Type, Name)                                                                                      \
    Type F##Name{};                                                                                                   \
    const Type &Name() const { return F##Name; }                                                                      \
    void set##Name(const Type &v) { F##Name = v; }

// The user types a sign-in record carries (MusteriTipi); any other value is no type at all.
enum class UserType : qint32 {
    Salesperson = 1,              // works for a customer chosen at sign-in
    SalespersonWithPrices = 2,    // a salesperson who may also reprice order balances
    Customer = 3,                 // a dealer signed in as its own account
    CustomerWithoutCampaigns = 4, // a dealer without campaign prices
};
// True only for 1 and 2; the dealer types, 0 and any unknown number give false.
inline bool isSalesperson(qint32 musteriTipi)
{
    return musteriTipi == qint32(UserType::Salesperson) || musteriTipi == qint32(UserType::SalespersonWithPrices);
}

// Qualified wire name of a transfer record class ("baglantiu.TSonucBilgisi").
QString qualifiedRecordName(const QString &className);

// The sign-in record.
class TSonucBilgisi {
public:
    // Members are value-initialised: strings empty, numbers 0 and Varmi false. Their order matches
    // the wire list in records.cpp.
    DOVREK_FIELD(QString, BILGISAYARID)
    DOVREK_FIELD(QString, SaticiMail)
    DOVREK_FIELD(qint32, Sirano)
    DOVREK_FIELD(QString, CariAdi)
    DOVREK_FIELD(QString, SIFRE)
    DOVREK_FIELD(qint32, SaticiNo)
    DOVREK_FIELD(qint32, CARINO)
    DOVREK_FIELD(qint32, AKTIF)
    DOVREK_FIELD(QString, Kullanicimail)
    DOVREK_FIELD(QString, ADI)
    DOVREK_FIELD(QString, SaticiTelefon)
    DOVREK_FIELD(QString, carikod)
    DOVREK_FIELD(bool, Varmi)
    DOVREK_FIELD(QString, SaticiAdi)
    DOVREK_FIELD(QString, BilgiSayarAdi)
    DOVREK_FIELD(QString, Disip)
    DOVREK_FIELD(QString, Icip)
    DOVREK_FIELD(QString, BilgisayarKullanici)
    qint32 FMusteriTipi = qint32(UserType::Salesperson);
    // Written out instead of using DOVREK_FIELD so that it has a default: a record built or
    // decoded without MusteriTipi counts as a Salesperson.
    qint32 MusteriTipi() const { return FMusteriTipi; }
    void setMusteriTipi(qint32 v) { FMusteriTipi = v; }
    // Version defaults to 1 in the same way when the wire leaves it out.
    qint32 FVersion = 1;
    qint32 Version() const { return FVersion; }
    void setVersion(qint32 v) { FVersion = v; }

    // Written by hand so that every instance, copies included, moves liveCount; with no move
    // constructor declared, moves copy.
    TSonucBilgisi();
    ~TSonucBilgisi();
    TSonucBilgisi(const TSonucBilgisi &);
    TSonucBilgisi &operator=(const TSonucBilgisi &);

    // Copies every field from source and leaves the live count alone.
    void Kopyala(const TSonucBilgisi &source);
    std::unique_ptr<TSonucBilgisi> copy() const; // a fresh record filled with Kopyala

    // Bare class name; qualifiedRecordName adds the "baglantiu." prefix for the wire.
    static inline const QString kClass = QStringLiteral("TSonucBilgisi");
    std::shared_ptr<const WireObject> toWire() const;
    static std::unique_ptr<TSonucBilgisi> fromWire(const WireObject &o); // throws ProtocolError

    static int liveCount(); // instances alive; lets tests prove ownership rules
};

// The footer data of one order.
class TSiparisDipAyrinti {
public:
    // Eight text fields; a footer whose fields are absent on the wire decodes to empty strings.
    DOVREK_FIELD(QString, SizinMesaj)
    DOVREK_FIELD(QString, Durumu)
    DOVREK_FIELD(QString, Veren)
    DOVREK_FIELD(QString, Kargo)
    DOVREK_FIELD(QString, BizimMesaj)
    DOVREK_FIELD(QString, TeslimCinsi)
    DOVREK_FIELD(QString, KargoCinsi)
    DOVREK_FIELD(QString, SaticiNotu)

    void Kopyala(const TSiparisDipAyrinti &source) { *this = source; }
    static inline const QString kClass = QStringLiteral("TSiparisDipAyrinti");
    std::shared_ptr<const WireObject> toWire() const;
    static std::unique_ptr<TSiparisDipAyrinti> fromWire(const WireObject &o);
};

// Order counts per state for the salesperson's status buttons.
class TTusSonuclari {
public:
    // Counts default to 0 when the server leaves a state out.
    DOVREK_FIELD(qint32, Alindi)
    DOVREK_FIELD(qint32, Onaylandi)
    DOVREK_FIELD(qint32, ParcaliHazirlandi)
    DOVREK_FIELD(qint32, SevkEdildi)
    DOVREK_FIELD(qint32, Hazirlandi)
    DOVREK_FIELD(qint32, Goruldu)

    void Kopyala(const TTusSonuclari &source) { *this = source; }
    static inline const QString kClass = QStringLiteral("TTusSonuclari");
    std::shared_ptr<const WireObject> toWire() const;
    static std::unique_ptr<TTusSonuclari> fromWire(const WireObject &o);
};

// A customer card.
class TMobilCariBilgisi {
public:
    // The balances TLBORC, TLALACAK and TLBAKIYE are doubles and CARINO is a 32-bit number; every
    // other field is text. Its wire name carries the mobilstokunit prefix.
    DOVREK_FIELD(QString, BILGISAYARID)
    DOVREK_FIELD(QString, SEHIR)
    DOVREK_FIELD(QString, FAX1)
    DOVREK_FIELD(QString, SATICIMAIL)
    DOVREK_FIELD(QString, SATICIADI)
    DOVREK_FIELD(QString, CARIADI)
    DOVREK_FIELD(QString, EMAIL)
    DOVREK_FIELD(QString, VERGIDAIRESI)
    DOVREK_FIELD(QString, YETKILI)
    DOVREK_FIELD(QString, AltGrup)
    DOVREK_FIELD(QString, TEL2)
    DOVREK_FIELD(QString, SIFRE)
    DOVREK_FIELD(QString, GSM)
    DOVREK_FIELD(QString, TEL1)
    DOVREK_FIELD(QString, ADRES2)
    DOVREK_FIELD(double, TLBORC)
    DOVREK_FIELD(double, TLALACAK)
    DOVREK_FIELD(QString, ADRES1)
    DOVREK_FIELD(QString, ULKE)
    DOVREK_FIELD(QString, AnaGrup)
    DOVREK_FIELD(qint32, CARINO)
    DOVREK_FIELD(double, TLBAKIYE)
    DOVREK_FIELD(QString, VERGINO)
    DOVREK_FIELD(QString, MAIL)
    DOVREK_FIELD(QString, OzelKod)
    DOVREK_FIELD(QString, KULLANICIADI)
    DOVREK_FIELD(QString, SATICITELEFON)
    DOVREK_FIELD(QString, CARIKOD)
    DOVREK_FIELD(QString, FAX2)
    DOVREK_FIELD(QString, ILCE)

    void Kopyala(const TMobilCariBilgisi &source) { *this = source; }
    static inline const QString kClass = QStringLiteral("TMobilCariBilgisi");
    std::shared_ptr<const WireObject> toWire() const;
    static std::unique_ptr<TMobilCariBilgisi> fromWire(const WireObject &o);
};

// One opening advertisement.
class TAcilisEkran {
public:
    // SiraNo is the only number; decoding refuses a fractional or out-of-range value.
    DOVREK_FIELD(qint32, SiraNo)
    DOVREK_FIELD(QString, Resim)
    DOVREK_FIELD(QString, Baslik)
    DOVREK_FIELD(QString, Arama)

    void Kopyala(const TAcilisEkran &source) { *this = source; }
    // Qualified as mobilstokunit.TAcilisEkran, the type each FEkranlar item names.
    static inline const QString kClass = QStringLiteral("TAcilisEkran");
    std::shared_ptr<const WireObject> toWire() const;
    static std::unique_ptr<TAcilisEkran> fromWire(const WireObject &o);
};

// A list of opening screens; on the wire FEkranlar is an array of nested objects, not a field
// list.
class TAcilisEkranlariki {
public:
    QList<TAcilisEkran> FEkranlar;
    const QList<TAcilisEkran> &Ekranlar() const { return FEkranlar; }
    void setEkranlar(const QList<TAcilisEkran> &v) { FEkranlar = v; }

    // Copies the whole list, and each screen with it.
    void Kopyala(const TAcilisEkranlariki &source) { *this = source; }
    static inline const QString kClass = QStringLiteral("TAcilisEkranlariki");
    std::shared_ptr<const WireObject> toWire() const;
    static std::unique_ptr<TAcilisEkranlariki> fromWire(const WireObject &o);
};

} // namespace dovrek
