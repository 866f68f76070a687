/*
 * Builds the new-products and campaign part lists. One SELECT per list feeds both the ordered part
 * numbers and the badge count, so the two cannot disagree. partListRecords turns the numbers into
 * priced stock records through stockRecords. It adds a discount column, and for the campaign list
 * also the list price before the campaign.
 */
#include "partlists.h"

#include "appserver/storage/db.h"
#include "stockrecords.h"
#include "wire/stockrecord.h"

#include <cmath>
#include <string>

namespace dovrek::server {

namespace {

// The one statement per list; the campaign list's one parameter is today's date.
const char *selection(PartList list)
{
    switch (list) {
    case PartList::New:
        return "SELECT s.stokno FROM stoklar s WHERE s.yeni = 1 AND s.aktif = 1";
    case PartList::Campaign:
        // DISTINCT keeps a part that is in several running campaigns to one row; ?1 is the date
        // compared with each campaign's start and end.
        return "SELECT DISTINCT f.stokno FROM kampanya_fiyatlari f "
               "JOIN kampanyalar k ON k.kampanyano = f.kampanyano "
               "JOIN stoklar s ON s.stokno = f.stokno "
               "WHERE k.aktif = 1 AND s.aktif = 1 AND ?1 BETWEEN k.baslangic AND k.bitis";
    }
    return "";
}

const char *order(PartList list)
{
    // Kept apart from selection so that partListCount can count the bare statement without any
    // ordering.
    return list == PartList::New ? " ORDER BY s.eklenme_tarihi DESC, s.stokno" : " ORDER BY f.stokno";
}

} // namespace

std::vector<qint64> partListNumbers(Db &db, PartList list, const QString &today)
{
    auto q = db.query(std::string(selection(list)) + order(list));
    if (list == PartList::Campaign)
        q.bind(1, today);
    std::vector<qint64> out;
    while (q.next())
        out.push_back(q.toInt64(0));
    return out;
}

int partListCount(Db &db, PartList list, const QString &today)
{
    auto q = db.query(std::string("SELECT COUNT(*) FROM (") + selection(list) + ") AS listed");
    if (list == PartList::Campaign)
        q.bind(1, today);
    return q.next() ? q.toInt(0) : 0;
}

std::shared_ptr<const TableData> partListRecords(Db &db, const AccountPricing &pricing, PartList list)
{
    std::vector<qint64> numbers;
    // On the campaign list, pricing that allows no campaigns leaves the part numbers empty; the
    // new list is always looked up.
    if (list == PartList::New || pricing.campaignsAllowed())
        numbers = partListNumbers(db, list, pricing.today());
    // The columns are shared with the stock records' answer, not copied.
    auto table = std::make_shared<TableData>(*stockRecords(db, pricing, numbers));

    using enum StockRecord::Field;
    const auto &c = table->columns;
    Column discount(FieldDef{QStringLiteral("INDIRIM"), FieldType::Double});
    Column before(FieldDef{QStringLiteral("ESKIFIYAT"), FieldType::Double});
    discount.reserve(table->rowCount);
    before.reserve(table->rowCount);
    for (int r = 0; r < table->rowCount; ++r) {
        const double listPrice = c[LISTEFIYAT1].doubleAt(r);
        const double net = c[NETFIYAT].doubleAt(r);
        // The percentage is rounded to two decimals. For example, list 30 and net 20 give 1 −
        // 0.6667 = 0.3333; times 10000 this rounds to 3333, and divided by 100 it is 33.33. A list
        // price of zero or less gives 0.
        discount.appendDouble(listPrice > 0 ? std::round((1.0 - net / listPrice) * 10000.0) / 100.0 : 0.0);
        before.appendDouble(listPrice);
    }
    table->columns.push_back(std::move(discount));
    // ESKIFIYAT is filled for every list, but only the campaign answer carries it.
    if (list == PartList::Campaign)
        table->columns.push_back(std::move(before));
    return table;
}

} // namespace dovrek::server
