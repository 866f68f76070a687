/*
 * Adapts a Dataset to a Qt table model, with one row per record and one column per GridColumn.
 * resolveFields maps each column's field name to a dataset column once, stores the result in
 * m_fieldOf and caches the record count in m_rows. It runs on every column change, dataset switch
 * and dataset reset, each wrapped in a model reset. The model registers as the dataset's observer,
 * and dataset changes reach views through datasetReset and recordChanged. Cells read through the
 * mapped field, or through the column's text callback when no field is bound.
 */
#include "gridmodel.h"

namespace dovrek {

GridModel::GridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

GridModel::~GridModel()
{
    // Unregisters so the dataset keeps no pointer to the destroyed model.
    if (m_ds)
        m_ds->removeObserver(this);
}

void GridModel::setColumns(std::vector<GridColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    // m_fieldOf is indexed by column, so it must be rebuilt for the new column list.
    resolveFields();
    endResetModel();
}

int GridModel::columnIndex(const QString &name) const
{
    // An exact objectName match wins over a field match, even when another column's field matches
    // first.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].objectName == name)
            return int(i);
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (!m_columns[i].field.isEmpty() && m_columns[i].field.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void GridModel::setDataset(Dataset *ds)
{
    // Reattaching the same dataset would reset views for nothing.
    if (ds == m_ds)
        return;
    beginResetModel();
    if (m_ds)
        m_ds->removeObserver(this);
    m_ds = ds;
    if (m_ds)
        m_ds->addObserver(this);
    resolveFields();
    endResetModel();
}

void GridModel::resolveFields()
{
    // Reset to -1 first, so with no dataset or an inactive one every column stays unbound.
    m_fieldOf.assign(m_columns.size(), -1);
    // An inactive dataset shows no rows.
    m_rows = m_ds && m_ds->active() ? m_ds->recordCount() : 0;
    if (!m_ds || !m_ds->active())
        return;
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (!m_columns[i].field.isEmpty())
            m_fieldOf[i] = m_ds->table().columnIndex(m_columns[i].field);
}

void GridModel::datasetReset()
{
    beginResetModel();
    resolveFields();
    endResetModel();
}

void GridModel::recordChanged(int row)
{
    // With no columns, columnCount() - 1 would be -1 and give an invalid index.
    if (row < 0 || row >= m_rows || m_columns.empty())
        return;
    // One signal covers the whole record, from the first column to the last.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the root has rows.
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

const Column *GridModel::sourceColumn(int column) const
{
    // Unbound columns give nullptr instead of indexing the dataset with -1.
    const int f = m_fieldOf[size_t(column)];
    return f < 0 ? nullptr : &m_ds->column(f);
}

QString GridModel::displayText(int row, int column) const
{
    const GridColumn &c = m_columns[size_t(column)];
    const int f = m_fieldOf[size_t(column)];
    if (f >= 0)
        return m_ds->displayTextAt(row, f);
    // An unbound column shows its callback's text for the row, or nothing when there is no
    // callback.
    return c.text ? c.text(rowAt(row)) : QString();
}

QVariant GridModel::rawValue(int row, int column) const
{
    const int f = m_fieldOf[size_t(column)];
    return f < 0 ? QVariant() : m_ds->valueAt(row, f);
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    // Checked against the dataset too: a reset may already have shrunk it.
    if (!index.isValid() || index.row() >= m_rows || !m_ds || index.row() >= m_ds->recordCount())
        return {};
    const int row = index.row();
    const int col = index.column();
    const GridColumn &c = m_columns[size_t(col)];
    switch (role) {
    case Qt::DisplayRole:
        switch (c.kind) {
        case CellKind::StatusIcon:
        // These kinds show only the callback's text, even when bound to a field, and leave the
        // value itself to RawValueRole and CheckStateRole.
        case CellKind::PictureFlag:
        case CellKind::CheckBox:
        case CellKind::OwnerDrawn:
            return c.text ? c.text(rowAt(row)) : QString();
        default:
            return displayText(row, col);
        }
    case Qt::EditRole:
    case RawValueRole:
        // Editing and sorting both see the native value, not the formatted text.
        return rawValue(row, col);
    case SourceRowRole:
        // Lets the proxy and other layers map any index back to its dataset row.
        return row;
    case Qt::CheckStateRole:
        if (c.kind != CellKind::CheckBox)
            return {};
        // Checked only when the value converts to exactly 1; 0, null or any other number shows
        // unchecked.
        return int(rawValue(row, col).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
    case Qt::TextAlignmentRole:
        return int(c.alignment);
    case Qt::ToolTipRole:
        // Only wrapped and memo cells offer their text as a tooltip.
        if (c.kind == CellKind::WrappedText || c.kind == CellKind::Memo)
            return displayText(row, col);
        return {};
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // There are no row captions: vertical and out-of-range sections return nothing.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const GridColumn &c = m_columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return c.shownCaption();
    case Qt::TextAlignmentRole:
        return int(c.headerAlignment);
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No ItemIsEditable, so views cannot start editing a cell.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace dovrek
