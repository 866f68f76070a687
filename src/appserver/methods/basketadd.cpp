/*
 * Writes one priced row of a stock record table into an account's basket with a single upsert, so
 * adding a new line and raising an existing line's quantity are one statement.
 */
#include "basketadd.h"

#include "appserver/storage/db.h"
#include "basketrules.h"
#include "wire/stockrecord.h"

#include <QDateTime>

#include <string>

namespace dovrek::server {

bool addToBasket(Db &db, int carino, const TableData &parts, int row, double quantity, int user)
{
    if (!isLineQuantity(quantity))
        return false;
    using namespace StockRecord;
    const auto value = [&](StockRecord::Field f) { return parts.columns[size_t(f)].variantAt(row); };
    // Built once. On a conflict, the existing row grows only while kLineQuantitySql holds for it
    // and the sum stays at or below 10,000; otherwise no row changes and the call returns false,
    // as with 9,990 plus 20, which gives 10,010.
    static const std::string sql =
        std::string("INSERT INTO sepet (carino, stokno, barkod, stokadi, miktar, birimfiyat, ind1, ind2, ind3, ind4, "
                    "kdv, kampanyali, "
                    "sec, verenid, eklenme_zamani) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?) "
                    "ON CONFLICT (carino, stokno) DO UPDATE SET miktar = sepet.miktar + excluded.miktar, sec = 1 "
                    "WHERE ")
        + kLineQuantitySql + " AND sepet.miktar + excluded.miktar <= 10000";
    auto q = db.query(sql);
    q.args(carino, value(STOK_STOKNO).toInt(), value(BARKOD).toString(), value(ADI).toString(), quantity,
        value(FIYAT).toDouble(), value(IND1).toDouble(), value(IND2).toDouble(), value(IND3).toDouble(),
        value(IND4).toDouble(), value(KDV).toDouble(), value(K).toInt(), user,
        QDateTime::currentDateTime().toString(Qt::ISODate));
    q.exec();
    // One inserted or updated row means the part is now in the basket.
    return q.changes() == 1;
}

} // namespace dovrek::server
