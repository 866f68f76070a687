#pragma once

#include "widgets/grid/gridcolumn.h"

#include <QString>

#include <optional>
#include <vector>

namespace dovrek {

class GridView;

// The grids whose columns depend on the user type.
enum class UserGrid { Stock, Campaign, Basket, NewProducts, OrderMovements, Balances };

// One column made visible or hidden; `customizable` says whether the column chooser offers it.
struct ColumnRule {
    UserGrid grid;
    QString field;
    bool visible;
    bool customizable;

    friend bool operator==(const ColumnRule &, const ColumnRule &) = default;
};

// What the window changes for a user type (MusteriTipi): 1 and 2 salespeople, 3 customer,
// 4 customer without campaigns; any other value changes nothing.
struct UserTypeAdaptation {
    std::optional<bool> musteritusVisible; // "Başka Cari Seç"
    std::optional<bool> raporlarVisible;   // menu item R1
    bool hideCampaignTab = false;
    std::vector<ColumnRule> columns;
};
UserTypeAdaptation userTypeAdaptation(int musteriTipi);

// Salespeople with price rights (type 2) may change the price of an order balance.
inline bool mayChangePrices(int musteriTipi) { return musteriTipi == 2; }

// Applies the rules of one grid to its column list (by field, case-insensitive), for the grids
// that are built after sign-in.
void applyColumnRules(const std::vector<ColumnRule> &rules, UserGrid grid, std::vector<GridColumn> &columns);
// The same for a grid that already exists; the user's stored choices then apply to the columns
// that became customizable.
void applyColumnRules(const std::vector<ColumnRule> &rules, UserGrid grid, GridView &view);

} // namespace dovrek
