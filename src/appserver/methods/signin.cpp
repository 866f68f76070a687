#include "methods.h"

#include "appserver/auth/passwords.h"
#include "appserver/service.h"
#include "appserver/serveroptions.h"
#include "appserver/storage/demodata.h"
#include "appserver/storage/workstations.h"
#include "wire/auth.h"
#include "wire/records.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace dovrek::server {

namespace {

int announcedClientVersion(MethodCall &call)
{
    auto q = call.db.query("SELECT deger FROM ayarlar WHERE anahtar = 'istemci_surumu'");
    bool ok = false;
    const int version = q.next() ? q.toString(0).toInt(&ok) : 0;
    return ok ? version : call.options.clientVersion;
}

// The user behind a workstation; in demo mode an unknown one asking from this machine joins the
// demo dealer.
std::optional<int> workstationUser(MethodCall &call, const QString &workstation)
{
    if (auto user = userOfWorkstation(call.db, workstation))
        return user;
    if (!call.options.registerAnyWorkstation || !isLoopbackAddress(call.context.peerAddress))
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

using Counter = std::pair<QString, RateLimit>;
using Counters = std::vector<Counter>;

// Refuses the sign-in while any of the counters is at its limit.
void refuseWhileLimited(MethodCall &call, const Counters &counters)
{
    qint64 wait = 0;
    for (const auto &[key, limit] : counters)
        wait = std::max(wait, call.auth().blockedFor(key, limit));
    if (wait > 0)
        throw MethodError(QStringLiteral("Çok fazla başarısız giriş denemesi yapıldı. Lütfen %1 dakika sonra tekrar deneyiniz.")
                .arg((wait + 59) / 60));
}

void count(MethodCall &call, const Counters &counters)
{
    for (const auto &[key, limit] : counters)
        call.auth().count(key, limit);
}

void logSignIn(MethodCall &call, const char *what, const QString &workstation)
{
    int held = 0;
    if (call.logs.signIns.admit(&held))
        qInfo("dovrek-appserver: %s: workstation %s from %s%s", what, qPrintable(workstation.left(128)),
            qPrintable(call.context.peerAddress), qPrintable(LogThrottle::heldNote(held)));
}

// A user's sign-in record as the server knows it (without the password), and its password hash.
struct UserRow {
    TSonucBilgisi record;
    QByteArray passwordHash;
};

std::optional<UserRow> userRow(Db &db, int user)
{
    // The salesperson is the user's own for salespeople, the account's for customers.
    auto q = db.query(
        "SELECT k.kullanicino, k.adi, k.password_hash, k.musteritipi, k.mail, k.aktif, "
        "       c.carino, c.carikod, c.adi, c.aktif, "
        "       s.saticino, s.adi, s.telefon, s.mail "
        "FROM kullanicilar k "
        "LEFT JOIN cariler c ON c.carino = k.carino "
        "LEFT JOIN saticilar s ON s.saticino = COALESCE(k.saticino, c.saticino) "
        "WHERE k.kullanicino = ?");
    q.args(user);
    if (!q.next())
        return std::nullopt;
    UserRow row;
    TSonucBilgisi &r = row.record;
    row.passwordHash = q.toString(2).toLatin1();
    r.setVarmi(true);
    r.setSirano(q.toInt(0));
    r.setADI(q.toString(1));
    r.setMusteriTipi(q.toInt(3));
    r.setKullanicimail(q.toString(4));
    const bool accountActive = q.isNull(6) || q.toInt(9) == 1;
    r.setAKTIF(q.toInt(5) == 1 && accountActive ? 1 : 0);
    if (!q.isNull(6)) {
        r.setCARINO(q.toInt(6));
        r.setcarikod(q.toString(7));
        r.setCariAdi(q.toString(8));
    }
    if (!q.isNull(10)) {
        r.setSaticiNo(q.toInt(10));
        r.setSaticiAdi(q.toString(11));
        r.setSaticiTelefon(q.toString(12));
        r.setSaticiMail(q.toString(13));
    }
    return row;
}

// BuyukGetir(idsi): the account the workstation is registered for, once the name and password of
// the call's Authorization header prove its user; then the answer carries a session. Without
// proof the record says only that the workstation is known (so the client's own comparison
// fails); an unknown or empty identifier gets Varmi false, so the client can offer the access
// request.
std::vector<WireValue> buyukGetir(MethodCall &call)
{
    const QString workstation = call.string(0);
    if (!workstation.isEmpty() && !isValidWorkstationId(workstation))
        throw MethodError(QStringLiteral("Geçersiz bilgisayar kimliği."));

    TSonucBilgisi record;
    record.setBILGISAYARID(workstation);
    record.setVersion(announcedClientVersion(call));

    const QString address = call.context.peerAddress;
    const SignInLimits &limits = call.options.limits;
    const auto user = workstation.isEmpty() ? std::nullopt : workstationUser(call, workstation);
    if (!user) {
        Counters unknown{{QStringLiteral("unknown/ip/") + address, limits.unknownPerAddress}};
        if (!workstation.isEmpty())
            unknown.emplace_back(QStringLiteral("unknown/ws/") + workstation, limits.unknownPerWorkstation);
        refuseWhileLimited(call, unknown);
        count(call, unknown);
        logSignIn(call, "unknown workstation asked to sign in", workstation);
        return {WireValue::object(record.toWire())};
    }

    const Counters failures{{QStringLiteral("failed/ip/") + address, limits.failuresPerAddress},
        {QStringLiteral("failed/ws/") + workstation, limits.failuresPerWorkstation}};
    refuseWhileLimited(call, failures);

    std::optional<UserRow> row = userRow(call.db, *user);
    if (!row)
        return {WireValue::object(record.toWire())};
    record.setVarmi(true);

    // The hash is checked whatever the name, so the time taken does not tell which one was wrong.
    const auto credentials = parseBasicAuthorization(call.context.authorization);
    const bool passwordMatches = credentials && verifyPassword(row->passwordHash, credentials->password);
    if (!passwordMatches || credentials->user != row->record.ADI()) {
        count(call, failures);
        logSignIn(call, "failed sign-in", workstation);
        return {WireValue::object(record.toWire())};
    }
    call.auth().clear(QStringLiteral("failed/ws/") + workstation);

    row->record.setBILGISAYARID(workstation);
    row->record.setVersion(record.Version());
    row->record.setSIFRE(credentials->password);
    if (row->record.AKTIF() == 1) {
        const QByteArray token = call.auth().openSession(*user, workstation);
        call.context.answerHeaders.emplace_back(kSessionHeader, token);
        call.context.answerHeaders.emplace_back("Cache-Control", "no-store");
    }
    return {WireValue::object(row->record.toWire())};
}

} // namespace

void addSignInMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("BuyukGetir"), Access::signIn(), buyukGetir);
}

} // namespace dovrek::server
