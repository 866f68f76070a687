/*
 * GridView shows a dataset as a list. A GridModel reads the dataset, a GridProxyModel filters and
 * sorts it, and a GridGroupModel is added when a group column is set; a QTableView or QTreeView is
 * then built on top. Column state lives in m_hidden and m_widths, indexed by logical column, and
 * outlives the view: each rebuild pushes it into the new header. Focus is tracked as a dataset row
 * (a record) rather than a view index, so it survives rebuilding, grouping and filtering, and the
 * dataset's cursor follows it. Key presses on the view pass through eventFilter: grid keys first,
 * then incremental search. Footer summaries, column visibility persistence and xlsx export all
 * read the same proxy rows and visible columns the user sees.
 */
#include "gridview.h"

#include "data/dataset.h"
#include "platform/async.h"
#include "widgets/grid/griddelegate.h"
#include "widgets/grid/gridexport.h"
#include "widgets/grid/gridfilterpopup.h"
#include "widgets/grid/gridfooter.h"
#include "widgets/grid/gridgroupmodel.h"
#include "widgets/grid/gridheader.h"
#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridproxymodel.h"
#include "widgets/grid/gridsearch.h"
#include "widgets/grid/gridsummary.h"
#include "widgets/grid/gridvisibilitystore.h"
#include "widgets/grid/gridwidths.h"
#include "widgets/keyboardhome.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <array>

namespace dovrek {

// ---------------------------------------------------------------- GridViewColumn

GridViewColumn::GridViewColumn(GridView *grid, int index)
    : QObject(grid)
    , m_grid(grid)
    , m_index(index)
{
    // The definition already exists here: GridView creates these objects only after handing its
    // columns to the model, so this is the name the constructor filled in when the column had
    // none.
    setObjectName(definition().objectName);
}

// Every accessor forwards to the grid by index and keeps no state of its own, so the object stays
// correct after the grid rebuilds its view.
const GridColumn &GridViewColumn::definition() const { return m_grid->model()->column(m_index); }
bool GridViewColumn::isVisible() const { return m_grid->isColumnVisible(m_index); }
void GridViewColumn::setVisible(bool visible) { m_grid->setColumnVisible(m_index, visible); }
bool GridViewColumn::isCustomizable() const { return m_grid->isColumnCustomizable(m_index); }
void GridViewColumn::setCustomizable(bool customizable) { m_grid->setColumnCustomizable(m_index, customizable); }
int GridViewColumn::width() const { return m_grid->columnWidth(m_index); }
void GridViewColumn::setWidth(int width) { m_grid->setColumnWidth(m_index, width); }

// ---------------------------------------------------------------- GridView

namespace {

// The key under which a column's visibility is stored: the field name when bound, else the object
// name. For example, a column on field "Tutar" is stored as "Tutar" whatever its object name is.
QString columnKey(const GridColumn &c)
{
    return c.field.isEmpty() ? c.objectName : c.field;
}

} // namespace

// The footer's callbacks ask the grid and the model per logical column at paint time.
// m_normalRowHeight keeps the style's starting row height so that compact mode can return to it.
GridView::GridView(GridOptions options, std::vector<GridColumn> columns, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_model(new GridModel(this))
    , m_proxy(new GridProxyModel(this))
    , m_delegate(new GridDelegate(m_model, &m_options.style, this))
    , m_footer(new GridFooter(
          &m_options.style, [this](int logical) { return footerText(logical); },
          [this](int logical) { return m_model->column(logical).alignment; }, this))
    , m_layout(new QVBoxLayout(this))
    , m_normalRowHeight(m_options.style.rowHeight)
{
    setObjectName(m_options.gridName);
    for (size_t i = 0; i < columns.size(); ++i) {
        GridColumn &c = columns[i];
        // An unnamed column is named after the view. With viewName "musteriGrid", the unbound
        // column 3 becomes "musteriGridColumn3", and a column on field "Ad" becomes
        // "musteriGridAd".
        if (c.objectName.isEmpty())
            c.objectName = m_options.viewName + (c.field.isEmpty() ? QStringLiteral("Column%1").arg(i) : c.field);
        // One entry per column in model order, so m_hidden and m_widths share the model's logical
        // indices.
        m_hidden.push_back(!c.visible);
        m_widths.push_back(c.width);
    }
    // The columns are moved only after the loop has written the default names into them.
    m_model->setColumns(std::move(columns));
    m_proxy->setSourceModel(m_model);

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The footer goes in first; buildView later inserts the view at position 0, so the view always
    // sits above it.
    m_layout->addWidget(m_footer);
    m_footer->setObjectName(m_options.viewName + QStringLiteral("Footer"));
    m_footer->setVisible(m_options.footer);

    // Summaries are recomputed lazily: a reset or data change only marks them stale and repaints
    // the footer, and footerText does the work on the next paint.
    const auto invalidate = [this] { invalidateSummaries(); };
    connect(m_proxy, &QAbstractItemModel::modelReset, this, invalidate);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, invalidate);
    // Repaints the header so that its filter buttons show the new filtered state.
    connect(m_proxy, &GridProxyModel::filtersChanged, this, [this] {
        if (m_header)
            m_header->viewport()->update();
    });
    // The delegate reports a view index; it is turned into a dataset record, and clicks on group
    // rows (record -1) are dropped.
    connect(m_delegate, &GridDelegate::buttonClicked, this, [this](const QModelIndex &index) {
        const int record = recordOfViewIndex(index);
        if (record >= 0)
            emit buttonClicked(record, index.column());
    });

    // buildView reads m_widths and m_hidden, so it must come after the loop above.
    buildView();
    for (int i = 0; i < m_model->columnCount(); ++i)
        m_columnObjects.push_back(new GridViewColumn(this, i));

    // The action exists only when a compact height is configured. A toggle by the user is written
    // to the store; setCompactRows from code blocks the signal, so it is not.
    if (m_options.compactRowHeight > 0) {
        m_compactAction = new QAction(QStringLiteral("Kompakt Satırlar"), this);
        m_compactAction->setObjectName(m_options.viewName + QStringLiteral("CompactRows"));
        m_compactAction->setCheckable(true);
        connect(m_compactAction, &QAction::toggled, this, [this](bool on) {
            setCompactRows(on);
            if (m_store)
                m_store->setCompactRows(m_options.viewName, on);
        });
    }
}

GridView::~GridView()
{
    // Children would go after this object's members, yet their signals reach these members:
    // the view first, then each model before the one it stands on.
    delete m_view;
    delete m_groups;
    delete m_proxy;
    delete m_model;
}

// Tears down any current view and builds a new one from m_groupColumn. It remembers the focused
// record and whether the view had keyboard focus, then restores both on the new view. Called from
// the constructor and on each change of grouping.
void GridView::buildView()
{
    // The record is kept rather than the index, as the old indexes die with the old view and group
    // model.
    const int focused = m_view ? focusedRecord() : -1;
    const bool hadFocus = m_view && m_view->hasFocus();
    if (m_view) {
        m_view->removeEventFilter(this);
        delete m_view;
        m_view = nullptr;
        // The header was handed to the deleted view, so its pointer goes with it.
        m_header = nullptr;
    }
    // The group model goes after the view that showed it, the same order as in the destructor.
    delete m_groups;
    m_groups = nullptr;

    // The header calls these per column while painting: whether to draw a filter button, and
    // whether to mark the column as filtered.
    const GridHeader::Hooks hooks{
        [this](int c) { return m_options.filterButtons && m_model->column(c).filterable; },
        [this](int c) { return m_proxy->isFiltered(c); },
    };
    m_header = new GridHeader(&m_options.style, hooks);
    // A negative group column means no grouping: a flat table straight on the proxy.
    if (m_groupColumn < 0) {
        auto *table = new QTableView(this);
        table->setModel(m_proxy);
        table->setHorizontalHeader(m_header);
        auto *indicator = new GridIndicator(&m_options.style, table);
        table->setVerticalHeader(indicator);
        indicator->setVisible(m_options.indicator);
        table->setShowGrid(false); // the delegate draws the lines in the grid's colour
        table->setCornerButtonEnabled(false);
        table->setWordWrap(true);
        m_view = table;
    } else {
        // The tree stands on the group model, which stands on the proxy, so the proxy's filters
        // and sort carry into the groups.
        m_groups = new GridGroupModel(m_proxy, m_groupColumn, this);
        auto *tree = new QTreeView(this);
        tree->setModel(m_groups);
        tree->setHeader(m_header);
        tree->setUniformRowHeights(true);
        tree->setAllColumnsShowFocus(true);
        tree->setIndentation(14);
        // Every second top-level row, starting at the first, spans all columns. The connection
        // reapplies the spans after each reset of the group model, whose rows are then new.
        const auto span = [this, tree] {
            for (int r = 0; r < m_groups->rowCount(); r += 2)
                tree->setFirstColumnSpanned(r, {}, true);
        };
        connect(m_groups, &QAbstractItemModel::modelReset, tree, span);
        span();
        m_view = tree;
    }
    m_view->setObjectName(m_options.viewName);
    configureView();
    // A stretch of 1 gives the view all spare height above the footer.
    m_layout->insertWidget(0, m_view, 1);
    // The header's sizes, visibility and sort are applied only once the view is configured and in
    // the layout, because the footer offset is read from the header's position in this widget.
    bindHeader();
    // Focus comes back by record; if the record is filtered out, or there was no earlier view,
    // nothing is focused.
    if (focused >= 0)
        setFocusedRecord(focused);
    // The layout would show the new view only later; the keyboard stays in the list meanwhile.
    if (isVisible())
        m_view->show();
    if (hadFocus)
        m_view->setFocus(Qt::OtherFocusReason);
}

void GridView::configureView()
{
    QAbstractItemView *v = m_view;
    v->setItemDelegate(m_delegate);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setTabKeyNavigation(false); // Tab leaves the list rather than walking its cells
    // Horizontal scrolling is always per pixel; vertical is only when the options ask for it.
    if (m_options.pixelScrolling)
        v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setFont(m_options.style.cellFont);
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    v->installEventFilter(this);
    connect(v, &QWidget::customContextMenuRequested, this, &GridView::showRowMenu);
    connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const int record = recordOfViewIndex(index);
        if (record >= 0)
            emit recordDoubleClicked(record, index.column());
    });
    // Keeps the dataset cursor on the focused record and repaints the indicator. Any move not made
    // by typeSearch (m_searching false) ends the incremental search: after typing "ka", an arrow
    // key clears it.
    connect(v->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        const int record = focusedRecord();
        if (record >= 0 && isAttached())
            m_dataset->setRecNo(record); // the dataset's cursor follows the focus, as a data source does
        if (!m_searching && !m_search.isEmpty()) {
            m_search.clear();
            showSearchMark();
        }
        if (auto *table = qobject_cast<QTableView *>(m_view))
            table->verticalHeader()->viewport()->update();
        emit focusedRecordChanged(record);
    });
    // The footer's cells are laid out after the header's sections, so they must repaint as the
    // list scrolls sideways.
    connect(v->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    if (auto *table = qobject_cast<QTableView *>(v)) {
        // Sorting stays off until bindHeader has set the sort indicator. Turning it on for a
        // QTableView sorts at once by the indicator's column, so the order of these steps matters.
        table->setSortingEnabled(false);
        table->verticalHeader()->setDefaultSectionSize(m_options.style.rowHeight);
    }
}

void GridView::bindHeader()
{
    GridHeader *h = m_header;
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(h, &QWidget::customContextMenuRequested, this, &GridView::showHeaderMenu);
    connect(h, &GridHeader::filterButtonClicked, this, [this](int c) { showFilterPopup(c); });
    // Only visible columns record their size. Hiding a section reports a size of 0, which would
    // otherwise overwrite the width the column should come back with.
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical >= 0 && size_t(logical) < m_widths.size() && !m_hidden[size_t(logical)])
            m_widths[size_t(logical)] = size;
    });
    connect(h, &QHeaderView::geometriesChanged, this, &GridView::updateFooterGeometry);
    h->setFixedHeight(m_options.style.headerHeight);
    h->setVisible(m_options.header);
    // Widths and hidden flags come from the grid's own vectors, so a rebuilt view keeps what the
    // user set on the old one.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        h->resizeSection(c, m_widths[size_t(c)]);
        h->setSectionHidden(c, m_hidden[size_t(c)]);
    }
    // No column is sorted at first: the rows keep the dataset's order until a header is clicked.
    // A rebuilt view (grouping) keeps the sort it had.
    h->setSortIndicator(m_proxy->sortColumn(), m_proxy->sortOrder());
    h->setSortIndicatorShown(m_options.sorting);
    if (m_options.sorting) {
        if (auto *table = qobject_cast<QTableView *>(m_view))
            table->setSortingEnabled(true);
        else if (auto *tree = qobject_cast<QTreeView *>(m_view))
            tree->setSortingEnabled(true);
    }
    h->setSectionsClickable(true);
    // The footer tracks the header's sections so that its cells line up with the columns.
    m_footer->follow(h);
    updateFooterGeometry();
}

// The horizontal header starts to the right of the indicator column; the footer is shifted by the
// same x so that its cells line up.
void GridView::updateFooterGeometry()
{
    if (m_header)
        m_footer->setLeftOffset(m_header->mapTo(this, QPoint(0, 0)).x());
}

void GridView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateFooterGeometry();
    emit resized();
}

// ---------------------------------------------------------------- data

void GridView::setDataset(Dataset *ds)
{
    m_dataset = ds;
    // While detached, the model keeps no dataset; the pointer is only stored, for attach().
    if (!m_detached)
        m_model->setDataset(ds); // while detached, attach() shows it
}

// Drops the model's dataset and suspends painting until attach(). A second detach returns early,
// so it adds only one update level.
void GridView::detach()
{
    if (m_detached)
        return;
    m_detached = true;
    beginUpdate();
    m_model->setDataset(nullptr);
}

// Reconnects the model to the last dataset set, focuses the first record in view order, then
// releases the update level that detach() took.
void GridView::attach()
{
    if (!m_detached)
        return;
    m_detached = false;
    m_model->setDataset(m_dataset);
    const std::vector<int> rows = recordsInViewOrder();
    if (!rows.empty())
        setFocusedRecord(rows.front());
    endUpdate();
}

// Updates nest by depth: only the outermost pair turns painting off and on. For example, bestFit
// during a detach goes 1→2→1, and painting stays off until attach() brings the depth to 0.
void GridView::beginUpdate()
{
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void GridView::endUpdate()
{
    // An unmatched endUpdate is ignored, so the depth never goes below zero.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0) {
        setUpdatesEnabled(true);
        update();
    }
}

// ---------------------------------------------------------------- columns

int GridView::columnCount() const { return m_model->columnCount(); }

GridViewColumn *GridView::column(int index) const
{
    // Returns nullptr for any index outside the columns, including -1 from a failed lookup.
    return index >= 0 && size_t(index) < m_columnObjects.size() ? m_columnObjects[size_t(index)] : nullptr;
}

int GridView::columnIndex(const QString &nameOrField) const
{
    const int exact = m_model->columnIndex(nameOrField);
    // Tries the name as given, then with viewName in front, which is how the constructor names
    // unnamed columns.
    return exact >= 0 ? exact : m_model->columnIndex(m_options.viewName + nameOrField);
}

GridViewColumn *GridView::column(const QString &nameOrField) const
{
    return column(columnIndex(nameOrField));
}

bool GridView::isColumnVisible(int column) const
{
    return column >= 0 && size_t(column) < m_hidden.size() && !m_hidden[size_t(column)];
}

void GridView::setColumnVisible(int column, bool visible)
{
    // No-op when the index is out of range or the state is unchanged, so the signal fires only on
    // a real change.
    if (column < 0 || size_t(column) >= m_hidden.size() || isColumnVisible(column) == visible)
        return;
    // Unhiding restores the header's old size and reports it; the width set meanwhile must win.
    const int width = m_widths[size_t(column)];
    m_hidden[size_t(column)] = !visible;
    m_header->setSectionHidden(column, !visible);
    // Re-applied after unhiding: see the comment above.
    if (visible)
        m_header->resizeSection(column, width);
    m_footer->update();
    emit columnVisibilityChanged(column, visible);
}

// The user's path. It refuses columns that are not customizable and refuses to hide the last
// visible column, returning false so that a menu can undo its check. Only this path writes to the
// store.
bool GridView::setColumnVisibleByUser(int column, bool visible)
{
    if (!isColumnCustomizable(column))
        return false;
    if (!visible && isColumnVisible(column) && visibleColumns().size() == 1)
        return false;
    setColumnVisible(column, visible);
    if (m_store && m_options.rememberColumns)
        m_store->setVisible(m_options.viewName, columnKey(m_model->column(column)), visible);
    return true;
}

bool GridView::isColumnCustomizable(int column) const
{
    return column >= 0 && column < columnCount() && m_model->column(column).customizable;
}

void GridView::setColumnCustomizable(int column, bool customizable)
{
    // Changes the flag on the model's own column definition, which the chooser and the store read.
    if (column >= 0 && column < columnCount())
        m_model->column(column).customizable = customizable;
}

int GridView::columnWidth(int column) const
{
    if (column < 0 || size_t(column) >= m_widths.size())
        return 0;
    // A visible column reports the header's live size. A hidden one reports the remembered width,
    // since its header section reads 0.
    return isColumnVisible(column) ? m_header->sectionSize(column) : m_widths[size_t(column)];
}

void GridView::setColumnWidth(int column, int width)
{
    if (column < 0 || size_t(column) >= m_widths.size())
        return;
    // Negative widths become 0. A hidden column only stores the width, and setColumnVisible
    // applies it when the column is shown again.
    m_widths[size_t(column)] = qMax(0, width);
    if (isColumnVisible(column))
        m_header->resizeSection(column, qMax(0, width));
}

// Walks the header in visual order, so moved sections come out in the order shown, but as logical
// indices.
std::vector<int> GridView::visibleColumns() const
{
    std::vector<int> out;
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (isColumnVisible(logical))
            out.push_back(logical);
    }
    return out;
}

QMenu *GridView::createColumnChooser(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(m_options.viewName + QStringLiteral("ColumnChooser"));
    // With one column left visible, its item is disabled so it cannot be unchecked; for example,
    // with only column 2 shown, its entry is greyed out.
    const bool lastOne = visibleColumns().size() == 1;
    for (int c = 0; c < columnCount(); ++c) {
        const GridColumn &col = m_model->column(c);
        if (!col.customizable)
            continue;
        QAction *a = menu->addAction(col.shownCaption());
        a->setObjectName(col.objectName);
        a->setData(c);
        a->setCheckable(true);
        a->setChecked(isColumnVisible(c));
        a->setEnabled(!(lastOne && isColumnVisible(c)));
        connect(a, &QAction::toggled, this, [this, c, a](bool on) {
            // A refused toggle puts the check back to the column's real state. The blocker keeps
            // this from toggling again and re-entering.
            if (!setColumnVisibleByUser(c, on)) {
                const QSignalBlocker block(a);
                a->setChecked(isColumnVisible(c));
            }
        });
    }
    if (m_compactAction) {
        menu->addSeparator();
        menu->addAction(m_compactAction);
    }
    return menu;
}

void GridView::showHeaderMenu(const QPoint &pos)
{
    if (!m_options.columnChooser)
        return;
    QMenu *menu = createColumnChooser(this);
    // A new menu is built on every request, so each is deleted when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_header->mapToGlobal(pos));
}

void GridView::setPopupMenu(QMenu *menu)
{
    m_popup = menu;
    // The compact rows item is added under a separator on each call.
    if (menu && m_compactAction) {
        menu->addSeparator()->setText(QStringLiteral("-"));
        menu->addAction(m_compactAction);
    }
}

void GridView::showRowMenu(const QPoint &pos)
{
    const QModelIndex index = m_view->indexAt(pos);
    // A right click on a row makes it current first, so the menu's actions act on that row; a
    // click on empty space keeps the current row.
    if (index.isValid())
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (m_popup)
        m_popup->popup(m_view->viewport()->mapToGlobal(pos));
}

QAction *GridView::bindKey(const QKeySequence &key, std::function<void()> run)
{
    auto *action = new QAction(this);
    action->setShortcut(key);
    // The shortcut fires while focus is anywhere inside the grid, the list view included.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, std::move(run));
    addAction(action);
    return action;
}

// ---------------------------------------------------------------- layout

void GridView::setRowHeight(int height)
{
    m_normalRowHeight = height;
    applyRowHeight();
}

void GridView::setCompactRowHeight(int height)
{
    m_options.compactRowHeight = height;
    applyRowHeight();
}

void GridView::setCompactRows(bool on)
{
    m_compact = on;
    // Keeps the menu check in step without emitting toggled, so the store is not written again.
    if (m_compactAction && m_compactAction->isChecked() != on) {
        const QSignalBlocker block(m_compactAction);
        m_compactAction->setChecked(on);
    }
    applyRowHeight();
}

void GridView::applyRowHeight()
{
    const int compact = m_options.compactRowHeight;
    // Compact height is never taller than the normal one, and 0 turns it off. With normal 24:
    // compact 18 gives 18, compact 30 gives 24.
    const int height = m_compact && compact > 0 ? qMin(compact, m_normalRowHeight) : m_normalRowHeight;
    if (height == m_options.style.rowHeight)
        return;
    // The delegate and views read the row height from the shared style, so it is changed there
    // before the relayout.
    m_options.style.rowHeight = height;
    if (auto *table = qobject_cast<QTableView *>(m_view))
        table->verticalHeader()->setDefaultSectionSize(height);
    // Forces the rows to be laid out again; a tree with uniform row heights does not notice the
    // change otherwise.
    m_view->doItemsLayout();
}

void GridView::setHeaderHeight(int height)
{
    m_options.style.headerHeight = height;
    m_header->setFixedHeight(height);
    m_view->doItemsLayout();
}

// Columns with a positive weight get a floor: the wider of their widest word and their caption.
// Hidden and zero-weight columns floor at 0. The free function then shares the grid's width by
// weight and reports whether any width changed.
bool GridView::applyWeightedWidths()
{
    std::vector<int> weights;
    for (int c = 0; c < columnCount(); ++c)
        weights.push_back(m_model->column(c).weight);
    std::vector<int> floors(size_t(columnCount()), 0);
    for (int c : visibleColumns())
        if (weights[size_t(c)] > 0) // a weight of 0 asks for no width at all
            floors[size_t(c)] = std::max(widestWordWidth(c), m_header->captionFloor(c));
    beginUpdate();
    const bool changed = dovrek::applyWeightedWidths(m_header, width(), weights, floors);
    endUpdate();
    return changed;
}

// True when any weighted visible column is narrower than its widest word, meaning a word would be
// cut.
bool GridView::cutsAWord() const
{
    for (int c : visibleColumns())
        if (m_model->column(c).weight > 0 && columnWidth(c) < widestWordWidth(c))
            return true;
    return false;
}

int GridView::widestWordWidth(int column) const
{
    const GridColumn &c = m_model->column(column);
    // Only text-like cells are measured; owner-drawn cells count only when they carry text.
    switch (c.kind) {
    case CellKind::Text:
    case CellKind::WrappedText:
    case CellKind::CenteredLabel:
    case CellKind::Memo:
        break;
    case CellKind::OwnerDrawn:
        if (c.text)
            break;
        return 0;
    default:
        return 0;
    }
    // Words within two characters of the longest are measured (capital letters differ widely, so
    // the longest by characters need not be the widest); a few hundred sampled rows find them, as
    // this runs at every resize.
    constexpr size_t kSample = 200, kMeasured = 64;
    std::vector<QString> texts;
    const std::vector<int> &rows = m_proxy->sourceRows();
    const size_t n = rows.size();
    texts.reserve(std::min(n, kSample) + 1);
    // Takes the first rows, then rows spread over the rest. With 1000 rows: rows 0–99, then 100 +
    // 900·i/100, i.e. 100, 109, … 991. With 150 rows, all 150 are used; with none, no text.
    const size_t head = std::min(n, kSample / 2);
    const size_t spread = n > head ? std::min(n - head, kSample / 2) : 0;
    for (size_t i = 0; i < head; ++i)
        texts.push_back(m_model->displayText(rows[i], column));
    for (size_t i = 0; i < spread; ++i)
        texts.push_back(m_model->displayText(rows[head + (n - head) * i / spread], column));
    // The summary text shows in the same column, so it must fit too.
    if (m_options.footer)
        texts.push_back(footerText(column));
    std::vector<QStringView> words;
    qsizetype longest = 0;
    for (const QString &text : texts) {
        const QStringView all(text);
        qsizetype start = 0;
        // i runs one past the end so that the last word is closed as well.
        for (qsizetype i = 0; i <= all.size(); ++i) {
            if (i < all.size() && !all[i].isSpace())
                continue;
            if (i > start) {
                words.push_back(all.mid(start, i - start));
                longest = std::max(longest, i - start);
            }
            start = i + 1;
        }
    }
    const QFontMetrics fm(m_options.style.cellFont);
    int widest = 0;
    size_t measured = 0;
    for (QStringView word : words) {
        // Length is counted in characters: with a longest word of 12, only words of 10 or more are
        // measured, and at most 64 of them.
        if (word.size() + 2 < longest)
            continue;
        widest = qMax(widest, fm.horizontalAdvance(word.toString()));
        if (++measured == kMeasured)
            break;
    }
    // 12 pixels of padding; 0 when there were no words, so callers fall back to the caption floor.
    return widest ? widest + 12 : 0;
}

void GridView::bestFit()
{
    // One update bracket for all columns, so the header repaints once.
    beginUpdate();
    for (int c : visibleColumns())
        setColumnWidth(c, bestFitWidth(c));
    endUpdate();
}

void GridView::bestFitColumn(int column)
{
    if (isColumnVisible(column))
        setColumnWidth(column, bestFitWidth(column));
}

// Starts from the caption in the header's font plus padding, plus the filter button when one is
// drawn. Kinds with a fixed look return early with their own minimum; text kinds take the widest
// sampled line.
int GridView::bestFitWidth(int column) const
{
    const GridColumn &c = m_model->column(column);
    QFont headerFont = m_options.style.cellFont;
    headerFont.setBold(m_options.style.headerBold);
    const QFontMetrics hfm(headerFont);
    const QFontMetrics fm(m_options.style.cellFont);
    int width = hfm.horizontalAdvance(c.shownCaption()) + 14;
    if (m_options.filterButtons && c.filterable)
        width += GridHeader::kFilterButtonWidth + 4;
    // The widest of the column's images plus 10 pixels of padding.
    const auto imageWidth = [&c] {
        int w = 0;
        for (const QPixmap &pm : c.images)
            w = qMax(w, int(pm.deviceIndependentSize().width()));
        return w + 10;
    };
    switch (c.kind) {
    case CellKind::StatusIcon:
    case CellKind::PictureFlag:
        return qMax(width, imageWidth());
    case CellKind::CheckBox:
        return qMax(width, 28);
    case CellKind::ProgressBar:
        return qMax(width, 80);
    case CellKind::Button:
        return qMax(width, qMax(imageWidth(), fm.horizontalAdvance(c.buttonText) + 24));
    case CellKind::OwnerDrawn:
        // An owner-drawn column without text keeps its declared width as the minimum.
        if (!c.text)
            return qMax(width, c.width);
        break;
    default:
        break;
    }
    // A bounded sample: the first rows and rows spread evenly over the rest; sizing every row of
    // a large list costs seconds.
    const std::vector<int> &rows = m_proxy->sourceRows();
    const size_t n = rows.size();
    // The same head-and-spread sampling as widestWordWidth, with kBestFitSampleRows rows at most.
    const size_t head = std::min(n, size_t(kBestFitSampleRows / 2));
    const size_t spread = n > head ? std::min(n - head, size_t(kBestFitSampleRows / 2)) : 0;
    // Laying out a text costs microseconds: every sampled line is estimated from its characters'
    // advances, and only the widest few are laid out. The others are taken as their estimate plus
    // the most that laying out added to an estimate among those few (kerning, shaping).
    const QFontMetricsF fmf(m_options.style.cellFont);
    std::array<qreal, 0x250> advances; // Latin and Turkish letters, -1 until asked
    advances.fill(-1);
    const auto estimate = [&](QStringView line) {
        qreal w = 0;
        for (QChar c : line) {
            const char16_t u = c.unicode();
            // A code unit inside the table is measured once and cached; any other unit is measured
            // each time it appears.
            if (u < advances.size()) {
                if (advances[u] < 0)
                    advances[u] = fmf.horizontalAdvance(c);
                w += advances[u];
            } else {
                w += fmf.horizontalAdvance(c);
            }
        }
        return w;
    };
    struct Line {
        qreal estimate;
        QString text;
    };
    std::vector<Line> lines;
    const auto sample = [&](int row) {
        const QString text = m_model->displayText(row, column);
        if (text.isEmpty())
            return;
        // A multi-line text counts by its widest line, each line trimmed, not by the whole text.
        if (text.contains(QLatin1Char('\n'))) {
            for (const QString &line : text.split(QLatin1Char('\n'))) {
                const QString trimmed = line.trimmed();
                lines.push_back({estimate(trimmed), trimmed});
            }
        } else {
            lines.push_back({estimate(text), text});
        }
    };
    for (size_t i = 0; i < head; ++i)
        sample(rows[i]);
    for (size_t i = 0; i < spread; ++i)
        sample(rows[head + (n - head) * i / spread]);
    constexpr size_t kLaidOut = 16;
    const size_t laidOut = std::min(lines.size(), kLaidOut);
    // Only the first laidOut entries are ordered: the largest estimates, in descending order.
    std::partial_sort(lines.begin(), lines.begin() + ptrdiff_t(laidOut), lines.end(),
        [](const Line &a, const Line &b) { return a.estimate > b.estimate; });
    qreal widest = 0, added = 0;
    for (size_t i = 0; i < laidOut; ++i) {
        const int exact = fm.horizontalAdvance(lines[i].text);
        widest = qMax(widest, qreal(exact));
        // added is the largest amount that real layout exceeded an estimate among those measured;
        // it never drops below 0.
        added = qMax(added, exact - lines[i].estimate);
    }
    // lines[laidOut] has the largest estimate not laid out. For example, widest exact 180, next
    // estimate 175, added 3 gives 178, so 180 stays.
    if (lines.size() > laidOut)
        widest = qMax(widest, lines[laidOut].estimate + added);
    if (!lines.empty())
        width = qMax(width, qCeil(widest) + 12);
    return width;
}

// ---------------------------------------------------------------- footer

void GridView::setFooterVisible(bool visible)
{
    m_options.footer = visible;
    m_footer->setVisible(visible);
}

bool GridView::isFooterVisible() const { return m_options.footer; }

void GridView::invalidateSummaries()
{
    m_summariesValid = false;
    m_footer->update();
}

QString GridView::footerText(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    // The first request after invalidation computes every column at once over the proxy's rows, so
    // filtered-out rows do not count; later calls read the cache.
    if (!m_summariesValid) {
        m_summaries.assign(size_t(columnCount()), std::nullopt);
        for (int c = 0; c < columnCount(); ++c)
            m_summaries[size_t(c)] = columnSummary(*m_model, c, m_proxy->sourceRows());
        m_summariesValid = true;
    }
    const auto &v = m_summaries[size_t(column)];
    return v ? summaryText(*m_model, column, *v) : QString();
}

// ---------------------------------------------------------------- filters and search

GridFilterPopup *GridView::showFilterPopup(int column)
{
    // Opens only for a filterable column while filter buttons are on, just under that column's
    // header section.
    if (column < 0 || column >= columnCount() || !m_options.filterButtons || !m_model->column(column).filterable)
        return nullptr;
    auto *popup = new GridFilterPopup(m_proxy, column, this);
    popup->setObjectName(m_options.viewName + QStringLiteral("Filter"));
    const QPoint at(m_header->sectionViewportPosition(column), m_header->height());
    popup->move(m_header->mapToGlobal(at));
    popup->show();
    return popup;
}

void GridView::clearFilters() { m_proxy->clearFilters(); }

bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    // Coming into the list puts the user on a row; the event itself still goes on.
    if (watched == m_view && event->type() == QEvent::FocusIn)
        selectCurrentRow();
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Grid keys come first; anything they do not take may start or extend an incremental search.
    if (gridKey(key))
        return true;
    if (!m_options.incrementalSearch)
        return QWidget::eventFilter(watched, event);
    // Backspace and Escape are taken only while a search is running; otherwise they reach the
    // view.
    if (key->key() == Qt::Key_Backspace && !m_search.isEmpty()) {
        m_search.chop(1);
        showSearchMark();
        return true;
    }
    if (key->key() == Qt::Key_Escape && !m_search.isEmpty()) {
        m_search.clear();
        showSearchMark();
        return true;
    }
    const QString text = key->text();
    // Only printable text without Ctrl, Alt or Meta goes to the search; Shift is allowed, so
    // capitals search too.
    if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return QWidget::eventFilter(watched, event);
    // The key is taken even when nothing matched, so a letter never reaches the view's own
    // keyboard search.
    typeSearch(text);
    return true;
}

bool GridView::gridKey(QKeyEvent *key)
{
    // The keypad flag is dropped so that keypad Enter counts as plain Enter.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::NoModifier)
            return false;
        if (const int record = focusedRecord(); record >= 0)
            emit recordDoubleClicked(record, focusedColumn());
        return true; // never a move to the next row, as the view would do
    case Qt::Key_Home:
    case Qt::Key_End: {
        // Rows are what a list is about: to the first or last row, not to a row's first or last cell.
        const std::vector<int> rows = recordsInViewOrder();
        if (mods != Qt::NoModifier || rows.empty())
            return false;
        // Keeps the current column; with no current cell, it uses the first visible column.
        const int column = focusedColumn() >= 0 ? focusedColumn() : visibleColumns().front();
        focusRecord(key->key() == Qt::Key_Home ? rows.front() : rows.back(), column);
        return true;
    }
    case Qt::Key_Escape:
        // A running incremental search takes Escape first (it clears the search).
        return m_search.isEmpty() && mods == Qt::NoModifier && goKeyboardHome(this);
    case Qt::Key_Menu:
    case Qt::Key_F10:
        // The Menu key, or Shift+F10, opens the row menu a quarter of the way across at the
        // current row, or at the top left without a current cell. The key is taken even with no
        // menu set.
        if (key->key() == Qt::Key_F10 && mods != Qt::ShiftModifier)
            return false;
        if (m_popup) {
            const QRect cell = m_view->visualRect(m_view->currentIndex());
            const QPoint at = cell.isValid() ? QPoint(m_view->viewport()->width() / 4, cell.center().y()) : QPoint(0, 0);
            m_popup->popup(m_view->viewport()->mapToGlobal(at));
        }
        return true;
    default:
        return false;
    }
}

// Coming into the list by the keyboard, the user is on a row at once: the current one, or the
// first.
void GridView::selectCurrentRow()
{
    // Nothing to do with no dataset or no rows.
    if (!isAttached() || rowCount() == 0)
        return;
    const QModelIndex current = m_view->currentIndex();
    // With no current cell, or a current group row, the first record in view order is focused.
    if (!current.isValid() || recordOfViewIndex(current) < 0) {
        const std::vector<int> rows = recordsInViewOrder();
        if (!rows.empty())
            setFocusedRecord(rows.front());
    } else if (!m_view->selectionModel()->isSelected(current)) {
        m_view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

// Searches the focused column when it is visible and searchable, else the first such column in
// visual order. It looks from the focused record onward for a row starting with the search so far
// plus the new text. After "ka", typing "r" looks for "kar".
bool GridView::typeSearch(const QString &text)
{
    int column = focusedColumn();
    const auto searchable = [this](int c) {
        return c >= 0 && isColumnVisible(c) && m_model->column(c).incrementalSearch;
    };
    if (!searchable(column)) {
        column = -1;
        for (int c : visibleColumns())
            if (searchable(c)) {
                column = c;
                break;
            }
    }
    if (column < 0)
        return false;
    const std::vector<int> rows = recordsInViewOrder();
    const int focused = focusedRecord();
    const auto it = std::find(rows.begin(), rows.end(), focused);
    // A focused record outside the view order starts the search at the first row.
    const int from = it == rows.end() ? 0 : int(it - rows.begin());
    const QString wanted = m_search + text;
    const int found = findRowStartingWith(*m_model, rows, column, wanted, from);
    if (found < 0)
        return false; // the character is not taken, as no row would match
    // m_searching keeps the currentChanged handler from clearing the search that is being built.
    m_searching = true;
    focusRecord(rows[size_t(found)], column);
    m_searching = false;
    m_search = wanted;
    showSearchMark();
    return true;
}

void GridView::showSearchMark()
{
    // The delegate marks that many leading characters in the current cell.
    m_delegate->setSearchMark(m_view->currentIndex(), int(m_search.size()));
    m_view->viewport()->update();
}

// ---------------------------------------------------------------- rows

int GridView::rowCount() const { return m_proxy->rowCount(); }

int GridView::recordOfViewIndex(const QModelIndex &index) const
{
    // Group title rows and invalid indexes give -1; data rows carry their dataset row in
    // SourceRowRole.
    if (!index.isValid() || GridRowKind(index.data(kGridRowKindRole).toInt()) != GridRowKind::Data)
        return -1;
    const QVariant row = index.data(GridModel::SourceRowRole);
    return row.isValid() ? row.toInt() : -1;
}

QModelIndex GridView::viewIndexOfRecord(int datasetRow, int column) const
{
    if (m_groups)
        return m_groups->indexOfRecord(datasetRow, column);
    // A record the proxy has filtered out has no proxy row and gives an invalid index.
    const int p = m_proxy->proxyRow(datasetRow);
    return p < 0 ? QModelIndex() : m_proxy->index(p, column);
}

int GridView::focusedRecord() const { return recordOfViewIndex(m_view->currentIndex()); }

int GridView::focusedColumn() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.column() : -1;
}

bool GridView::setFocusedRecord(int datasetRow)
{
    // Keeps the current column when it is visible, else the first visible one, else 0.
    int column = focusedColumn();
    if (!isColumnVisible(column)) {
        const std::vector<int> visible = visibleColumns();
        column = visible.empty() ? 0 : visible.front();
    }
    return focusRecord(datasetRow, column);
}

bool GridView::focusRecord(int datasetRow, int column)
{
    // Returns false when the record is not in the view, for example when filtered out.
    const QModelIndex index = viewIndexOfRecord(datasetRow, column);
    if (!index.isValid())
        return false;
    // In the grouped tree, the record's group is opened first.
    if (auto *tree = qobject_cast<QTreeView *>(m_view))
        tree->expand(index.parent());
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
    return true;
}

std::vector<int> GridView::recordsInViewOrder() const
{
    // Ungrouped, view order is the proxy's order; grouped, it is each group's rows in group order.
    if (!m_groups)
        return m_proxy->sourceRows();
    std::vector<int> out;
    out.reserve(m_proxy->sourceRows().size());
    for (const GridGroup &g : m_groups->groups())
        out.insert(out.end(), g.rows.begin(), g.rows.end());
    return out;
}

// ---------------------------------------------------------------- grouping

void GridView::setGroupColumn(int column)
{
    // Any column past the end means no grouping, as does any negative one, since buildView tests
    // for < 0.
    if (column >= columnCount())
        column = -1;
    if (column == m_groupColumn)
        return;
    m_groupColumn = column;
    buildView();
}

void GridView::collapseAll()
{
    if (auto *tree = qobject_cast<QTreeView *>(m_view))
        tree->collapseAll();
}

void GridView::expandAll()
{
    if (auto *tree = qobject_cast<QTreeView *>(m_view))
        tree->expandAll();
}

// ---------------------------------------------------------------- export

GridExportData GridView::exportData(const GridModel *model) const
{
    // The export mirrors the screen: visible columns in visual order with their current widths,
    // the proxy's filtered and sorted rows, the footer flag, and groups with their titles. The
    // model is a parameter so that a background job can read values through its own copy.
    GridExportData data;
    data.model = model;
    data.columns = visibleColumns();
    for (int c : data.columns)
        data.columnWidths.push_back(columnWidth(c));
    data.rows = m_proxy->sourceRows();
    data.footer = isFooterVisible();
    if (m_groups) {
        data.grouped = true;
        data.groups = m_groups->groups();
        for (size_t g = 0; g < data.groups.size(); ++g)
            data.groupTitles.push_back(m_groups->groupTitle(g));
    }
    return data;
}

bool GridView::exportToXlsx(const QString &fileName, QString *error) const
{
    return exportXlsx(exportData(m_model), fileName, error);
}

void GridView::exportToXlsxInBackground(const QString &fileName, std::function<void(bool, const QString &)> done)
{
    // The worker reads a copy of the rows as they are now; the copy shares the columns' values
    // until the dataset writes, so it costs a pointer per column.
    struct Job {
        Dataset copy;
        GridModel model; // after copy: it stops observing the copy before the copy goes
        GridExportData data;
        bool ok = false;
        QString error;
    };
    auto job = std::make_shared<Job>();
    // With no dataset attached, the copy stays empty.
    if (isAttached()) {
        job->copy.load(m_dataset->table());
        // Display formats are copied from the live fields, so exported text matches what the grid
        // shows.
        for (int i = 0; i < m_dataset->fieldCount(); ++i)
            job->copy.fields(i)->setDisplayFormat(m_dataset->fields(i)->displayFormat());
    }
    job->model.setColumns(m_model->columns());
    job->model.setDataset(&job->copy);
    // Columns, rows and groups come from the live view, while values are read through the copy,
    // which holds the same rows.
    job->data = exportData(&job->model);
    // The job is shared by both lambdas, so the copy and model live until done has received the
    // result.
    async([job, fileName] { job->ok = exportXlsx(job->data, fileName, &job->error); })
        ->Await(this, [job, done = std::move(done)] { done(job->ok, job->error); });
}

// ---------------------------------------------------------------- persistence

void GridView::setVisibilityStore(std::shared_ptr<GridVisibilityStore> store)
{
    // Restores column visibility and compact rows from the new store; compact rows default to off
    // when nothing is stored.
    m_store = std::move(store);
    restoreColumnVisibility();
    if (m_store && m_compactAction)
        setCompactRows(m_store->compactRows(m_options.viewName).value_or(false));
}

void GridView::restoreColumnVisibility()
{
    if (!m_store || !m_options.rememberColumns)
        return;
    // Only customizable columns are restored, through setColumnVisible, so restoring does not
    // write to the store again.
    for (int c = 0; c < columnCount(); ++c) {
        if (!isColumnCustomizable(c))
            continue;
        if (const auto v = m_store->visible(m_options.viewName, columnKey(m_model->column(c))))
            setColumnVisible(c, *v);
    }
    // A file edited by hand must not leave the grid without columns.
    if (visibleColumns().empty() && columnCount() > 0) {
        // The first customizable column is shown; with none customizable, the grid stays as it is.
        for (int c = 0; c < columnCount(); ++c)
            if (isColumnCustomizable(c)) {
                setColumnVisible(c, true);
                break;
            }
    }
}

} // namespace dovrek
