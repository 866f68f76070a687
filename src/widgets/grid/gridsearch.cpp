/*
 * Finds the next position in a view-ordered row list whose cell text starts with the typed text
 * under Turkish case folding, searching forward from a position and wrapping round.
 */
#include "gridsearch.h"

#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridtext.h"

namespace dovrek {

int findRowStartingWith(const GridModel &model, const std::vector<int> &rows, int column, QStringView text, int from)
{
    const int n = int(rows.size());
    if (n == 0 || text.isEmpty() || column < 0 || column >= model.columnCount())
        return -1;
    // A start past the end begins at the last position, a negative one at the first.
    from = qBound(0, from, n - 1);
    const Column *source = model.sourceColumn(column);
    const int field = model.fieldIndex(column);
    // Plain text columns are read directly; formatted ones through their display text.
    const bool direct = source && source->type() == FieldType::String && field >= 0
                     && model.dataset()->fields(field)->displayFormat().isEmpty();
    for (int i = 0; i < n; ++i) {
        // With five rows and from 3, positions 3, 4, 0, 1, 2 are tried; the result is a position
        // in rows, not a source row.
        const int pos = (from + i) % n;
        const int row = rows[size_t(pos)];
        const QString cell = direct ? source->stringAt(row) : model.displayText(row, column);
        if (startsWithTurkish(cell, text))
            return pos;
    }
    return -1;
}

} // namespace dovrek
