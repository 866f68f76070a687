#pragma once

#include <QFrame>

class QListWidget;
class QListWidgetItem;

namespace dovrek {

class GridProxyModel;

// The drop-down of a header's filter button: "(Tümü)" and the column's distinct values, each with
// a check box. Every click filters at once; no value checked means no filter.
class GridFilterPopup final : public QFrame {
    Q_OBJECT

public:
    static inline const QString kAllText = QStringLiteral("(Tümü)");
    static inline const QString kBlankText = QStringLiteral("(Boş)");

    GridFilterPopup(GridProxyModel *proxy, int column, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    int column() const { return m_column; }
    // Checks or unchecks the value shown as text and filters; false when there is no such value.
    bool toggle(const QString &text);

private:
    void itemClicked(QListWidgetItem *item);
    void apply();

    GridProxyModel *m_proxy;
    int m_column;
    QListWidget *m_list;
};

} // namespace dovrek
