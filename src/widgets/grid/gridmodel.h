#pragma once

#include "data/dataset.h"
#include "widgets/grid/gridcolumn.h"

#include <QAbstractTableModel>

#include <vector>

namespace dovrek {

// The rows of a dataset through the columns of a grid. Only resets and single-record changes
// come from the dataset, so the model never inserts or removes rows one by one.
class GridModel final : public QAbstractTableModel, public DatasetObserver {
    Q_OBJECT

public:
    enum Role {
        RawValueRole = Qt::UserRole + 1, // native value, for sorting, sums and export
        SourceRowRole,                   // the dataset row behind an index
    };

    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn> &columns() const { return m_columns; }
    const GridColumn &column(int c) const { return m_columns[size_t(c)]; }
    GridColumn &column(int c) { return m_columns[size_t(c)]; }
    // By objectName, then by field (case-insensitive); -1 when missing.
    int columnIndex(const QString &name) const;

    // nullptr detaches: no rows and no signals from the dataset until attached again.
    void setDataset(Dataset *ds);
    Dataset *dataset() const { return m_ds; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Direct reads for the proxy, footer, best fit and export; row is a dataset row.
    int fieldIndex(int column) const { return m_fieldOf[size_t(column)]; } // -1 when unbound
    const Column *sourceColumn(int column) const;
    QString displayText(int row, int column) const;
    QVariant rawValue(int row, int column) const;
    GridRow rowAt(int row) const { return GridRow(m_ds, row); }

    void datasetReset() override;
    void recordChanged(int row) override;

private:
    void resolveFields();

    std::vector<GridColumn> m_columns;
    std::vector<int> m_fieldOf;
    Dataset *m_ds = nullptr;
    int m_rows = 0;
};

} // namespace dovrek
