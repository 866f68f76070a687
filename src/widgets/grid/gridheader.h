#pragma once

#include <QHeaderView>

#include <functional>

namespace dovrek {

struct GridStyle;

// The column header of a grid: its colours, a filter button in every filterable section and a
// sort mark. A press on the filter button opens the filter instead of sorting.
class GridHeader final : public QHeaderView {
    Q_OBJECT

public:
    struct Hooks {
        std::function<bool(int)> filterable; // shows a filter button
        std::function<bool(int)> filtered;   // the button shows that a filter is on
    };

    GridHeader(const GridStyle *style, Hooks hooks, QWidget *parent = nullptr);

    // In the header's own coordinates; empty for a section without a button.
    QRect filterButtonRect(int logicalIndex) const;
    static constexpr int kFilterButtonWidth = 16;
    static constexpr int kCornerButtonHeight = 12;

    QSize sizeHint() const override;

signals:
    void filterButtonClicked(int logicalIndex);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int filterButtonAt(const QPoint &pos) const;
    bool captionIsCutBesideButton(int logicalIndex) const;

    const GridStyle *m_style;
    Hooks m_hooks;
    bool m_pressOnButton = false;
};

// The narrow row indicator left of the rows: the grid's indicator colour with a mark at the
// focused row.
class GridIndicator final : public QHeaderView {
    Q_OBJECT

public:
    explicit GridIndicator(const GridStyle *style, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    const GridStyle *m_style;
};

} // namespace dovrek
