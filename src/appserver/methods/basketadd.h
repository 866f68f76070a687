#pragma once

#include "data/tabledata.h"

namespace dovrek::server {

class Db;

// Puts a quantity of a part into an account's basket, priced as the stock record row of parts
// says (stockRecords, priced for that account): a new ticked line, or the quantity added to the
// part's line. false, with nothing written, when the quantity or the line it makes is not a whole
// 1 to 10,000. Every way into the basket goes through here.
bool addToBasket(Db &db, int carino, const TableData &parts, int row, double quantity, int user);

} // namespace dovrek::server
