#pragma once

#include "data/tabledata.h"

#include <QString>

#include <memory>
#include <vector>

namespace dovrek::server {

class AccountPricing;
class Db;

// Which parts the new-products and the campaign lists hold. The lists and the tab badges
// (BalonGetir) select with the same statement, so a badge always counts its list's rows.
enum class PartList { New, Campaign };

// The part numbers of the list, in the order it shows them: new parts newest first, campaign
// parts by number. `today` decides which campaigns run.
std::vector<qint64> partListNumbers(Db &db, PartList list, const QString &today);
int partListCount(Db &db, PartList list, const QString &today);

// The list's answer: the stock record of each part priced for the account, plus INDIRIM (the
// percentage the net price lies under the list price) and, for the campaign list, ESKIFIYAT (the
// list price before the campaign; FIYAT is the campaign price).
std::shared_ptr<const TableData> partListRecords(Db &db, const AccountPricing &pricing, PartList list);

} // namespace dovrek::server
