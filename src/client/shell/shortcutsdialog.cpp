/*
 * Builds the "Kısayollar" dialog: a read-only table of every entry shortcutList() gives, one row
 * each, in the list's order, with a close button under it. The table is its only state, reachable
 * through table(); the dialog builds it once in the constructor and never refreshes it.
 */
#include "client/shell/shortcutsdialog.h"

#include "client/shortcuts.h"
#include "widgets/named.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace dovrek {

ShortcutsDialog::ShortcutsDialog(QWidget *parent)
    : QDialog(parent)
    , m_table(new QTableWidget(this))
{
    setObjectName(QStringLiteral("shortcutsDialog"));
    setWindowTitle(QStringLiteral("Kısayollar"));
    resize(940, 640);

    m_table->setObjectName(QStringLiteral("shortcutsTable"));
    m_table->setColumnCount(3);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Nerede"), QStringLiteral("Tuşlar"), QStringLiteral("Ne yapar")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the table for the close button instead of walking from cell to cell.
    m_table->setTabKeyNavigation(false);
    const std::vector<ShortcutEntry> list = shortcutList();
    m_table->setRowCount(int(list.size()));
    QString lastArea;
    for (int r = 0; r < int(list.size()); ++r) {
        const ShortcutEntry &e = list[size_t(r)];
        // The area once, at its first key.
        auto *area = new QTableWidgetItem(e.area == lastArea ? QString() : e.area);
        QFont bold = area->font();
        bold.setBold(true);
        area->setFont(bold);
        auto *keys = new QTableWidgetItem(e.keys);
        keys->setFont(bold);
        m_table->setItem(r, 0, area);
        m_table->setItem(r, 1, keys);
        m_table->setItem(r, 2, new QTableWidgetItem(e.action));
        lastArea = e.area;
    }
    // Columns are sized to their texts first; the last column then takes the spare width, so long
    // action texts do not push the keys off the screen.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto *close = named(new QPushButton(QStringLiteral("Kapat"), this), "closeButton");
    // Focus starts on the close button, and auto-default makes Enter press it while it has focus,
    // so Enter or a click closes the dialog.
    close->setAutoDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_table, 1);
    column->addWidget(close, 0, Qt::AlignRight);
    close->setFocus();
}

} // namespace dovrek
