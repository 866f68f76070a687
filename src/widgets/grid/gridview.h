#pragma once

#include "widgets/grid/gridcolumn.h"
#include "widgets/grid/gridexport.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemView;
class QAction;
class QKeyEvent;
class QKeySequence;
class QMenu;
class QTableView;
class QTreeView;
class QVBoxLayout;

namespace dovrek {

class Dataset;
class GridDelegate;
class GridFilterPopup;
class GridFooter;
class GridGroupModel;
class GridHeader;
class GridModel;
class GridProxyModel;
class GridView;
class GridVisibilityStore;

// How one grid behaves beyond its columns.
struct GridOptions {
    QString gridName{};       // objectName of the grid, e.g. "cxGrid1"
    QString viewName{};       // objectName of its view, e.g. "cxGrid1DBTableView1"; prefix of column names
    GridStyle style{};
    bool footer = false;      // the summary row under the columns
    bool sorting = true;      // a click on a header sorts
    bool filterButtons = true;
    bool columnChooser = true; // the header's context menu
    bool incrementalSearch = true;
    bool indicator = true;    // the narrow row indicator
    // Rows of this height when the user switches compact rows on in the grid's menus; 0: the
    // grid offers no compact rows.
    int compactRowHeight = 0;
    // Whether the visibility store keeps the columns the user showed or hid (it keeps the compact
    // rows either way).
    bool rememberColumns = true;
    bool header = true;       // the column headers (a list of pictures has none)
    bool pixelScrolling = false; // rows scroll by pixel rather than by row (tall rows)
};

// One column of a grid as feature code and tests reach it, named like "cxGrid1DBTableView1ADI".
class GridViewColumn final : public QObject {
    Q_OBJECT

public:
    GridViewColumn(GridView *grid, int index);

    int index() const { return m_index; }
    const GridColumn &definition() const;
    QString field() const { return definition().field; }
    QString caption() const { return definition().caption; }
    int weight() const { return definition().weight; }

    bool isVisible() const;
    void setVisible(bool visible);
    bool isCustomizable() const;
    void setCustomizable(bool customizable);
    int width() const;
    void setWidth(int width);

private:
    GridView *m_grid;
    int m_index;
};

// The grid of every list in the program: a dataset shown read-only through typed columns, with
// whole-row selection, sorting, header filters, incremental search, a column chooser, a footer,
// weighted and best-fit widths, grouping with group footers and export to Excel.
//
// Keys, the same in every list: Enter on a row is a double click on its focused cell; Home and
// End go to the first and the last row; Tab and
// Shift+Tab leave the grid; Escape goes back to the window's keyboard home (the search box), or
// closes the dialog the grid is in; the context-menu key and Shift+F10 open the rows' menu. A
// list binds keys of its own with bindKey; they come before these.
//
// The view shows the dataset's rows while attached. detach() suspends repainting and lets go of
// the dataset, so it may be refilled (on a worker, controls disabled); attach() shows the new
// content with one reset and one repaint.
class GridView final : public QWidget {
    Q_OBJECT

public:
    GridView(GridOptions options, std::vector<GridColumn> columns, QWidget *parent = nullptr);
    ~GridView() override;

    // --- data
    void setDataset(Dataset *ds); // shown at once, or at attach() while detached
    Dataset *dataset() const { return m_dataset; }
    void detach();
    void attach();
    bool isAttached() const { return !m_detached && m_dataset; }
    // Repainting suspended until the matching endUpdate; calls nest.
    void beginUpdate();
    void endUpdate();

    // --- parts
    QAbstractItemView *view() const { return m_view; } // a QTableView, a QTreeView while grouped
    GridModel *model() const { return m_model; }
    GridProxyModel *proxy() const { return m_proxy; }
    GridGroupModel *groupModel() const { return m_groups; }
    GridHeader *header() const { return m_header; }
    GridFooter *footer() const { return m_footer; }
    const GridStyle &gridStyle() const { return m_options.style; }
    const GridOptions &options() const { return m_options; }

    // --- columns (model column numbers, in the order given)
    int columnCount() const;
    GridViewColumn *column(int index) const;
    GridViewColumn *column(const QString &nameOrField) const; // nullptr when missing
    int columnIndex(const QString &nameOrField) const;
    bool isColumnVisible(int column) const;
    void setColumnVisible(int column, bool visible);
    // What the column chooser does: only for customizable columns, never hides the last visible
    // column, and remembers the choice in the visibility store. False when refused.
    bool setColumnVisibleByUser(int column, bool visible);
    bool isColumnCustomizable(int column) const;
    void setColumnCustomizable(int column, bool customizable);
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    std::vector<int> visibleColumns() const; // left to right
    // Checkable actions for the customizable columns; the one left visible column is disabled.
    QMenu *createColumnChooser(QWidget *parent = nullptr);

    // --- layout
    // The height of the rows; compact rows, while on, are lower (GridOptions::compactRowHeight).
    void setRowHeight(int height);
    int rowHeight() const { return m_options.style.rowHeight; } // as shown now
    void setCompactRowHeight(int height);
    // Compact rows, as the user switches them in the grid's menus; remembered in the visibility
    // store. Without a compact height the rows keep their height.
    void setCompactRows(bool on);
    bool compactRows() const { return m_compact; }
    QAction *compactRowsAction() const { return m_compactAction; } // nullptr when not offered
    void setHeaderHeight(int height);
    // The weighted width rule over the grid's width; false when no visible column has weight.
    // A column never gets narrower than the widest word of its values and footer: words do not
    // wrap, and a cut amount, date or code misleads.
    bool applyWeightedWidths();
    // Whether a shown column of weight is narrower than a word of its values: rows that came in
    // after the widths were shared out may need them shared again.
    bool cutsAWord() const;
    // Each visible column as wide as its caption and the widest of a bounded sample of rows.
    void bestFit();
    void bestFitColumn(int column);
    static constexpr int kBestFitSampleRows = 1000;

    // --- footer
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    QString footerText(int column) const;

    // --- filters and search
    GridFilterPopup *showFilterPopup(int column);
    void clearFilters();
    QString incrementalSearchText() const { return m_search; }

    // --- rows
    int rowCount() const; // rows that pass the filters
    int focusedRecord() const; // dataset row of the focused row, -1 when none
    bool setFocusedRecord(int datasetRow);
    int focusedColumn() const;
    std::vector<int> recordsInViewOrder() const; // dataset rows as the grid shows them

    // --- grouping: rows grouped by one column, ascending, each group with its footer
    void setGroupColumn(int column); // -1: flat
    int groupColumn() const { return m_groupColumn; }
    void collapseAll();
    void expandAll();

    // --- export of all rows, groups expanded
    bool exportToXlsx(const QString &fileName, QString *error = nullptr) const;
    // The same on a worker, over the rows as they are at the call; done runs on the UI thread.
    // For long lists: 100,000 rows take seconds to write.
    void exportToXlsxInBackground(const QString &fileName, std::function<void(bool ok, const QString &error)> done);

    // --- the user's column choices, kept between runs
    void setVisibilityStore(std::shared_ptr<GridVisibilityStore> store); // restores at once
    // Applies the stored choices to the columns that are customizable now; run again after code
    // made more columns customizable (user types).
    void restoreColumnVisibility();

    // The menu of a right click on the rows, of the context-menu key and of Shift+F10. The grid
    // adds its compact rows item at its end.
    void setPopupMenu(QMenu *menu);

    // A key of this list's own while it has the focus (the basket's Space, Delete and Enter);
    // it comes before the grid's keys and survives rebuilt views.
    QAction *bindKey(const QKeySequence &key, std::function<void()> run);

signals:
    void recordDoubleClicked(int datasetRow, int column);
    void focusedRecordChanged(int datasetRow);
    void columnVisibilityChanged(int column, bool visible);
    void buttonClicked(int datasetRow, int column);
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildView();
    void configureView();
    void bindHeader();
    void updateFooterGeometry();
    void invalidateSummaries();
    void showHeaderMenu(const QPoint &pos);
    void showRowMenu(const QPoint &pos);
    bool gridKey(QKeyEvent *key);
    void selectCurrentRow();
    void applyRowHeight();
    bool typeSearch(const QString &text);
    void showSearchMark();
    bool focusRecord(int datasetRow, int column);
    int bestFitWidth(int column) const;
    int widestWordWidth(int column) const;
    GridExportData exportData(const GridModel *model) const;
    QModelIndex viewIndexOfRecord(int datasetRow, int column) const;
    int recordOfViewIndex(const QModelIndex &index) const;

    GridOptions m_options;
    GridModel *m_model;
    GridProxyModel *m_proxy;
    GridGroupModel *m_groups = nullptr;
    GridDelegate *m_delegate;
    QAbstractItemView *m_view = nullptr;
    GridHeader *m_header = nullptr;
    GridFooter *m_footer;
    QVBoxLayout *m_layout;
    std::vector<GridViewColumn *> m_columnObjects;
    std::vector<bool> m_hidden;   // per column, kept across view rebuilds
    std::vector<int> m_widths;
    Dataset *m_dataset = nullptr;
    bool m_detached = false;
    int m_updateDepth = 0;
    int m_groupColumn = -1;
    QString m_search;
    bool m_searching = false;
    mutable std::vector<std::optional<double>> m_summaries;
    mutable bool m_summariesValid = false;
    std::shared_ptr<GridVisibilityStore> m_store;
    QPointer<QMenu> m_popup;
    int m_normalRowHeight;
    bool m_compact = false;
    QAction *m_compactAction = nullptr;
};

} // namespace dovrek
