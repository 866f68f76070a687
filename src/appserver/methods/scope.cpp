#include "scope.h"

#include "appserver/storage/db.h"
#include "wire/records.h"

namespace dovrek::server {

bool mayActFor(Db &db, const TSonucBilgisi &record, int carino)
{
    if (carino <= 0)
        return false;
    auto q = db.query("SELECT k.musteritipi, k.carino, k.saticino, k.aktif, c.saticino, c.aktif "
                      "FROM kullanicilar k, cariler c WHERE k.kullanicino = ? AND c.carino = ?");
    q.args(record.Sirano(), carino);
    if (!q.next() || q.toInt(3) != 1 || q.toInt(5) != 1)
        return false;
    switch (q.toInt(0)) {
    case 1:
    case 2:
        return !q.isNull(2) && !q.isNull(4) && q.toInt(2) == q.toInt(4);
    default:
        return !q.isNull(1) && q.toInt(1) == carino;
    }
}

} // namespace dovrek::server
