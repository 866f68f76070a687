#pragma once

#include "data/tabledata.h"

#include <QString>

#include <memory>
#include <unordered_map>

namespace dovrek::server {

class Db;
class Query;

// What is still to deliver of an order line, as SQL over the line "l" and its order "o": the
// ordered quantity less what was delivered and what was cancelled, of an order not cancelled.
// The balances list and the balances badge count the same lines.
inline constexpr const char *kOpenLineSql =
    "(l.miktar - l.teslim_miktari - l.iptal_miktari > 0 AND o.durum <> 9)";

// The state of an order (siparisler.durum) as the client shows it.
QString orderStateText(int durum);

// An order's totals over its ordered quantities, rounded as the basket rounds them: the net and
// the tax are the sums of the lines' rounded amounts.
struct OrderTotals {
    double net = 0, tax = 0;
    double total() const;
};
// The totals of every order the rows name; the query's columns are siparisno, miktar, birimfiyat,
// ind1, ind2, ind3, ind4, kdv (kOrderLineAmountColumns over the line "l").
inline constexpr const char *kOrderLineAmountColumns = "l.siparisno, l.miktar, l.birimfiyat, l.ind1, l.ind2, l.ind3, l.ind4, l.kdv";
std::unordered_map<int, OrderTotals> orderTotals(Query &lines);

// Which lines of an account an answer lists.
enum class LineSelection {
    Order,       // of one order (key: the order number), in line order
    Movements,   // of every order, or of one part (key: the part number, 0 for all), newest first
    OpenBalances // what is still to deliver (kOpenLineSql), newest first; key unused
};

// The one order-line answer of the three line lists, priced as the basket prices its lines.
std::shared_ptr<TableData> orderLines(Db &db, int carino, LineSelection selection, int key = 0);

} // namespace dovrek::server
