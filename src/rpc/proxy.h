/*
 * Declares the client proxy for the server's methods, with one C++ method per server method taking
 * its arguments and returning its result. Each named method looks up its Command in m_commands
 * through command(), passes its inputs to invoke or invokeStreaming, and turns the answer's wire
 * values into a returned pointer through keepObject, keepTable or keepStream. Because the result
 * is held in that method's Command, a second call of the same method replaces the earlier result,
 * while results of other methods stay valid. The connection is only borrowed: in SunucuCagir the
 * proxy is created after the Closer guard, so it is destroyed before the connection is closed.
 */
#pragma once

#include "connection.h"

#include "data/tabledata.h"
#include "wire/records.h"

#include <QBuffer>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace dovrek {

// Only pointed to from Command, so a forward declaration is enough here.
struct MethodSpec;

// Client proxy of the server class "TServerMethods1".
// An object argument is consumed by the call. A returned object, table or stream belongs to the
// proxy and stays valid until the same method is called again on it or the proxy is destroyed.
// Server errors reach the caller as ServerError with the server's message; a null result object
// comes back as nullptr.
class TServerMethods1Client {
public:
    explicit TServerMethods1Client(Connection *connection); // throws RpcError without a connection
    ~TServerMethods1Client();
    // Copying is deleted because the commands own the results that were handed out as raw
    // pointers, and two copies would disagree about who frees them.
    TServerMethods1Client(const TServerMethods1Client &) = delete;
    TServerMethods1Client &operator=(const TServerMethods1Client &) = delete;

    Connection *connection() const { return m_connection; }

    TSonucBilgisi *BuyukGetir(const QString &idsi);
    // Like every std::unique_ptr argument below, the caller gives up the object when it calls.
    const TableData *StokAraGetirDovrek(const QString &kod, std::unique_ptr<TSonucBilgisi> bilgi);
    QString DepartmanlariVer();
    qint32 SepetEkle2(std::unique_ptr<TSonucBilgisi> bilgim, qint32 carino, qint32 stokno, const QString &barkod, const QString &stokadi, double miktar, double kdv, double fiyat, double ind1, qint32 verenid, qint32 k, double ind2, double ind3, double ind4);
    const TableData *YenilerVer2(qint32 carino);
    const TableData *KampanyaliVer2(qint32 cario, qint32 satici);
    // Stream methods return the stream and fill the reference argument (boy, size) with its
    // announced length, which fetchServerFile compares with the bytes it actually copies.
    QBuffer *ResimVer5(qint32 stokno, qint64 &boy);
    const TableData *SepetVer2(qint32 carino);
    qint32 SepetGuncelle2(std::unique_ptr<TSonucBilgisi> bilgim, qint32 carino, qint32 stokno, const QString &barkod, const QString &stokadi, double miktar, double kdv, double fiyat, double ind1, qint32 verenid, qint32 _sepetsirano, double ind2, double ind3, double ind4);
    qint32 SepetSatirSil(std::unique_ptr<TSonucBilgisi> bilgi, qint32 satirno, const QString &aciklamam);
    qint32 SepetHepsiniSil(std::unique_ptr<TSonucBilgisi> bilgi);
    void SepetSecimGuncelle(qint32 sirano, qint32 secim);
    const TableData *TeslimVer();
    const TableData *KargoVer();
    const TableData *KargolarVer(qint32 gn);
    bool SiparisKaydet(std::unique_ptr<TSonucBilgisi> BB, qint32 _carino, qint32 _teslim, qint32 _kargo, const QString &_aciklama, qint32 _verenid, qint32 _kargoyeni);
    const TableData *OncekiSiparisler(qint32 carino);
    const TableData *SiparisAyrintisi2(qint32 carino, qint32 idnosu);
    TSiparisDipAyrinti *SiparisAytintisiDip(qint32 carino, qint32 siranosu);
    const TableData *TumSiparislerVer(qint32 carino, qint32 stokno);
    const TableData *BakiyelerVer2(qint32 carino);
    qint32 BakiyeDuzenle(std::unique_ptr<TSonucBilgisi> k, qint32 stokno, qint32 sepetsirano, qint32 siparissirano, double Adet, double Bakiye, const QString &barkod);
    qint32 BakiyeDegistir(std::unique_ptr<TSonucBilgisi> k, qint32 stokno, qint32 sepetsirano, qint32 siparissirano, double Adet, double Bakiye, const QString &barkod);
    qint32 BakiyeFiyatDegistir(std::unique_ptr<TSonucBilgisi> k, qint32 stokno, qint32 sepetsirano, qint32 siparissirano, double Adet, double Bakiye, const QString &barkod, double fiyat, double ind);
    const TableData *CariEkstreVer(qint32 carino);
    const TableData *FaturaGetir(qint32 carino, qint32 idnosu);
    const TableData *FaturaAltGetir(qint32 idnosu);
    const TableData *Tahsilat(qint32 idnosu);
    qint32 SanalposSiranoVer(qint32 idnosu);
    QBuffer *SAnalPosPdfVer(qint32 sirano, qint64 &boy);
    QString CariDurumVer(qint32 carino);
    QString CariVadeGunGecmismiBul(qint32 carino);
    const TableData *CariAra(std::unique_ptr<TSonucBilgisi> bil, const QString &aranan);
    qint32 SepetSayisi(std::unique_ptr<TSonucBilgisi> bil);
    TTusSonuclari *TusSonuclariVer(std::unique_ptr<TSonucBilgisi> bil);
    const TableData *CariSepetVer(std::unique_ptr<TSonucBilgisi> bil, qint32 n);
    QBuffer *RaporGetir(qint32 raporno, qint32 bolum, qint32 idno, qint32 carino, const QString &saticiadi, double tarih1, double tarih2, qint64 &size);
    const TableData *RaporAlinanSiparisler(std::unique_ptr<TSonucBilgisi> bilgi, double tarih1, double tarih2);
    const TableData *RaporEnCokSatilanStoklar(std::unique_ptr<TSonucBilgisi> bilgi, double tarih1, double tarih2);
    QString KayanYaziGetir();
    const TableData *BalonGetir(std::unique_ptr<TSonucBilgisi> bil);
    TAcilisEkranlariki *AcilisEkranlarVer2();
    QBuffer *BannerResimVer(qint64 &size);
    QBuffer *BannerResimVer2(qint64 &size);
    QBuffer *BannerResimVer3(qint64 &size);
    qint32 AcilisReklamAdet();
    TAcilisEkran *AcilisREklamVer(qint32 sira);
    const TableData *DosyaListesi2();
    // adi receives the document's name together with the stream and its length.
    QBuffer *BelgeIndir(qint32 sirano, qint64 &size, QString &adi);
    // BelgeIndir with the document handed over as it arrives: `head` gets the announced size, the
    // name and the stream's length before any byte, then `bytes` each block; either may stop it.
    using DocumentHead = std::function<bool(qint64 size, const QString &adi, qint64 streamLength)>;
    using StreamBytes = std::function<bool(const char *data, size_t n)>;
    // This overload hands back no QBuffer: the blocks go to `bytes` as they arrive, so the
    // document is never kept in this method's Command.
    void BelgeIndir(qint32 sirano, const DocumentHead &head, const StreamBytes &bytes);
    TMobilCariBilgisi *MobilCariBilgisiGetir(qint32 sirano, const QString &_idsi);
    qint32 MailGonserCari(const QString &idsi, const QString &baslik, const QString &firmaadi, const QString &adres1, const QString &adres2, const QString &ilce, const QString &sehir, const QString &telefon, const QString &fax, const QString &vd, const QString &vn, const QString &yetkili, const QString &kullaniciadi, const QString &sifre, const QString &mail, const QString &kargoambar);
    // Beyond the contract: the quick order. codes: one column KOD; lines: STOKNO and MIKTAR.
    const TableData *QuickOrderMatch(qint32 carino, std::shared_ptr<const TableData> codes);
    qint32 QuickOrderAdd(qint32 carino, std::shared_ptr<const TableData> lines);
    qint32 MailGonserCariNormal(const QString &idsi, const QString &baslik, const QString &firmaadi, const QString &adres1, const QString &adres2, const QString &ilce, const QString &sehir, const QString &telefon, const QString &fax, const QString &vd, const QString &vn, const QString &yetkili, const QString &kullaniciadi, const QString &sifre, const QString &mail, const QString &kargoambar, const QString &konu);

private:
    // One per method, prepared on first use and reused; it owns the method's last result.
    struct Command {
        // Set when the command is first prepared, then reused on every later call of the same
        // method.
        const MethodSpec *spec = nullptr;
        // Type-erased, so one field can hold an object, a table or a stream; assigning a new
        // result frees the previous one, which is why a returned pointer lasts only until the next
        // call of that method.
        std::shared_ptr<void> result;
    };

    // Returns the method's entry in m_commands, preparing it the first time.
    Command &command(const QString &method);
    static void checkAnswer(const Command &cmd, const QString &method, const std::vector<WireValue> &answer);
    // Inputs are taken by value, so callers can move their argument vectors in.
    std::vector<WireValue> invoke(const QString &method, std::vector<WireValue> inputs);
    // Same as invoke, except the streamed part of the answer goes to `sink` instead of being
    // collected.
    std::vector<WireValue> invokeStreaming(const QString &method, std::vector<WireValue> inputs,
                                           const Connection::StreamSink &sink);
    template<class T>
    T *keepObject(const QString &method, const WireValue &v);
    const TableData *keepTable(const QString &method, const WireValue &v);
    QBuffer *keepStream(const QString &method, const WireValue &v);

    Connection *m_connection;
    // Keyed by server method name; it holds at most one Command per method.
    QHash<QString, Command> m_commands;
};

} // namespace dovrek
