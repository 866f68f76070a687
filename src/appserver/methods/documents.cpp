#include "methods.h"

#include "appserver/service.h"
#include "appserver/storage/ledger.h"
#include "appserver/tablebuilder.h"
#include "wire/records.h"

#include <QDir>
#include <QFileInfo>

namespace dovrek::server {

namespace {

// A name the client may save under: its last part only, without control characters and the
// characters no desktop takes in a file name; "belge" when nothing usable is left.
QString offeredName(const QString &name)
{
    QString base = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    QString out;
    for (const QChar c : base)
        if (c.category() != QChar::Other_Control && !QStringLiteral("<>:\"|?*").contains(c))
            out.append(c);
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    return out.isEmpty() ? QStringLiteral("belge") : out.left(200);
}

// DosyaListesi2(): the published documents, newest first. TUR and ILERI are the client's to
// fill (type icon, download progress); DOSYAYOL carries the name, whose extension gives the type.
std::vector<WireValue> dosyaListesi2(MethodCall &call)
{
    TableBuilder table({{QStringLiteral("SIRANO"), FieldType::Int32}, {QStringLiteral("TUR"), FieldType::Int32},
        {QStringLiteral("ACIKLAMA"), FieldType::String}, {QStringLiteral("DOSYAYOL"), FieldType::String},
        {QStringLiteral("ILERI"), FieldType::Int32}});
    auto q = call.db.query("SELECT belgeno, aciklama, adi FROM belgeler ORDER BY tarih DESC, belgeno DESC");
    while (q.next())
        table.addRow({q.toInt(0), 0, q.toString(1), offeredName(q.toString(2)), 0});
    return {table.wire()};
}

// The file of a document kept on disk: a plain name inside the document folder, never a path
// that leads out of it. Empty when the name is unusable or the file is missing.
QString documentFile(const QString &folder, const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return {};
    const QFileInfo info(QDir(folder).filePath(name));
    if (!info.isFile())
        return {};
    const QString canonical = info.canonicalFilePath();
    const QString root = QDir(folder).canonicalPath();
    if (root.isEmpty() || !canonical.startsWith(root + QLatin1Char('/')))
        return {};
    return canonical;
}

// BelgeIndir(sirano, out size, out adi): the document as a stream, its length and the name to
// save it under. A document on disk is sent from the file as the connection takes it; an unknown
// number, or a file gone missing, answers length 0 and an empty stream.
std::vector<WireValue> belgeIndir(MethodCall &call)
{
    auto q = call.db.query("SELECT adi, dosya, icerik FROM belgeler WHERE belgeno = ?");
    q.args(call.int32(0));
    const auto nothing = [] { return std::vector<WireValue>{WireValue::int64(0), WireValue::string({}), WireValue::stream({})}; };
    if (!q.next())
        return nothing();
    const QString name = offeredName(q.toString(0));
    const QString stored = q.toString(1);
    if (stored.isEmpty()) {
        const QByteArray bytes = q.toBlob(2);
        return {WireValue::int64(bytes.size()), WireValue::string(name), WireValue::stream(bytes)};
    }
    const QString path = documentFile(call.options.documentsFolder, stored);
    if (path.isEmpty()) {
        qWarning("dovrek-appserver: document %d: file %s is missing", call.int32(0), qPrintable(stored.left(200)));
        return nothing();
    }
    const qint64 length = QFileInfo(path).size();
    return {WireValue::int64(length), WireValue::string(name),
        WireValue::fileStream(std::make_shared<FileStream>(FileStream{path, length}))};
}

// MobilCariBilgisiGetir(sirano, _idsi): the caller's own card, whatever the arguments name: a
// customer's account with its balance, a salesperson's representative. Never a password.
std::vector<WireValue> mobilCariBilgisiGetir(MethodCall &call)
{
    const Caller &caller = call.caller();
    TMobilCariBilgisi card;
    card.setBILGISAYARID(caller.workstation);
    card.setKULLANICIADI(caller.name);
    {
        auto q = call.db.query("SELECT mail FROM kullanicilar WHERE kullanicino = ?");
        q.args(caller.user);
        if (q.next())
            card.setMAIL(q.toString(0));
    }
    int representative = caller.representative;
    if (!caller.isSalesperson() && caller.ownAccount > 0) {
        auto q = call.db.query("SELECT carino, carikod, adi, adres1, adres2, ilce, il, ulke, tel1, tel2, gsm, fax1, fax2, "
                               "email, vergidairesi, vergino, yetkili, anagrup, altgrup, ozelkod, COALESCE(saticino, 0) "
                               "FROM cariler WHERE carino = ?");
        q.args(caller.ownAccount);
        if (q.next()) {
            card.setCARINO(q.toInt(0));
            card.setCARIKOD(q.toString(1));
            card.setCARIADI(q.toString(2));
            card.setADRES1(q.toString(3));
            card.setADRES2(q.toString(4));
            card.setILCE(q.toString(5));
            card.setSEHIR(q.toString(6));
            card.setULKE(q.toString(7));
            card.setTEL1(q.toString(8));
            card.setTEL2(q.toString(9));
            card.setGSM(q.toString(10));
            card.setFAX1(q.toString(11));
            card.setFAX2(q.toString(12));
            card.setEMAIL(q.toString(13));
            card.setVERGIDAIRESI(q.toString(14));
            card.setVERGINO(q.toString(15));
            card.setYETKILI(q.toString(16));
            card.setAnaGrup(q.toString(17));
            card.setAltGrup(q.toString(18));
            card.setOzelKod(q.toString(19));
            representative = q.toInt(20);
            const qint64 kurus = accountBalance(call.db, caller.ownAccount);
            card.setTLBAKIYE(double(kurus) / 100.0);
            card.setTLBORC(kurus > 0 ? double(kurus) / 100.0 : 0.0);
            card.setTLALACAK(kurus < 0 ? double(-kurus) / 100.0 : 0.0);
        }
    }
    if (representative > 0) {
        auto q = call.db.query("SELECT adi, telefon, mail FROM saticilar WHERE saticino = ?");
        q.args(representative);
        if (q.next()) {
            card.setSATICIADI(q.toString(0));
            card.setSATICITELEFON(q.toString(1));
            card.setSATICIMAIL(q.toString(2));
        }
    }
    return {WireValue::object(card.toWire())};
}

} // namespace

void addDocumentMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("DosyaListesi2"), Access::signedIn(), dosyaListesi2);
    registry.add(QStringLiteral("BelgeIndir"), Access::signedIn(), belgeIndir);
    registry.add(QStringLiteral("MobilCariBilgisiGetir"), Access::signedIn(), mobilCariBilgisiGetir);
}

} // namespace dovrek::server
