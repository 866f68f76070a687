/*
 * Works out footer figures and row groups for one GridModel column: columnSummary turns the
 * column's footer setting into a count or sum over given rows, summaryText formats that figure,
 * and groupRows splits rows by value and orders the groups.
 */
#include "gridsummary.h"

#include "data/money.h"
#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridtext.h"

#include <QHash>

#include <algorithm>

namespace dovrek {

namespace {

bool isWholeNumberType(FieldType t)
{
    return t == FieldType::Int32 || t == FieldType::Int64 || t == FieldType::Boolean;
}

bool isNumberType(FieldType t)
{
    // Anything but String, Bytes, Date and DateTime counts as a number, Boolean included.
    return t != FieldType::String && t != FieldType::Bytes && t != FieldType::Date && t != FieldType::DateTime;
}

} // namespace

std::optional<double> columnSummary(const GridModel &model, int column, const std::vector<int> &rows)
{
    if (column < 0 || column >= model.columnCount())
        return std::nullopt;
    switch (model.column(column).footer) {
    case FooterSummary::None:
        return std::nullopt;
    case FooterSummary::Count:
        // Counts every row given, nulls included.
        return double(rows.size());
    case FooterSummary::Sum:
        break;
    }
    const Column *c = model.sourceColumn(column);
    // A sum over a column without a typed source, or of a non-number type, is 0 rather than none.
    if (!c || !isNumberType(c->type()))
        return 0.0;
    double sum = 0;
    for (int r : rows)
        sum += c->doubleAt(r); // a null reads as 0
    return sum;
}

QString summaryText(const GridModel &model, int column, double value)
{
    // A count is always printed as a whole number.
    if (model.column(column).footer == FooterSummary::Count)
        return QString::number(qint64(value));
    const int field = model.fieldIndex(column);
    if (field >= 0 && model.dataset()) {
        const QString format = model.dataset()->fields(field)->displayFormat();
        if (!format.isEmpty())
            return formatFloat(format, value);
        // Whole-number types print without decimals: an Int32 sum of 1234 gives "1234".
        if (isWholeNumberType(model.dataset()->column(field).type()))
            return QString::number(qint64(value));
    }
    return moneyText(value);
}

std::vector<GridGroup> groupRows(const GridModel &model, int column, const std::vector<int> &rows)
{
    std::vector<GridGroup> groups;
    if (column < 0 || column >= model.columnCount())
        return groups;
    const Column *c = model.sourceColumn(column);
    const bool numeric = c && isNumberType(c->type());
    QHash<QString, size_t> byKey;
    std::vector<double> numbers; // the sort key of each group when numeric
    for (int r : rows) {
        // A typed column groups by its stored string; a computed one by its displayed text.
        const QString key = c ? c->stringAt(r) : model.displayText(r, column);
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            it = byKey.insert(key, groups.size());
            groups.push_back({key, model.displayText(r, column), {}});
            // A group's sort number comes from its first row; a null group gets 0 and sorts among
            // the zeros.
            numbers.push_back(numeric && !c->isNull(r) ? c->doubleAt(r) : 0.0);
        }
        groups[*it].rows.push_back(r);
    }
    std::vector<size_t> order(groups.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable, so groups with equal keys keep the order of their first appearance in rows.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return numeric ? numbers[a] < numbers[b] : compareTurkish(groups[a].text, groups[b].text) < 0;
    });
    std::vector<GridGroup> sorted;
    sorted.reserve(groups.size());
    // Groups are moved out; the unsorted vector is not read again.
    for (size_t i : order)
        sorted.push_back(std::move(groups[i]));
    return sorted;
}

} // namespace dovrek
