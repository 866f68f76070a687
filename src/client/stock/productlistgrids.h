#pragma once

#include "widgets/grid/gridcolumn.h"
#include "widgets/grid/gridview.h"

#include <vector>

namespace dovrek {

// The new-products grid `cxGrid6` (view `cxGridDBTableView5`): 31 columns of the stock record,
// list and campaign prices side by side, rows of 40 px, odd rows grey, 13 px Tahoma.
GridOptions newProductsGridOptions();
std::vector<GridColumn> newProductsColumns();

// The campaign grid `cxkampanyali` (view `cxGridDBTableViewkampanyali`): 33 columns, the list
// price before the campaign (ESKIFIYAT) beside the campaign price (FIYAT), wrapped text, even rows
// grey, 11 px Arial.
GridOptions campaignGridOptions();
std::vector<GridColumn> campaignColumns();

} // namespace dovrek
