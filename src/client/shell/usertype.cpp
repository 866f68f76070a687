/*
 * Turns a user type into the window changes and column rules it needs, and applies those rules to
 * grids. userTypeAdaptation builds a fresh UserTypeAdaptation on each call; TForm1 appends its
 * columns to the rules it keeps. The two applyColumnRules overloads later filter those rules by
 * grid and apply them, either to a column list before a grid is built or to an existing GridView.
 */
#include "client/shell/usertype.h"

#include "widgets/grid/gridview.h"
#include "wire/records.h"

namespace dovrek {

UserTypeAdaptation userTypeAdaptation(int musteriTipi)
{
    UserTypeAdaptation a;
    // shown makes a column visible and offered by the chooser; hidden makes it invisible and not
    // offered.
    const auto shown = [&a](UserGrid g, const char *field) {
        a.columns.push_back({g, QString::fromLatin1(field), true, true});
    };
    const auto hidden = [&a](UserGrid g, const char *field) {
        a.columns.push_back({g, QString::fromLatin1(field), false, false});
    };
    // Types 1 and 2 share the salesperson rules: type 1 gets 14 rules (4 KALAN, 6 order columns, 1
    // ELDEKI on OrderMovements, 3 on Balances), and type 2 gets ILKFIYAT as a 15th. Type 3 gets 3
    // rules and type 4 gets 4; any other value returns everything unset and empty.
    switch (UserType(musteriTipi)) {
    case UserType::Salesperson:
    case UserType::SalespersonWithPrices:
        a.musteritusVisible = true;
        a.raporlarVisible = true;
        for (UserGrid g : {UserGrid::Stock, UserGrid::Campaign, UserGrid::Basket, UserGrid::NewProducts})
            shown(g, "KALAN");
        for (UserGrid g : {UserGrid::Stock, UserGrid::NewProducts, UserGrid::Campaign}) {
            shown(g, "ALINANSIPARIS");
            shown(g, "VERILENSIPARIS");
        }
        shown(UserGrid::OrderMovements, "ELDEKI");
        for (const char *f : {"ELDEKI", "ALINANSIPARIS", "VERILENSIPARIS"})
            shown(UserGrid::Balances, f);
        if (mayChangePrices(musteriTipi))
            shown(UserGrid::Balances, "ILKFIYAT");
        break;
    case UserType::Customer:
        a.raporlarVisible = false;
        for (UserGrid g : {UserGrid::Basket, UserGrid::OrderMovements, UserGrid::Balances})
            hidden(g, "DURUM");
        break;
    case UserType::CustomerWithoutCampaigns:
        a.raporlarVisible = false;
        a.hideCampaignTab = true;
        for (UserGrid g : {UserGrid::Stock, UserGrid::NewProducts}) {
            hidden(g, "K");
            hidden(g, "KAMPFIYAT");
        }
        break;
    default:
        break;
    }
    return a;
}

void applyColumnRules(const std::vector<ColumnRule> &rules, UserGrid grid, std::vector<GridColumn> &columns)
{
    // Rules run in order, so when two rules name the same field, the later one wins; a rule
    // matches every column whose field equals it case-insensitively.
    for (const ColumnRule &r : rules) {
        if (r.grid != grid)
            continue;
        for (GridColumn &c : columns) {
            if (c.field.compare(r.field, Qt::CaseInsensitive) == 0) {
                c.visible = r.visible;
                c.customizable = r.customizable;
            }
        }
    }
}

void applyColumnRules(const std::vector<ColumnRule> &rules, UserGrid grid, GridView &view)
{
    for (const ColumnRule &r : rules) {
        if (r.grid != grid)
            continue;
        // A rule whose field the view lacks is skipped; restoreColumnVisibility runs after all
        // rules so that the stored choices see the final customizable flags.
        if (GridViewColumn *c = view.column(r.field)) {
            c->setVisible(r.visible);
            c->setCustomizable(r.customizable);
        }
    }
    view.restoreColumnVisibility();
}

} // namespace dovrek
