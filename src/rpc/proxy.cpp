/*
 * Turns typed calls into server method calls and checks what comes back. Each public method packs
 * its arguments into WireValues in declaration order and calls invoke. invoke looks the method's
 * spec up once through command() and clears the result kept from that method's previous call. It
 * then sends the call through the Connection and has checkAnswer match the answer against the
 * spec. Tables, objects and streams are kept in the method's Command and released when the same
 * method is called again; invokeStreaming takes the same path but hands the answer to sinks and
 * keeps nothing.
 */
#include "proxy.h"

#include "wire/catalogue.h"
#include "wire/wireerror.h"

namespace dovrek {

namespace {

// A null pointer sends a null object, so callers may pass an empty unique_ptr.
template<class T>
WireValue objectArg(const T *o)
{
    return WireValue::object(o ? o->toWire() : nullptr);
}

// Table and Packet are accepted for one another in either direction; every other type must match
// exactly.
bool typeMatches(WireType want, const WireValue &v)
{
    if (want == WireType::Table || want == WireType::Packet)
        return v.type() == WireType::Table || v.type() == WireType::Packet;
    return v.type() == want;
}

} // namespace

// The pointer is used on every call, so the connection must stay alive as long as the client makes
// calls.
TServerMethods1Client::TServerMethods1Client(Connection *connection)
    : m_connection(connection)
{
    if (!connection)
        throw RpcError(QStringLiteral("Bağlantı verilmedi"));
}

TServerMethods1Client::~TServerMethods1Client() = default;

// The spec is found once per name and cached with its result slot. An unknown name throws and is
// not cached, so it is looked up again on each try.
TServerMethods1Client::Command &TServerMethods1Client::command(const QString &method)
{
    auto it = m_commands.find(method);
    if (it == m_commands.end()) {
        Command c;
        c.spec = findMethod(method);
        if (!c.spec)
            throw RpcError(QStringLiteral("Bilinmeyen sunucu metodu: %1").arg(method));
        it = m_commands.insert(method, c);
    }
    return *it;
}

std::vector<WireValue> TServerMethods1Client::invoke(const QString &method, std::vector<WireValue> inputs)
{
    Command &cmd = command(method);
    // the previous result of this method is no longer valid once it is called again
    cmd.result.reset();
    // A failed call or a rejected answer leaves the result slot empty, since it was cleared just
    // before.
    std::vector<WireValue> answer = m_connection->call(kServerClass + QLatin1Char('.') + method, inputs);
    // Checked before any value is read, so the callers' fixed v[0], v[1], v[2] indexing relies on
    // the count verified here.
    checkAnswer(cmd, method, answer);
    return answer;
}

std::vector<WireValue> TServerMethods1Client::invokeStreaming(const QString &method, std::vector<WireValue> inputs,
                                                              const Connection::StreamSink &sink)
{
    Command &cmd = command(method);
    cmd.result.reset();
    // The caller's head sink is reached only after checkAnswer passed the head values. cmd and
    // method are captured by reference, which holds because callStreaming returns before this
    // frame ends.
    Connection::StreamSink checked{[&](const std::vector<WireValue> &head, qint64 length) {
                                       checkAnswer(cmd, method, head);
                                       return !sink.head || sink.head(head, length);
                                   },
        sink.bytes};
    return m_connection->callStreaming(kServerClass + QLatin1Char('.') + method, inputs, checked);
}

// The answer must be exactly the declared out-parameters and result, in order.
void TServerMethods1Client::checkAnswer(const Command &cmd, const QString &method, const std::vector<WireValue> &answer)
{
    const auto outs = cmd.spec->outputs();
    // Out-parameters plus one for a declared result: two outputs and a result give 3.
    const size_t expected = outs.size() + (cmd.spec->result == WireType::None ? 0 : 1);
    // A method declared without a result may also answer one extra value, which goes unchecked:
    // with two outputs, sizes 2 and 3 both pass.
    if (answer.size() != expected && !(cmd.spec->result == WireType::None && answer.size() == outs.size() + 1))
        throw ProtocolError(QStringLiteral("%1: %2 values expected in the answer, %3 received").arg(method).arg(expected).arg(answer.size()));
    // Out-parameters come first, in declared order, each held to its declared type.
    for (size_t i = 0; i < outs.size(); ++i)
        if (!typeMatches(outs[i]->type, answer[i]))
            throw ProtocolError(QStringLiteral("%1: out-parameter %2 has the wrong type").arg(method, outs[i]->name));
    if (cmd.spec->result != WireType::None && !typeMatches(cmd.spec->result, answer[outs.size()]))
        throw ProtocolError(QStringLiteral("%1: the result has the wrong type").arg(method));
    // A null object passes; a non-null one must carry exactly the declared class name.
    if (cmd.spec->result == WireType::Object) {
        const auto o = answer[outs.size()].toObject();
        if (o && o->className != cmd.spec->resultClass)
            throw ProtocolError(QStringLiteral("%1: the result is of class %2").arg(method, o->className));
    }
}

template<class T>
T *TServerMethods1Client::keepObject(const QString &method, const WireValue &v)
{
    // A null object answer gives nullptr and leaves the slot empty. Otherwise the converted object
    // is owned by the method's Command, and the caller gets a borrowed pointer.
    const auto wire = v.toObject();
    if (!wire)
        return nullptr;
    std::shared_ptr<T> obj = T::fromWire(*wire);
    command(method).result = obj;
    return obj.get();
}

const TableData *TServerMethods1Client::keepTable(const QString &method, const WireValue &v)
{
    // The answer's table is stored by pointer, not copied. The const cast only lets the slot hold
    // it; callers still receive a const pointer.
    auto t = std::const_pointer_cast<TableData>(v.toTable());
    command(method).result = t;
    return t.get();
}

QBuffer *TServerMethods1Client::keepStream(const QString &method, const WireValue &v)
{
    // The stream bytes are handed to a buffer opened read-only at position zero and owned by the
    // method's Command.
    auto b = std::make_shared<QBuffer>();
    b->setData(v.toStream());
    b->open(QIODevice::ReadOnly);
    command(method).result = b;
    return b.get();
}

TSonucBilgisi *TServerMethods1Client::BuyukGetir(const QString &idsi)
{
    // If this is the catalogue's sign-in method, Connection::call routes it through signIn, which
    // stores the session later calls carry.
    const auto v = invoke(QStringLiteral("BuyukGetir"), {WireValue::string(idsi)});
    return keepObject<TSonucBilgisi>(QStringLiteral("BuyukGetir"), v[0]);
}

const TableData *TServerMethods1Client::StokAraGetirDovrek(const QString &kod, std::unique_ptr<TSonucBilgisi> bilgi)
{
    // The object is consumed: it becomes a wire value before the call and is destroyed when this
    // method returns.
    const auto v = invoke(QStringLiteral("StokAraGetirDovrek"), {WireValue::string(kod), objectArg(bilgi.get())});
    return keepTable(QStringLiteral("StokAraGetirDovrek"), v[0]);
}

QString TServerMethods1Client::DepartmanlariVer()
{
    const auto v = invoke(QStringLiteral("DepartmanlariVer"), {});
    // A string result is returned by value, so nothing is kept for this method.
    return v[0].toString();
}

qint32 TServerMethods1Client::SepetEkle2(std::unique_ptr<TSonucBilgisi> bilgim, qint32 carino, qint32 stokno, const QString &barkod, const QString &stokadi, double miktar, double kdv, double fiyat, double ind1, qint32 verenid, qint32 k, double ind2, double ind3, double ind4)
{
    // Arguments go on the wire in exactly this order. The answer has no out-parameters, so v[0] is
    // the result.
    const auto v = invoke(QStringLiteral("SepetEkle2"), {objectArg(bilgim.get()), WireValue::int32(carino), WireValue::int32(stokno), WireValue::string(barkod), WireValue::string(stokadi), WireValue::dbl(miktar), WireValue::dbl(kdv), WireValue::dbl(fiyat), WireValue::dbl(ind1), WireValue::int32(verenid), WireValue::int32(k), WireValue::dbl(ind2), WireValue::dbl(ind3), WireValue::dbl(ind4)});
    return v[0].toInt32();
}

const TableData *TServerMethods1Client::YenilerVer2(qint32 carino)
{
    const auto v = invoke(QStringLiteral("YenilerVer2"), {WireValue::int32(carino)});
    // The returned table stays valid until YenilerVer2 is called again on this client.
    return keepTable(QStringLiteral("YenilerVer2"), v[0]);
}

const TableData *TServerMethods1Client::KampanyaliVer2(qint32 cario, qint32 satici)
{
    const auto v = invoke(QStringLiteral("KampanyaliVer2"), {WireValue::int32(cario), WireValue::int32(satici)});
    return keepTable(QStringLiteral("KampanyaliVer2"), v[0]);
}

QBuffer *TServerMethods1Client::ResimVer5(qint32 stokno, qint64 &boy)
{
    const auto v = invoke(QStringLiteral("ResimVer5"), {WireValue::int32(stokno)});
    // The out-parameter precedes the stream in the answer, so the size is v[0] and the stream
    // v[1]. The whole stream is held in memory in the kept buffer.
    boy = v[0].toInt64();
    return keepStream(QStringLiteral("ResimVer5"), v[1]);
}

const TableData *TServerMethods1Client::QuickOrderMatch(qint32 carino, std::shared_ptr<const TableData> codes)
{
    // The caller's shared table pointer is moved into the argument.
    const auto v =
        invoke(QStringLiteral("QuickOrderMatch"), {WireValue::int32(carino), WireValue::table(std::move(codes))});
    return keepTable(QStringLiteral("QuickOrderMatch"), v[0]);
}

qint32 TServerMethods1Client::QuickOrderAdd(qint32 carino, std::shared_ptr<const TableData> lines)
{
    const auto v =
        invoke(QStringLiteral("QuickOrderAdd"), {WireValue::int32(carino), WireValue::table(std::move(lines))});
    return v[0].toInt32();
}

const TableData *TServerMethods1Client::SepetVer2(qint32 carino)
{
    const auto v = invoke(QStringLiteral("SepetVer2"), {WireValue::int32(carino)});
    return keepTable(QStringLiteral("SepetVer2"), v[0]);
}

qint32 TServerMethods1Client::SepetGuncelle2(std::unique_ptr<TSonucBilgisi> bilgim, qint32 carino, qint32 stokno, const QString &barkod, const QString &stokadi, double miktar, double kdv, double fiyat, double ind1, qint32 verenid, qint32 _sepetsirano, double ind2, double ind3, double ind4)
{
    // Same argument layout as SepetEkle2, with the basket row number in the place of k.
    const auto v = invoke(QStringLiteral("SepetGuncelle2"), {objectArg(bilgim.get()), WireValue::int32(carino), WireValue::int32(stokno), WireValue::string(barkod), WireValue::string(stokadi), WireValue::dbl(miktar), WireValue::dbl(kdv), WireValue::dbl(fiyat), WireValue::dbl(ind1), WireValue::int32(verenid), WireValue::int32(_sepetsirano), WireValue::dbl(ind2), WireValue::dbl(ind3), WireValue::dbl(ind4)});
    return v[0].toInt32();
}

qint32 TServerMethods1Client::SepetSatirSil(std::unique_ptr<TSonucBilgisi> bilgi, qint32 satirno, const QString &aciklamam)
{
    const auto v = invoke(QStringLiteral("SepetSatirSil"), {objectArg(bilgi.get()), WireValue::int32(satirno), WireValue::string(aciklamam)});
    return v[0].toInt32();
}

qint32 TServerMethods1Client::SepetHepsiniSil(std::unique_ptr<TSonucBilgisi> bilgi)
{
    const auto v = invoke(QStringLiteral("SepetHepsiniSil"), {objectArg(bilgi.get())});
    return v[0].toInt32();
}

void TServerMethods1Client::SepetSecimGuncelle(qint32 sirano, qint32 secim)
{
    // The answer values are not read; only checkAnswer's checks apply.
    const auto v = invoke(QStringLiteral("SepetSecimGuncelle"), {WireValue::int32(sirano), WireValue::int32(secim)});
}

const TableData *TServerMethods1Client::TeslimVer()
{
    const auto v = invoke(QStringLiteral("TeslimVer"), {});
    return keepTable(QStringLiteral("TeslimVer"), v[0]);
}

const TableData *TServerMethods1Client::KargoVer()
{
    const auto v = invoke(QStringLiteral("KargoVer"), {});
    return keepTable(QStringLiteral("KargoVer"), v[0]);
}

const TableData *TServerMethods1Client::KargolarVer(qint32 gn)
{
    const auto v = invoke(QStringLiteral("KargolarVer"), {WireValue::int32(gn)});
    return keepTable(QStringLiteral("KargolarVer"), v[0]);
}

bool TServerMethods1Client::SiparisKaydet(std::unique_ptr<TSonucBilgisi> BB, qint32 _carino, qint32 _teslim, qint32 _kargo, const QString &_aciklama, qint32 _verenid, qint32 _kargoyeni)
{
    const auto v = invoke(QStringLiteral("SiparisKaydet"), {objectArg(BB.get()), WireValue::int32(_carino), WireValue::int32(_teslim), WireValue::int32(_kargo), WireValue::string(_aciklama), WireValue::int32(_verenid), WireValue::int32(_kargoyeni)});
    // The result is read as a bool at v[0].
    return v[0].toBool();
}

const TableData *TServerMethods1Client::OncekiSiparisler(qint32 carino)
{
    const auto v = invoke(QStringLiteral("OncekiSiparisler"), {WireValue::int32(carino)});
    return keepTable(QStringLiteral("OncekiSiparisler"), v[0]);
}

const TableData *TServerMethods1Client::SiparisAyrintisi2(qint32 carino, qint32 idnosu)
{
    const auto v = invoke(QStringLiteral("SiparisAyrintisi2"), {WireValue::int32(carino), WireValue::int32(idnosu)});
    return keepTable(QStringLiteral("SiparisAyrintisi2"), v[0]);
}

TSiparisDipAyrinti *TServerMethods1Client::SiparisAytintisiDip(qint32 carino, qint32 siranosu)
{
    const auto v = invoke(QStringLiteral("SiparisAytintisiDip"), {WireValue::int32(carino), WireValue::int32(siranosu)});
    // Returns nullptr when the server answers a null object.
    return keepObject<TSiparisDipAyrinti>(QStringLiteral("SiparisAytintisiDip"), v[0]);
}

const TableData *TServerMethods1Client::TumSiparislerVer(qint32 carino, qint32 stokno)
{
    const auto v = invoke(QStringLiteral("TumSiparislerVer"), {WireValue::int32(carino), WireValue::int32(stokno)});
    return keepTable(QStringLiteral("TumSiparislerVer"), v[0]);
}

const TableData *TServerMethods1Client::BakiyelerVer2(qint32 carino)
{
    const auto v = invoke(QStringLiteral("BakiyelerVer2"), {WireValue::int32(carino)});
    return keepTable(QStringLiteral("BakiyelerVer2"), v[0]);
}

qint32 TServerMethods1Client::BakiyeDuzenle(std::unique_ptr<TSonucBilgisi> k, qint32 stokno, qint32 sepetsirano, qint32 siparissirano, double Adet, double Bakiye, const QString &barkod)
{
    // BakiyeDegistir sends the same seven values; BakiyeFiyatDegistir adds price and discount
    // after the barcode.
    const auto v = invoke(QStringLiteral("BakiyeDuzenle"), {objectArg(k.get()), WireValue::int32(stokno), WireValue::int32(sepetsirano), WireValue::int32(siparissirano), WireValue::dbl(Adet), WireValue::dbl(Bakiye), WireValue::string(barkod)});
    return v[0].toInt32();
}

qint32 TServerMethods1Client::BakiyeDegistir(std::unique_ptr<TSonucBilgisi> k, qint32 stokno, qint32 sepetsirano, qint32 siparissirano, double Adet, double Bakiye, const QString &barkod)
{
    const auto v = invoke(QStringLiteral("BakiyeDegistir"), {objectArg(k.get()), WireValue::int32(stokno), WireValue::int32(sepetsirano), WireValue::int32(siparissirano), WireValue::dbl(Adet), WireValue::dbl(Bakiye), WireValue::string(barkod)});
    return v[0].toInt32();
}

qint32 TServerMethods1Client::BakiyeFiyatDegistir(std::unique_ptr<TSonucBilgisi> k, qint32 stokno, qint32 sepetsirano, qint32 siparissirano, double Adet, double Bakiye, const QString &barkod, double fiyat, double ind)
{
    const auto v = invoke(QStringLiteral("BakiyeFiyatDegistir"), {objectArg(k.get()), WireValue::int32(stokno), WireValue::int32(sepetsirano), WireValue::int32(siparissirano), WireValue::dbl(Adet), WireValue::dbl(Bakiye), WireValue::string(barkod), WireValue::dbl(fiyat), WireValue::dbl(ind)});
    return v[0].toInt32();
}

const TableData *TServerMethods1Client::CariEkstreVer(qint32 carino)
{
    const auto v = invoke(QStringLiteral("CariEkstreVer"), {WireValue::int32(carino)});
    return keepTable(QStringLiteral("CariEkstreVer"), v[0]);
}

const TableData *TServerMethods1Client::FaturaGetir(qint32 carino, qint32 idnosu)
{
    const auto v = invoke(QStringLiteral("FaturaGetir"), {WireValue::int32(carino), WireValue::int32(idnosu)});
    return keepTable(QStringLiteral("FaturaGetir"), v[0]);
}

const TableData *TServerMethods1Client::FaturaAltGetir(qint32 idnosu)
{
    const auto v = invoke(QStringLiteral("FaturaAltGetir"), {WireValue::int32(idnosu)});
    return keepTable(QStringLiteral("FaturaAltGetir"), v[0]);
}

const TableData *TServerMethods1Client::Tahsilat(qint32 idnosu)
{
    const auto v = invoke(QStringLiteral("Tahsilat"), {WireValue::int32(idnosu)});
    return keepTable(QStringLiteral("Tahsilat"), v[0]);
}

qint32 TServerMethods1Client::SanalposSiranoVer(qint32 idnosu)
{
    const auto v = invoke(QStringLiteral("SanalposSiranoVer"), {WireValue::int32(idnosu)});
    return v[0].toInt32();
}

QBuffer *TServerMethods1Client::SAnalPosPdfVer(qint32 sirano, qint64 &boy)
{
    const auto v = invoke(QStringLiteral("SAnalPosPdfVer"), {WireValue::int32(sirano)});
    // Size first as out-parameter v[0], then the document stream in v[1].
    boy = v[0].toInt64();
    return keepStream(QStringLiteral("SAnalPosPdfVer"), v[1]);
}

QString TServerMethods1Client::CariDurumVer(qint32 carino)
{
    const auto v = invoke(QStringLiteral("CariDurumVer"), {WireValue::int32(carino)});
    return v[0].toString();
}

QString TServerMethods1Client::CariVadeGunGecmismiBul(qint32 carino)
{
    const auto v = invoke(QStringLiteral("CariVadeGunGecmismiBul"), {WireValue::int32(carino)});
    return v[0].toString();
}

const TableData *TServerMethods1Client::CariAra(std::unique_ptr<TSonucBilgisi> bil, const QString &aranan)
{
    // The search text follows the consumed object argument.
    const auto v = invoke(QStringLiteral("CariAra"), {objectArg(bil.get()), WireValue::string(aranan)});
    return keepTable(QStringLiteral("CariAra"), v[0]);
}

qint32 TServerMethods1Client::SepetSayisi(std::unique_ptr<TSonucBilgisi> bil)
{
    const auto v = invoke(QStringLiteral("SepetSayisi"), {objectArg(bil.get())});
    return v[0].toInt32();
}

TTusSonuclari *TServerMethods1Client::TusSonuclariVer(std::unique_ptr<TSonucBilgisi> bil)
{
    const auto v = invoke(QStringLiteral("TusSonuclariVer"), {objectArg(bil.get())});
    // The object is rebuilt by TTusSonuclari::fromWire and kept until this method is called again.
    return keepObject<TTusSonuclari>(QStringLiteral("TusSonuclariVer"), v[0]);
}

const TableData *TServerMethods1Client::CariSepetVer(std::unique_ptr<TSonucBilgisi> bil, qint32 n)
{
    const auto v = invoke(QStringLiteral("CariSepetVer"), {objectArg(bil.get()), WireValue::int32(n)});
    return keepTable(QStringLiteral("CariSepetVer"), v[0]);
}

QBuffer *TServerMethods1Client::RaporGetir(qint32 raporno, qint32 bolum, qint32 idno, qint32 carino, const QString &saticiadi, double tarih1, double tarih2, qint64 &size)
{
    // The two doubles are sent as given, with no conversion here.
    const auto v = invoke(QStringLiteral("RaporGetir"), {WireValue::int32(raporno), WireValue::int32(bolum), WireValue::int32(idno), WireValue::int32(carino), WireValue::string(saticiadi), WireValue::dbl(tarih1), WireValue::dbl(tarih2)});
    // The report's size arrives as out-parameter v[0], before the stream in v[1].
    size = v[0].toInt64();
    return keepStream(QStringLiteral("RaporGetir"), v[1]);
}

const TableData *TServerMethods1Client::RaporAlinanSiparisler(std::unique_ptr<TSonucBilgisi> bilgi, double tarih1, double tarih2)
{
    const auto v = invoke(QStringLiteral("RaporAlinanSiparisler"), {objectArg(bilgi.get()), WireValue::dbl(tarih1), WireValue::dbl(tarih2)});
    return keepTable(QStringLiteral("RaporAlinanSiparisler"), v[0]);
}

const TableData *TServerMethods1Client::RaporEnCokSatilanStoklar(std::unique_ptr<TSonucBilgisi> bilgi, double tarih1, double tarih2)
{
    const auto v = invoke(QStringLiteral("RaporEnCokSatilanStoklar"), {objectArg(bilgi.get()), WireValue::dbl(tarih1), WireValue::dbl(tarih2)});
    return keepTable(QStringLiteral("RaporEnCokSatilanStoklar"), v[0]);
}

QString TServerMethods1Client::KayanYaziGetir()
{
    const auto v = invoke(QStringLiteral("KayanYaziGetir"), {});
    return v[0].toString();
}

const TableData *TServerMethods1Client::BalonGetir(std::unique_ptr<TSonucBilgisi> bil)
{
    const auto v = invoke(QStringLiteral("BalonGetir"), {objectArg(bil.get())});
    return keepTable(QStringLiteral("BalonGetir"), v[0]);
}

TAcilisEkranlariki *TServerMethods1Client::AcilisEkranlarVer2()
{
    const auto v = invoke(QStringLiteral("AcilisEkranlarVer2"), {});
    return keepObject<TAcilisEkranlariki>(QStringLiteral("AcilisEkranlarVer2"), v[0]);
}

QBuffer *TServerMethods1Client::BannerResimVer(qint64 &size)
{
    const auto v = invoke(QStringLiteral("BannerResimVer"), {});
    // The three banner methods share one shape: size in v[0], stream in v[1], each kept under its
    // own method name.
    size = v[0].toInt64();
    return keepStream(QStringLiteral("BannerResimVer"), v[1]);
}

QBuffer *TServerMethods1Client::BannerResimVer2(qint64 &size)
{
    const auto v = invoke(QStringLiteral("BannerResimVer2"), {});
    size = v[0].toInt64();
    return keepStream(QStringLiteral("BannerResimVer2"), v[1]);
}

QBuffer *TServerMethods1Client::BannerResimVer3(qint64 &size)
{
    const auto v = invoke(QStringLiteral("BannerResimVer3"), {});
    size = v[0].toInt64();
    return keepStream(QStringLiteral("BannerResimVer3"), v[1]);
}

qint32 TServerMethods1Client::AcilisReklamAdet()
{
    const auto v = invoke(QStringLiteral("AcilisReklamAdet"), {});
    return v[0].toInt32();
}

TAcilisEkran *TServerMethods1Client::AcilisREklamVer(qint32 sira)
{
    // sira is sent as the only argument; a null object answer gives nullptr.
    const auto v = invoke(QStringLiteral("AcilisREklamVer"), {WireValue::int32(sira)});
    return keepObject<TAcilisEkran>(QStringLiteral("AcilisREklamVer"), v[0]);
}

const TableData *TServerMethods1Client::DosyaListesi2()
{
    const auto v = invoke(QStringLiteral("DosyaListesi2"), {});
    return keepTable(QStringLiteral("DosyaListesi2"), v[0]);
}

QBuffer *TServerMethods1Client::BelgeIndir(qint32 sirano, qint64 &size, QString &adi)
{
    // Two out-parameters precede the stream: size in v[0], name in v[1], and the stream at index
    // 2.
    const auto v = invoke(QStringLiteral("BelgeIndir"), {WireValue::int32(sirano)});
    size = v[0].toInt64();
    adi = v[1].toString();
    return keepStream(QStringLiteral("BelgeIndir"), v[2]);
}

void TServerMethods1Client::BelgeIndir(qint32 sirano, const DocumentHead &head, const StreamBytes &bytes)
{
    // The streaming form: head gets the size and name out-parameters plus the stream length from
    // the answer's first line, then bytes gets each block. head's answer decides whether the
    // transfer goes on, and nothing is buffered or kept.
    invokeStreaming(QStringLiteral("BelgeIndir"), {WireValue::int32(sirano)},
        {[&](const std::vector<WireValue> &v, qint64 length) { return head(v[0].toInt64(), v[1].toString(), length); },
            bytes});
}

TMobilCariBilgisi *TServerMethods1Client::MobilCariBilgisiGetir(qint32 sirano, const QString &_idsi)
{
    const auto v = invoke(QStringLiteral("MobilCariBilgisiGetir"), {WireValue::int32(sirano), WireValue::string(_idsi)});
    return keepObject<TMobilCariBilgisi>(QStringLiteral("MobilCariBilgisiGetir"), v[0]);
}

qint32 TServerMethods1Client::MailGonserCari(const QString &idsi, const QString &baslik, const QString &firmaadi, const QString &adres1, const QString &adres2, const QString &ilce, const QString &sehir, const QString &telefon, const QString &fax, const QString &vd, const QString &vn, const QString &yetkili, const QString &kullaniciadi, const QString &sifre, const QString &mail, const QString &kargoambar)
{
    // Sixteen strings, sent in this order.
    const auto v = invoke(QStringLiteral("MailGonserCari"), {WireValue::string(idsi), WireValue::string(baslik), WireValue::string(firmaadi), WireValue::string(adres1), WireValue::string(adres2), WireValue::string(ilce), WireValue::string(sehir), WireValue::string(telefon), WireValue::string(fax), WireValue::string(vd), WireValue::string(vn), WireValue::string(yetkili), WireValue::string(kullaniciadi), WireValue::string(sifre), WireValue::string(mail), WireValue::string(kargoambar)});
    return v[0].toInt32();
}

qint32 TServerMethods1Client::MailGonserCariNormal(const QString &idsi, const QString &baslik, const QString &firmaadi, const QString &adres1, const QString &adres2, const QString &ilce, const QString &sehir, const QString &telefon, const QString &fax, const QString &vd, const QString &vn, const QString &yetkili, const QString &kullaniciadi, const QString &sifre, const QString &mail, const QString &kargoambar, const QString &konu)
{
    // The same sixteen strings, followed by konu.
    const auto v = invoke(QStringLiteral("MailGonserCariNormal"), {WireValue::string(idsi), WireValue::string(baslik), WireValue::string(firmaadi), WireValue::string(adres1), WireValue::string(adres2), WireValue::string(ilce), WireValue::string(sehir), WireValue::string(telefon), WireValue::string(fax), WireValue::string(vd), WireValue::string(vn), WireValue::string(yetkili), WireValue::string(kullaniciadi), WireValue::string(sifre), WireValue::string(mail), WireValue::string(kargoambar), WireValue::string(konu)});
    return v[0].toInt32();
}
} // namespace dovrek
