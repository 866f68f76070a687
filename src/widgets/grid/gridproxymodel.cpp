/*
 * Presents a GridModel's rows filtered and sorted as a flat table: m_rows maps each proxy row to a
 * source row and m_inverse maps each source row back, or to -1 when filtered out. rebuild applies
 * the filters through per-value marks in m_allowed, sorts by m_sortColumn and then rebuilds the
 * inverse; filter changes, a new source and source resets all run it inside a model reset.
 * Per-column value ids and text ranks are built lazily on first use and dropped when the source
 * resets or dataChanged touches their columns. A sort alone moves rows with a layout change, so
 * persistent indexes keep pointing at the same source cells.
 */
#include "gridproxymodel.h"

#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridtext.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <type_traits>

namespace dovrek {

GridProxyModel::GridProxyModel(QObject *parent)
    : QAbstractProxyModel(parent)
{
}

void GridProxyModel::setSourceModel(QAbstractItemModel *model)
{
    // qobject_cast yields null for a model that is not a GridModel; outside debug builds the
    // assertion is compiled out, so such a model is installed as no source at all.
    auto *grid = qobject_cast<GridModel *>(model);
    Q_ASSERT_X(grid || !model, "GridProxyModel", "the source must be a GridModel");
    beginResetModel();
    // Only the connections from the old grid to this object are dropped, so a replaced source can
    // no longer reach these slots.
    if (m_grid)
        disconnect(m_grid, nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(grid);
    m_grid = grid;
    // Filters, caches and the sort column are keyed by column number and mean nothing for another
    // source.
    m_filters.clear();
    m_textRanks.clear();
    m_valueIndexes.clear();
    m_sortColumn = -1;
    if (m_grid) {
        connect(m_grid, &QAbstractItemModel::modelAboutToBeReset, this, &GridProxyModel::sourceAboutToBeReset);
        connect(m_grid, &QAbstractItemModel::modelReset, this, &GridProxyModel::sourceReset);
        connect(m_grid, &QAbstractItemModel::dataChanged, this, &GridProxyModel::sourceDataChanged);
        connect(m_grid, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    }
    // Built inside the reset bracket, so views never read m_rows half built.
    rebuild();
    endResetModel();
}

QModelIndex GridProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    // Rows are checked against the filtered count, not the source's, and the index carries no
    // internal pointer since the table is flat.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GridProxyModel::parent(const QModelIndex &) const { return {}; }

QModelIndex GridProxyModel::sibling(int row, int column, const QModelIndex &) const
{
    return index(row, column);
}

bool GridProxyModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

int GridProxyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GridProxyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_grid ? 0 : m_grid->columnCount();
}

QModelIndex GridProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    // A valid index's row can still be stale after a rebuild, hence the bound against the current
    // row count.
    if (!proxyIndex.isValid() || !m_grid || proxyIndex.row() >= rowCount())
        return {};
    return m_grid->index(m_rows[size_t(proxyIndex.row())], proxyIndex.column());
}

QModelIndex GridProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // Goes through m_inverse, so a source row that is filtered out maps to an invalid index.
    const int row = proxyRow(sourceIndex.row());
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QVariant GridProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_grid)
        return {};
    if (orientation == Qt::Horizontal)
        return m_grid->headerData(section, orientation, role);
    return QAbstractProxyModel::headerData(section, orientation, role);
}

int GridProxyModel::proxyRow(int sourceRow) const
{
    // A source row past m_inverse, as when the source grew before a rebuild, reads as filtered
    // out.
    if (sourceRow < 0 || size_t(sourceRow) >= m_inverse.size())
        return -1;
    return m_inverse[size_t(sourceRow)];
}

QString GridProxyModel::filterKey(int sourceRow, int column) const
{
    // Columns backed by a typed source column use its stored string as key; the others fall back
    // to the text the grid displays.
    if (const Column *c = m_grid->sourceColumn(column))
        return c->stringAt(sourceRow);
    return m_grid->displayText(sourceRow, column);
}

bool GridProxyModel::accepts(int sourceRow) const
{
    // Each filtered column's mark for the row's value id decides; one 0 rejects the row. With no
    // filters the loop is empty and every row passes.
    for (const auto &[column, allowed] : m_allowed)
        if (!allowed[size_t(valueIndex(column).idOfRow[size_t(sourceRow)])])
            return false;
    return true;
}

// Returning a reference into the unordered_map holds while other columns are added, since
// rehashing does not move elements; forgetColumns or a clear ends it.
const GridProxyModel::ValueIndex &GridProxyModel::valueIndex(int column) const
{
    auto found = m_valueIndexes.find(column);
    if (found != m_valueIndexes.end())
        return found->second;
    ValueIndex index;
    const int n = m_grid->rowCount();
    index.idOfRow.resize(size_t(n));
    // Ids are dense, in order of first appearance: values 5, 7, 5, null give ids 0, 1, 0, 2 and
    // firstRowOfId {0, 1, 3}.
    const auto newId = [&](int row) {
        index.firstRowOfId.push_back(row);
        return int(index.firstRowOfId.size()) - 1;
    };
    const Column *c = m_grid->sourceColumn(column);
    const FieldType type = c ? c->type() : FieldType::String;
    if (c && (type == FieldType::Int32 || type == FieldType::Int64 || type == FieldType::Boolean || type == FieldType::Date)) {
        // One text per number for these: numbered by value, without writing the texts.
        std::unordered_map<int64_t, int> ids;
        // All nulls share one id, apart from every number, 0 included.
        int nullId = -1;
        for (int r = 0; r < n; ++r) {
            if (c->isNull(r)) {
                index.idOfRow[size_t(r)] = nullId < 0 ? (nullId = newId(r)) : nullId;
                continue;
            }
            // The placeholder 0 is stored only for a new value and is replaced at once by a fresh
            // id.
            const auto [it, added] = ids.try_emplace(c->intAt(r), 0);
            if (added)
                it->second = newId(r);
            index.idOfRow[size_t(r)] = it->second;
        }
    } else {
        // Texts read in place; equal texts of a loaded column often share their storage, which
        // answers before any hashing.
        const std::vector<QString> *texts = c && type == FieldType::String ? &std::get<std::vector<QString>>(c->storage()) : nullptr;
        QHash<QString, int> ids;
        struct Seen {
            const QChar *data = nullptr;
            qsizetype size = 0;
            int id = 0;
        };
        // A 64-slot cache keyed by the address of a text's characters: a row whose text shares
        // storage with a recent one gets its id without hashing.
        std::array<Seen, 64> seen{};
        for (int r = 0; r < n; ++r) {
            const QString key = texts ? (*texts)[size_t(r)] : filterKey(r, column);
            // The address, shifted past its low bits, picks the slot.
            Seen &s = seen[(quintptr(key.constData()) >> 4) % seen.size()];
            // Only stored texts take the shortcut: strings from filterKey are temporaries whose
            // freed buffer may come back at the same address with other content. Empty texts
            // always go through the hash.
            if (texts && s.data == key.constData() && s.size == key.size() && !key.isEmpty()) {
                index.idOfRow[size_t(r)] = s.id;
                continue;
            }
            auto it = ids.constFind(key);
            if (it == ids.constEnd())
                it = ids.insert(key, newId(r));
            index.idOfRow[size_t(r)] = it.value();
            // The slot always holds the latest text that hashed to it.
            s = {key.constData(), key.size(), it.value()};
        }
    }
    return m_valueIndexes.emplace(column, std::move(index)).first->second;
}

void GridProxyModel::forgetColumns(int first, int last)
{
    // erase returns the next element, so the loop advances without using an erased iterator.
    for (auto it = m_textRanks.begin(); it != m_textRanks.end();)
        it = it->first >= first && it->first <= last ? m_textRanks.erase(it) : std::next(it);
    for (auto it = m_valueIndexes.begin(); it != m_valueIndexes.end();)
        it = it->first >= first && it->first <= last ? m_valueIndexes.erase(it) : std::next(it);
}

// The filters as a mark per value of their column, so a row is checked without its text.
void GridProxyModel::updateAllowed()
{
    m_allowed.clear();
    for (auto it = m_filters.cbegin(); it != m_filters.cend() && m_grid; ++it) {
        const ValueIndex &index = valueIndex(it.key());
        std::vector<uint8_t> allowed(index.firstRowOfId.size(), 0);
        for (size_t id = 0; id < allowed.size(); ++id)
            allowed[id] = it.value().contains(filterKey(index.firstRowOfId[id], it.key())) ? 1 : 0;
        m_allowed.emplace(it.key(), std::move(allowed));
    }
}

void GridProxyModel::rebuild()
{
    m_rows.clear();
    const int n = m_grid ? m_grid->rowCount() : 0;
    m_rows.reserve(size_t(n));
    updateAllowed();
    // Without filters every row is kept, in dataset order, before the sort.
    if (m_filters.isEmpty()) {
        for (int r = 0; r < n; ++r)
            m_rows.push_back(r);
    } else {
        for (int r = 0; r < n; ++r)
            if (accepts(r))
                m_rows.push_back(r);
    }
    // With m_sortColumn -1, sortByColumn leaves the rows in dataset order.
    sortRows(m_rows);
    // The inverse records sorted positions, so it must follow the sort.
    rebuildInverse();
}

void GridProxyModel::rebuildInverse()
{
    // Every source row starts as filtered out; only kept rows get a position.
    m_inverse.assign(m_grid ? size_t(m_grid->rowCount()) : 0, -1);
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_inverse[size_t(m_rows[i])] = int(i);
}

namespace {

// Stable, so equal values keep the dataset's order in both directions.
template<class Less>
void stableSort(std::vector<int> &rows, bool descending, Less less)
{
    // Swapping the arguments, rather than reversing an ascending result, keeps ties in the order
    // given in both directions.
    if (descending)
        std::stable_sort(rows.begin(), rows.end(), [&less](int a, int b) { return less(b, a); });
    else
        std::stable_sort(rows.begin(), rows.end(), less);
}

// Nulls come first in ascending order.
template<class Less>
auto nullsFirst(const std::vector<uint8_t> &nulls, Less less)
{
    // Holds nulls by reference, so the vector must outlive the comparator. Two nulls compare equal
    // and keep their order; since descending swaps the arguments, nulls come last then.
    return [&nulls, less](int a, int b) {
        if (nulls[size_t(a)] != nulls[size_t(b)])
            return nulls[size_t(a)] > nulls[size_t(b)];
        return !nulls[size_t(a)] && less(a, b);
    };
}

template<class Less>
void sortColumn(std::vector<int> &rows, bool descending, const std::vector<uint8_t> &nulls, Less less)
{
    if (nulls.empty())
        stableSort(rows, descending, less);
    else
        stableSort(rows, descending, nullsFirst(nulls, less));
}

// Rows in ascending order of rank, equal ranks in the order given: a counting sort, linear time.
// Descending reverses the ranks, not the rows, so ties keep the dataset's order both ways. A null
// text sorts before every text, as nulls do in the other columns.
void sortByRank(std::vector<int> &rows, bool descending, const std::vector<int> &rank, const std::vector<uint8_t> &nulls)
{
    // Only the ranks of the rows given matter, so the buckets fit the subset.
    int maxRank = 0;
    for (int r : rows)
        maxRank = std::max(maxRank, rank[size_t(r)]);
    const auto bucket = [&](int r) {
        // A null goes to bucket 0 and rank k to k + 1; descending mirrors that. With maxRank 2: a
        // null goes to 0 ascending and 3 descending, rank 2 to 3 ascending and 0 descending.
        const int k = nulls.empty() || !nulls[size_t(r)] ? rank[size_t(r)] + 1 : 0;
        return descending ? maxRank + 1 - k : k;
    };
    // Buckets run from 0 to maxRank + 1; counts go in one slot higher, so after the running sum
    // start[b] is the number of rows in buckets below b.
    std::vector<int> start(size_t(maxRank) + 3, 0);
    for (int r : rows)
        ++start[size_t(bucket(r)) + 1];
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<int> out(rows.size());
    for (int r : rows)
        out[size_t(start[size_t(bucket(r))]++)] = r;
    rows = std::move(out);
}

// Rows go back to the dataset's order first, so ties keep it. ranks, when given, are the column's
// text ranks over all rows, from an earlier sort.
void sortByColumn(const GridModel *grid, int column, bool desc, std::vector<int> &rows, const std::vector<int> *ranks = nullptr)
{
    if (grid) {
        // rows is a subset of the dataset's rows: put back in order in linear time.
        std::vector<uint8_t> present(size_t(grid->rowCount()), 0);
        for (int r : rows)
            present[size_t(r)] = 1;
        rows.clear();
        for (size_t r = 0; r < present.size(); ++r)
            if (present[r])
                rows.push_back(int(r));
    }
    // Column -1 or one out of range leaves the rows in dataset order.
    if (column < 0 || !grid || column >= grid->columnCount())
        return;
    const Column *col = grid->sourceColumn(column);
    // Without a typed source column only a column with text can be sorted; any other stays in
    // dataset order.
    if (!col) {
        if (!grid->column(column).text)
            return;
        if (ranks) {
            // The given ranks cover all rows; only those of the rows present are read.
            sortByRank(rows, desc, *ranks, {});
            return;
        }
        // Sized to the whole dataset because turkishRanks indexes texts by row number; only the
        // given rows are filled.
        std::vector<QString> texts(size_t(grid->rowCount()));
        for (int r : rows)
            texts[size_t(r)] = grid->displayText(r, column);
        sortByRank(rows, desc, turkishRanks(texts, rows), {});
        return;
    }
    const std::vector<uint8_t> &nulls = col->nulls();
    // Text storage sorts by rank with the column's nulls; any other storage compares stored values
    // with <, nulls first.
    std::visit(
        [&](const auto &v) {
            using T = typename std::decay_t<decltype(v)>::value_type;
            if constexpr (std::is_same_v<T, QString>)
                sortByRank(rows, desc, ranks ? *ranks : turkishRanks(v, rows), nulls);
            else
                sortColumn(rows, desc, nulls, [&v](int a, int b) { return v[size_t(a)] < v[size_t(b)]; });
        },
        col->storage());
}

} // namespace

// Mirrors the choice sortByColumn makes, so ranks are worked out only for columns that will use
// them.
bool GridProxyModel::sortsByText(int column) const
{
    if (!m_grid || column < 0 || column >= m_grid->columnCount())
        return false;
    if (const Column *c = m_grid->sourceColumn(column))
        return c->type() == FieldType::String;
    return bool(m_grid->column(column).text);
}

const std::vector<int> &GridProxyModel::textRanks(int column) const
{
    // Ranks over every row serve any filtered subset later.
    auto found = m_textRanks.find(column);
    if (found != m_textRanks.end())
        return found->second;
    std::vector<int> all(size_t(m_grid->rowCount()));
    for (size_t r = 0; r < all.size(); ++r)
        all[r] = int(r);
    std::vector<int> ranks;
    if (const Column *c = m_grid->sourceColumn(column)) {
        // Reached only after sortsByText, which for a typed column requires the String type.
        ranks = turkishRanks(std::get<std::vector<QString>>(c->storage()), all);
    } else {
        std::vector<QString> texts(all.size());
        for (int r : all)
            texts[size_t(r)] = m_grid->displayText(r, column);
        ranks = turkishRanks(texts, all);
    }
    return m_textRanks.emplace(column, std::move(ranks)).first->second;
}

void GridProxyModel::sortRows(std::vector<int> &rows) const
{
    // A text column's order is worked out once per content: turning the order round, sorting it
    // again after a filter or coming back to it costs a counting sort.
    const std::vector<int> *ranks = sortsByText(m_sortColumn) ? &textRanks(m_sortColumn) : nullptr;
    sortByColumn(m_grid, m_sortColumn, m_sortOrder == Qt::DescendingOrder, rows, ranks);
}

void GridProxyModel::sort(int column, Qt::SortOrder order)
{
    if (!m_grid)
        return;
    // Column -1 always passes; otherwise an out-of-range or unsortable column, or a computed one
    // with no text while rows exist, leaves the sort as it was.
    if (column >= 0) {
        if (column >= m_grid->columnCount() || !m_grid->column(column).sortable)
            return;
        const GridColumn &c = m_grid->column(column);
        if (!m_grid->sourceColumn(column) && !c.text && m_grid->rowCount() > 0)
            return;
    }
    // The same column and order again emits nothing.
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    resortKeepingPersistent();
}

void GridProxyModel::resortKeepingPersistent()
{
    // A layout change, not a reset: selection and the current index follow their rows through
    // persistent indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::pair<int, int>> sources;
    sources.reserve(size_t(before.size()));
    // Each persistent index is remembered by source row and column before the proxy rows move.
    for (const QModelIndex &i : before)
        sources.emplace_back(m_rows[size_t(i.row())], i.column());
    sortRows(m_rows);
    rebuildInverse();
    QModelIndexList after;
    after.reserve(before.size());
    for (const auto &[row, col] : sources)
        after << index(proxyRow(row), col);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridProxyModel::setColumnFilter(int column, const QStringList &keys)
{
    // An invalid column is ignored without any signal.
    if (!m_grid || column < 0 || column >= m_grid->columnCount())
        return;
    beginResetModel();
    // An empty key list removes the column's filter instead of hiding every row.
    if (keys.isEmpty())
        m_filters.remove(column);
    else
        m_filters.insert(column, QSet<QString>(keys.cbegin(), keys.cend()));
    rebuild();
    endResetModel();
    // Sent after the reset ends, so listeners see the new rows.
    emit filtersChanged();
}

void GridProxyModel::clearColumnFilter(int column)
{
    // Skips the reset when the column has no filter.
    if (m_filters.contains(column))
        setColumnFilter(column, {});
}

void GridProxyModel::clearFilters()
{
    if (m_filters.isEmpty())
        return;
    beginResetModel();
    m_filters.clear();
    rebuild();
    endResetModel();
    emit filtersChanged();
}

QStringList GridProxyModel::columnFilter(int column) const
{
    // A column without a filter yields an empty set, so an empty list; sorting makes the set's
    // order stable.
    const QSet<QString> keys = m_filters.value(column);
    QStringList list(keys.cbegin(), keys.cend());
    list.sort();
    return list;
}

std::vector<GridProxyModel::FilterValue> GridProxyModel::distinctValues(int column, int limit) const
{
    std::vector<FilterValue> out;
    if (!m_grid || column < 0 || column >= m_grid->columnCount())
        return out;
    // One row per distinct value, its first occurrence; sorted ascending like the column, then cut
    // to limit. Their filterKey texts are the keys updateAllowed tests, so passing them back to
    // setColumnFilter selects those rows.
    std::vector<int> rows = valueIndex(column).firstRowOfId;
    // Listed in the column's own order: numbers by value, texts alphabetically.
    sortByColumn(m_grid, column, false, rows);
    if (rows.size() > size_t(limit))
        rows.resize(size_t(limit));
    out.reserve(rows.size());
    for (int r : rows)
        out.push_back({filterKey(r, column), m_grid->displayText(r, column)});
    return out;
}

void GridProxyModel::sourceAboutToBeReset()
{
    // Opens the reset that sourceReset closes; the caches go now because the data is about to be
    // replaced.
    beginResetModel();
    m_textRanks.clear();
    m_valueIndexes.clear();
}

void GridProxyModel::sourceReset()
{
    // Filters name values; they survive a reload as a column's filter does.
    rebuild();
    endResetModel();
}

void GridProxyModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    const int firstCol = topLeft.column();
    const int lastCol = bottomRight.column();
    // Caches of unchanged columns stay valid.
    forgetColumns(firstCol, lastCol);
    bool affectsFilter = false;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it)
        affectsFilter |= it.key() >= firstCol && it.key() <= lastCol;
    const bool affectsSort = m_sortColumn >= firstCol && m_sortColumn <= lastCol;

    if (affectsFilter) {
        // The changed columns' value indexes were dropped above, so their marks are recomputed
        // from the new values.
        updateAllowed(); // the changed values may have new numbers
        bool membershipChanged = false;
        // Compares, for the changed rows only, whether a row passes now with whether it is shown;
        // the first difference forces a full reset and stops the scan.
        for (int r = topLeft.row(); r <= bottomRight.row() && !membershipChanged; ++r)
            membershipChanged = accepts(r) != (proxyRow(r) >= 0);
        if (membershipChanged) {
            beginResetModel();
            rebuild();
            endResetModel();
            return;
        }
    }
    // Membership held, so a change in the sort column only moves rows, keeping persistent indexes.
    if (affectsSort)
        resortKeepingPersistent();
    // One signal per shown row, since rows adjacent in the source may lie apart in the proxy;
    // proxyRow already reflects any resort.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const int p = proxyRow(r);
        if (p >= 0)
            emit dataChanged(index(p, firstCol), index(p, lastCol), roles);
    }
}

} // namespace dovrek
