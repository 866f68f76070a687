#pragma once

#include "widgets/grid/gridsummary.h"

#include <QString>

#include <vector>

namespace dovrek {

class GridModel;

// What a grid puts into a workbook: its shown columns in their order, its rows in view order
// (all of them, whatever is selected or scrolled to), grouped or not, and its footer.
struct GridExportData {
    const GridModel *model = nullptr;
    std::vector<int> columns;      // model columns, left to right
    std::vector<int> columnWidths; // pixels, one per entry of columns
    std::vector<int> rows;         // dataset rows in view order; all rows of a grouped grid too
    bool grouped = false;
    std::vector<GridGroup> groups; // when grouped: written group by group, expanded, with footers
    std::vector<QString> groupTitles;
    bool footer = false;
};

// Writes an .xlsx workbook: captions, then the rows with numbers and dates as native cell values
// (money fields keep a two-decimal number format), then the summaries. False with a reason when
// the file cannot be written.
bool exportXlsx(const GridExportData &data, const QString &fileName, QString *error = nullptr);

} // namespace dovrek
