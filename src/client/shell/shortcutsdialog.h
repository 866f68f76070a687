#pragma once

#include <QDialog>

class QTableWidget;

namespace dovrek {

// "Kısayollar": the keyboard scheme, as the general menu and F1 open it.
class ShortcutsDialog final : public QDialog {
    Q_OBJECT

public:
    explicit ShortcutsDialog(QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }

private:
    QTableWidget *m_table;
};

} // namespace dovrek
