/*
 * Presents the proxy's rows as a two-level tree grouped by the values of one column. rebuild gets
 * the groups from groupRows and fills m_where, a reverse map from dataset row to (group, position)
 * that indexOfRecord reads. Top-level row 2g is group g's heading and row 2g+1 is its footer. Only
 * headings have children, and each child's internalId holds its group plus one, so parent() finds
 * the heading by arithmetic alone. Any proxy reset, layout change or data change resets the whole
 * model, so no index outlives a change.
 */
#include "gridgroupmodel.h"

#include "widgets/grid/griddelegate.h"
#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridproxymodel.h"

namespace dovrek {

namespace {
// internalId of a top-level row; a child's internalId is its group + 1.
constexpr quintptr kTopLevel = 0;
} // namespace

GridGroupModel::GridGroupModel(GridProxyModel *proxy, int groupColumn, QObject *parent)
    : QAbstractItemModel(parent)
    , m_proxy(proxy)
    , m_column(groupColumn)
{
    // Any change of rows, order or values may move rows between groups: rebuild the whole tree.
    connect(proxy, &QAbstractItemModel::modelReset, this, &GridGroupModel::reset);
    // A sort or a reordering on the proxy can reorder rows inside groups, so the tree is rebuilt.
    connect(proxy, &QAbstractItemModel::layoutChanged, this, &GridGroupModel::reset);
    // An edited value can move its row into another group, so each dataChanged costs a full
    // rebuild rather than a cell update.
    connect(proxy, &QAbstractItemModel::dataChanged, this, &GridGroupModel::reset);
    // Captions and alignment come straight from the proxy, so its header signal is forwarded
    // unchanged.
    connect(proxy, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    // Built here without begin/endResetModel because no view can be attached yet.
    rebuild();
}

void GridGroupModel::reset()
{
    // The bracketing tells attached views that every index is invalid before m_groups and m_where
    // are replaced.
    beginResetModel();
    rebuild();
    endResetModel();
}

void GridGroupModel::rebuild()
{
    const GridModel *grid = m_proxy->gridModel();
    // groupRows receives the proxy's source rows, so the groups and the rows inside them follow
    // whatever rows and order the proxy gives.
    m_groups = grid ? groupRows(*grid, m_column, m_proxy->sourceRows()) : std::vector<GridGroup>{};
    // One slot per dataset row, not per visible row. Rows the proxy leaves out keep (-1, -1), and
    // indexOfRecord then returns an invalid index for them.
    m_where.assign(grid ? size_t(grid->rowCount()) : 0, {-1, -1});
    for (size_t g = 0; g < m_groups.size(); ++g)
        for (size_t i = 0; i < m_groups[g].rows.size(); ++i)
            m_where[size_t(m_groups[g].rows[i])] = {int(g), int(i)};
}

QString GridGroupModel::groupTitle(size_t group) const
{
    const GridColumn &c = m_proxy->gridModel()->column(m_column);
    // The heading reads caption, " : ", then the group's text: caption "City" and text "Ankara"
    // give "City : Ankara".
    return c.shownCaption() + QStringLiteral(" : ") + m_groups[group].text;
}

QModelIndex GridGroupModel::indexOfRecord(int datasetRow, int column) const
{
    if (datasetRow < 0 || size_t(datasetRow) >= m_where.size() || m_where[size_t(datasetRow)].first < 0)
        return {};
    const auto [g, i] = m_where[size_t(datasetRow)];
    // The row is the position inside the group and the internalId is group + 1: a record stored as
    // (2, 3) becomes row 3 under heading row 4.
    return createIndex(i, column, quintptr(g + 1));
}

QModelIndex GridGroupModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row < rowCount() ? createIndex(row, column, kTopLevel) : QModelIndex();
    // Only even top-level rows are headings with children; footers and data rows have none.
    if (parent.internalId() != kTopLevel || parent.row() % 2 != 0)
        return {};
    // Heading row 4 belongs to group 2.
    const int g = parent.row() / 2;
    if (size_t(row) >= m_groups[size_t(g)].rows.size())
        return {};
    return createIndex(row, column, quintptr(g + 1));
}

QModelIndex GridGroupModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kTopLevel)
        return {};
    // internalId 3 means group 2, whose heading is top-level row 4. The parent is always given in
    // column 0.
    return createIndex(int(child.internalId() - 1) * 2, 0, kTopLevel);
}

int GridGroupModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_groups.size()) * 2;
    // Only column 0 of a heading reports children, so only that cell carries the expandable
    // subtree.
    if (parent.internalId() != kTopLevel || parent.row() % 2 != 0 || parent.column() != 0)
        return 0;
    return int(m_groups[size_t(parent.row() / 2)].rows.size());
}

int GridGroupModel::columnCount(const QModelIndex &) const
{
    // Every level shows all of the proxy's columns, so header sections line up with the proxy's.
    return m_proxy->columnCount();
}

QVariant GridGroupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const GridModel *grid = m_proxy->gridModel();
    if (index.internalId() != kTopLevel) {
        // A child maps through its group to a dataset row, which is read straight from the grid
        // model, not through the proxy.
        const int row = m_groups[index.internalId() - 1].rows[size_t(index.row())];
        return role == kGridRowKindRole ? int(GridRowKind::Data) : grid->index(row, index.column()).data(role);
    }
    // Top-level row 5 gives group 2 (5 / 2) and is a footer because it is odd.
    const size_t g = size_t(index.row() / 2);
    const bool heading = index.row() % 2 == 0;
    switch (role) {
    case kGridRowKindRole:
        return int(heading ? GridRowKind::GroupHeader : GridRowKind::GroupFooter);
    case Qt::DisplayRole:
        if (heading)
            return groupTitle(g);
        // The footer cell shows the group's summary for that column, formatted by summaryText; a
        // column without a summary stays blank.
        if (const auto v = columnSummary(*grid, index.column(), m_groups[g].rows))
            return summaryText(*grid, index.column(), *v);
        return {};
    // The footer's unformatted summary value; a heading has no raw value.
    case GridModel::RawValueRole:
        if (heading)
            return {};
        if (const auto v = columnSummary(*grid, index.column(), m_groups[g].rows))
            return *v;
        return {};
    default:
        return {};
    }
}

QVariant GridGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_proxy->headerData(section, orientation, role);
}

void GridGroupModel::sort(int column, Qt::SortOrder order)
{
    // The proxy does the sorting; the tree picks up the new order when the proxy signals a layout
    // change or a reset.
    m_proxy->sort(column, order);
}

Qt::ItemFlags GridGroupModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.internalId() == kTopLevel && index.row() % 2 == 1)
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren; // a footer is never selected
    // Headings and data rows can be selected; only data rows are marked as never having children.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable
         | (index.internalId() == kTopLevel ? Qt::NoItemFlags : Qt::ItemNeverHasChildren);
}

} // namespace dovrek
