#include "methods.h"

#include "appserver/service.h"
#include "appserver/storage/demodata.h"
#include "appserver/storage/workstations.h"
#include "wire/records.h"

namespace dovrek::server {

namespace {

int announcedClientVersion(Db &db)
{
    auto q = db.query("SELECT deger FROM ayarlar WHERE anahtar = 'istemci_surumu'");
    bool ok = false;
    const int version = q.next() ? q.toString(0).toInt(&ok) : 0;
    return ok ? version : TSonucBilgisi().Version();
}

// The user behind a workstation; in demo mode an unknown one joins the demo dealer.
std::optional<int> workstationUser(MethodCall &call, const QString &workstation)
{
    if (auto user = userOfWorkstation(call.db, workstation))
        return user;
    if (!call.options.registerAnyWorkstation)
        return std::nullopt;
    const auto dealer = userByName(call.db, QString::fromUtf8(kDemoDealer));
    if (!dealer)
        return std::nullopt;
    Transaction t(call.db);
    registerWorkstation(call.db, workstation, *dealer, QStringLiteral("otomatik"));
    t.commit();
    qInfo("dovrek-appserver: workstation %s registered for the demo dealer", qPrintable(workstation));
    return dealer;
}

// BuyukGetir(idsi): the account the workstation is registered for. An unknown workstation gets a
// record with Varmi false, so the client can offer the access request.
std::vector<WireValue> buyukGetir(MethodCall &call)
{
    const QString workstation = call.string(0);
    if (!isValidWorkstationId(workstation))
        throw MethodError(QStringLiteral("Geçersiz bilgisayar kimliği."));

    TSonucBilgisi record;
    record.setBILGISAYARID(workstation);
    record.setVersion(announcedClientVersion(call.db));

    const auto user = workstationUser(call, workstation);
    if (!user) {
        qInfo("dovrek-appserver: unknown workstation %s asked to sign in", qPrintable(workstation));
        return {WireValue::object(record.toWire())};
    }

    // The salesperson is the user's own for salespeople, the account's for customers.
    auto q = call.db.query(
        "SELECT k.kullanicino, k.adi, k.sifre, k.musteritipi, k.mail, k.aktif, "
        "       c.carino, c.carikod, c.adi, c.aktif, "
        "       s.saticino, s.adi, s.telefon, s.mail "
        "FROM kullanicilar k "
        "LEFT JOIN cariler c ON c.carino = k.carino "
        "LEFT JOIN saticilar s ON s.saticino = COALESCE(k.saticino, c.saticino) "
        "WHERE k.kullanicino = ?");
    q.args(*user);
    if (!q.next())
        return {WireValue::object(record.toWire())};

    record.setVarmi(true);
    record.setSirano(q.toInt(0));
    record.setADI(q.toString(1));
    record.setSIFRE(q.toString(2));
    record.setMusteriTipi(q.toInt(3));
    record.setKullanicimail(q.toString(4));
    const bool accountActive = q.isNull(6) || q.toInt(9) == 1;
    record.setAKTIF(q.toInt(5) == 1 && accountActive ? 1 : 0);
    if (!q.isNull(6)) {
        record.setCARINO(q.toInt(6));
        record.setcarikod(q.toString(7));
        record.setCariAdi(q.toString(8));
    }
    if (!q.isNull(10)) {
        record.setSaticiNo(q.toInt(10));
        record.setSaticiAdi(q.toString(11));
        record.setSaticiTelefon(q.toString(12));
        record.setSaticiMail(q.toString(13));
    }
    return {WireValue::object(record.toWire())};
}

} // namespace

void addSignInMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("BuyukGetir"), buyukGetir);
}

} // namespace dovrek::server
