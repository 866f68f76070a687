#pragma once

#include "appserver/pricing.h"
#include "data/tabledata.h"

#include <QDate>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace dovrek::server {

class Db;

// What prices one account: its discount rates by make and group, and whether campaigns apply.
class AccountPricing {
public:
    // User type 4 (customers without campaigns) gets no campaign prices.
    static AccountPricing load(Db &db, int carino, int userType, QDate today = QDate::currentDate());

    // The most specific rates win: make and group, then make, then group, then the account's own.
    std::array<double, 4> ratesFor(int markano, int anagrupno) const;
    bool campaignsAllowed() const { return m_campaignsAllowed; }
    const QString &today() const { return m_today; }

private:
    std::map<std::pair<int, int>, std::array<double, 4>> m_rates;
    bool m_campaignsAllowed = true;
    QString m_today;
};

// The stock record every part list answers (search, new parts, campaign parts), priced for one
// account, rows in the order of the given part numbers; unknown or inactive parts are left out.
std::shared_ptr<const TableData> stockRecords(Db &db, const AccountPricing &pricing, const std::vector<qint64> &stoknos);

} // namespace dovrek::server
