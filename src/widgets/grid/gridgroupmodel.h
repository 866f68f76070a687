#pragma once

#include "widgets/grid/gridsummary.h"

#include <QAbstractItemModel>

#include <vector>

namespace dovrek {

class GridProxyModel;

// The rows of a grid grouped by one column, for a tree view. Every group is two top-level rows:
// its heading, whose children are the group's rows, and its footer with the group's summaries,
// which stays visible while the group is collapsed. Groups follow the proxy's filters and sort.
class GridGroupModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    GridGroupModel(GridProxyModel *proxy, int groupColumn, QObject *parent = nullptr);

    int groupColumn() const { return m_column; }
    const std::vector<GridGroup> &groups() const { return m_groups; }
    // The heading's text, e.g. "SATICIADI : AHMET YILMAZ".
    QString groupTitle(size_t group) const;
    // Index of a dataset row, invalid when the row is filtered out.
    QModelIndex indexOfRecord(int datasetRow, int column = 0) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override; // sorts the rows inside the groups

private:
    void rebuild();
    void reset();

    GridProxyModel *m_proxy;
    int m_column;
    std::vector<GridGroup> m_groups;
    std::vector<std::pair<int, int>> m_where; // dataset row -> (group, row in group), or (-1, -1)
};

} // namespace dovrek
