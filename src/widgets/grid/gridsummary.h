#pragma once

#include "widgets/grid/gridcolumn.h"

#include <QString>

#include <optional>
#include <vector>

namespace dovrek {

class GridModel;

// A footer's figure for one column over some dataset rows: the row count or the sum of the values.
// Nulls add nothing to a sum; a column without a summary has none.
std::optional<double> columnSummary(const GridModel &model, int column, const std::vector<int> &rows);

// The figure as the footer shows it: a count as a whole number; a sum in its field's display format
// (the money format after the money display rule), whole numbers plain, other numbers as money.
QString summaryText(const GridModel &model, int column, double value);

// Rows of one value of the grouping column, in the order they were given.
struct GridGroup {
    QString key;           // the value as compared
    QString text;          // the value as shown
    std::vector<int> rows; // dataset rows
};

// Splits rows (already in view order) by the value of column; groups ascend by that value.
std::vector<GridGroup> groupRows(const GridModel &model, int column, const std::vector<int> &rows);

} // namespace dovrek
