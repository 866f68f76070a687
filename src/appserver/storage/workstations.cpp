/*
 * Looks up user numbers by workstation, by user name or by account through Db queries, binds a
 * workstation to a user, and checks workstation identifiers. Each lookup binds its one argument,
 * reads column 0 of the first row and returns nullopt when no row comes back.
 */
#include "workstations.h"

#include "db.h"

#include <QDateTime>

namespace dovrek::server {

std::optional<int> userOfWorkstation(Db &db, const QString &workstationId)
{
    auto q = db.query("SELECT kullanicino FROM is_istasyonlari WHERE bilgisayarid = ?");
    q.args(workstationId);
    if (q.next())
        return q.toInt(0);
    return std::nullopt;
}

std::optional<int> userByName(Db &db, const QString &name)
{
    auto q = db.query("SELECT kullanicino FROM kullanicilar WHERE adi = ?");
    q.args(name);
    if (q.next())
        return q.toInt(0);
    return std::nullopt;
}

std::optional<int> firstUserOfAccount(Db &db, int carino)
{
    // MIN over no matching rows still yields one row holding NULL, so the isNull check, not
    // next(), is what reports an account without users.
    auto q = db.query("SELECT MIN(kullanicino) FROM kullanicilar WHERE carino = ?");
    q.args(carino);
    if (q.next() && !q.isNull(0))
        return q.toInt(0);
    return std::nullopt;
}

void registerWorkstation(Db &db, const QString &workstationId, int userNo, const QString &source)
{
    // Upserts on bilgisayarid: registering the same identifier again replaces its user, time and
    // source instead of adding a second row.
    auto q = db.query("INSERT INTO is_istasyonlari (bilgisayarid, kullanicino, kayit_zamani, kaynak) VALUES (?, ?, ?, ?) "
                      "ON CONFLICT (bilgisayarid) DO UPDATE SET kullanicino = excluded.kullanicino, "
                      "kayit_zamani = excluded.kayit_zamani, kaynak = excluded.kaynak");
    q.args(workstationId, userNo, QDateTime::currentDateTime().toString(Qt::ISODate), source).exec();
}

bool isValidWorkstationId(const QString &id)
{
    // Surrounding blanks are refused rather than trimmed, so the stored identifier is exactly the
    // text sent.
    if (id.isEmpty() || id.size() > 128 || id.trimmed() != id)
        return false;
    for (const QChar c : id)
        if (!c.isPrint())
            return false;
    return true;
}

} // namespace dovrek::server
