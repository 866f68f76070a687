#pragma once

#include "widgets/grid/gridcolumn.h"

#include <QPointer>
#include <QStyledItemDelegate>

class QProgressBar;
class QPushButton;

namespace dovrek {

class GridModel;

// What a model row stands for in a grouped grid; a flat grid only has data rows.
enum class GridRowKind { Data, GroupHeader, GroupFooter };
inline constexpr int kGridRowKindRole = Qt::UserRole + 20;

// Paints every cell of a grid by its column's kind, with the grid's own row colours and lines:
// one painter per kind, never a widget per cell.
class GridDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    GridDelegate(const GridModel *model, const GridStyle *style, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Incremental search: the first length characters of this cell's text are marked.
    void setSearchMark(const QModelIndex &index, int length);

    // The rectangle of a button cell's button inside the cell.
    static QRect buttonRect(const QRect &cell);

signals:
    void buttonClicked(const QModelIndex &index);

private:
    void paintData(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index, const GridColumn &c,
                   const QColor &textColor) const;

    void paintSearchMark(QPainter *p, const QRect &textRect, const QString &text, const GridColumn &c) const;

    // Under the program's style sheet a button or progress cell is drawn by the rules for its own
    // kind of widget, not the grid's: a hidden widget of that kind, a child of the view, stands in.
    template <class W>
    const QWidget *lookOf(QPointer<W> &standIn, const QWidget *view) const;

    const GridModel *m_model;
    const GridStyle *m_style;
    mutable QPointer<QPushButton> m_buttonLook;
    mutable QPointer<QProgressBar> m_progressLook;
    QPersistentModelIndex m_searchIndex;
    int m_searchLength = 0;
};

} // namespace dovrek
