#pragma once

#include <QAbstractProxyModel>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <unordered_map>
#include <vector>

namespace dovrek {

class GridModel;

// Sorting and per-column value filters over a GridModel, reading the typed columns directly:
// a QSortFilterProxyModel pays a QVariant per comparison, seconds at 100,000 rows.
class GridProxyModel final : public QAbstractProxyModel {
    Q_OBJECT

public:
    struct FilterValue {
        QString key;  // what setColumnFilter takes
        QString text; // what the user reads
    };

    explicit GridProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override; // a GridModel
    GridModel *gridModel() const { return m_grid; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // column -1 restores the dataset's order; a column that cannot be sorted is ignored.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int sourceRow(int proxyRow) const { return m_rows[size_t(proxyRow)]; }
    const std::vector<int> &sourceRows() const { return m_rows; } // in view order
    int proxyRow(int sourceRow) const; // -1 when filtered out

    // A row passes when, for every filtered column, its value's key is one of the keys.
    void setColumnFilter(int column, const QStringList &keys);
    void clearColumnFilter(int column);
    void clearFilters();
    bool isFiltered(int column) const { return m_filters.contains(column); }
    bool hasFilters() const { return !m_filters.isEmpty(); }
    QStringList columnFilter(int column) const;
    QString filterKey(int sourceRow, int column) const;
    // The column's distinct values over all rows, in sort order, at most limit of them.
    std::vector<FilterValue> distinctValues(int column, int limit = 1000) const;

signals:
    void filtersChanged();

private:
    void sourceAboutToBeReset();
    void sourceReset();
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    bool accepts(int sourceRow) const;
    void rebuild();
    void sortRows(std::vector<int> &rows) const;
    bool sortsByText(int column) const;
    const std::vector<int> &textRanks(int column) const; // over all rows, worked out once
    // Each row's value of a column as a number: equal filter keys, equal numbers.
    struct ValueIndex {
        std::vector<int> idOfRow;
        std::vector<int> firstRowOfId; // ids in the order the values first appear
    };
    const ValueIndex &valueIndex(int column) const;
    void forgetColumns(int first, int last); // what was worked out for them
    void updateAllowed();
    void rebuildInverse();
    void resortKeepingPersistent();

    GridModel *m_grid = nullptr;
    std::vector<int> m_rows;     // proxy row -> source row
    std::vector<int> m_inverse;  // source row -> proxy row or -1
    QHash<int, QSet<QString>> m_filters;
    std::unordered_map<int, std::vector<uint8_t>> m_allowed; // by filtered column: passes, by value id
    // By column, until its data change: read 100,000 values once, not at every sort or filter.
    mutable std::unordered_map<int, std::vector<int>> m_textRanks;
    mutable std::unordered_map<int, ValueIndex> m_valueIndexes;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace dovrek
