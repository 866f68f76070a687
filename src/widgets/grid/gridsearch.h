#pragma once

#include <QStringView>

#include <vector>

namespace dovrek {

class GridModel;

// Incremental search: the first position in rows, from `from` on and wrapping round, whose text in
// column starts with text (case and Turkish letters folded); -1 when none does.
int findRowStartingWith(const GridModel &model, const std::vector<int> &rows, int column, QStringView text, int from);

} // namespace dovrek
