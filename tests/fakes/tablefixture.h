#pragma once

// Small tables for tests, written as one list of (field, type, value) per row.

#include "data/tabledata.h"

#include <QVariant>

#include <initializer_list>
#include <tuple>

namespace dovrek::test {

using Cell = std::tuple<const char *, FieldType, QVariant>;

// One record with the given fields, in the given order.
inline TableData oneRow(std::initializer_list<Cell> cells)
{
    TableData t;
    for (const auto &[name, type, value] : cells) {
        Column c(FieldDef{QLatin1String(name), type});
        c.appendNull();
        c.setVariant(0, value);
        t.columns.push_back(c);
    }
    t.rowCount = 1;
    return t;
}

} // namespace dovrek::test
