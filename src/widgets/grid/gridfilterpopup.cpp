/*
 * Builds the filter drop-down for one column of a GridProxyModel. Row 0 is the bold all entry;
 * every other row is one of the column's distinct values, carries its filter key in kKeyRole and
 * starts checked when that key is in the current filter. Each click toggles a row, and apply
 * rebuilds the key list from the checked rows and hands it to the proxy. The all entry unchecks
 * every value, applies and closes the popup, which deletes itself on close.
 */
#include "gridfilterpopup.h"

#include "widgets/grid/gridproxymodel.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace dovrek {

namespace {
constexpr int kKeyRole = Qt::UserRole + 1;
}

GridFilterPopup::GridFilterPopup(GridProxyModel *proxy, int column, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_proxy(proxy)
    , m_column(column)
    , m_list(new QListWidget(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_list);
    m_list->setObjectName(QStringLiteral("filterValues"));

    const QStringList current = proxy->columnFilter(column);
    // Row 0 has no check state; itemClicked recognises it by its row.
    auto *all = new QListWidgetItem(kAllText, m_list);
    all->setFlags(Qt::ItemIsEnabled);
    QFont bold = m_list->font();
    bold.setBold(true);
    all->setFont(bold);
    for (const GridProxyModel::FilterValue &v : proxy->distinctValues(column)) {
        // A value with empty text shows the blank label, while its key is still the value's own.
        auto *item = new QListWidgetItem(v.text.isEmpty() ? kBlankText : v.text, m_list);
        item->setData(kKeyRole, v.key);
        // Not user-checkable: a click anywhere on the line toggles it, not only on the box.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(current.contains(v.key) ? Qt::Checked : Qt::Unchecked);
    }
    connect(m_list, &QListWidget::itemClicked, this, &GridFilterPopup::itemClicked);
    // At most 15 rows tall; longer lists scroll.
    const int rows = qMin(m_list->count(), 15);
    m_list->setMinimumWidth(qMax(160, m_list->sizeHintForColumn(0) + 40));
    // Measures row 1, a value row, when there is one, since row 0 is bold; 18 px if no height is
    // reported.
    const int rowHeight = m_list->sizeHintForRow(1 < m_list->count() ? 1 : 0);
    m_list->setFixedHeight(rows * (rowHeight > 0 ? rowHeight : 18) + 2 * m_list->frameWidth());
}

bool GridFilterPopup::toggle(const QString &text)
{
    // Matches the shown text, so a blank value must be given as the blank label, and the all text
    // clears the filter.
    const auto found = m_list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    itemClicked(found.front());
    return true;
}

void GridFilterPopup::itemClicked(QListWidgetItem *item)
{
    if (m_list->row(item) == 0) {
        // "(Tümü)": every value again.
        for (int i = 1; i < m_list->count(); ++i)
            m_list->item(i)->setCheckState(Qt::Unchecked);
        // No value checked gives an empty key list, meaning no filter.
        apply();
        close();
        return;
    }
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    apply();
}

void GridFilterPopup::apply()
{
    QStringList keys;
    for (int i = 1; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            keys << m_list->item(i)->data(kKeyRole).toString();
    m_proxy->setColumnFilter(m_column, keys);
}

} // namespace dovrek
