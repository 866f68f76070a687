#pragma once

#include "data/tabledata.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace dovrek {

// The lists of the quick order methods, built alike by the client, the tests and the benchmarks.
// QuickOrderMatch takes the codes as typed, one column KOD.
std::shared_ptr<const TableData> quickOrderCodes(const QStringList &codes);

// QuickOrderAdd takes part numbers and quantities, columns STOKNO and MIKTAR.
struct QuickOrderLine {
    int stokno = 0;
    double quantity = 0;
};
std::shared_ptr<const TableData> quickOrderLines(const std::vector<QuickOrderLine> &lines);

} // namespace dovrek
