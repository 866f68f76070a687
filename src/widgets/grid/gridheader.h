#pragma once

#include <QHash>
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

    // The narrowest width at which the caption shows whole: words are never cut.
    int captionFloor(int logicalIndex) const;

    QSize sizeHint() const override;

signals:
    void filterButtonClicked(int logicalIndex);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    struct SectionLayout {
        QRect text;   // where the caption goes
        QRect button; // the filter button; empty without one
    };
    // In the coordinates of a section of this width starting at x = 0.
    SectionLayout layoutSection(int logicalIndex, int width, bool sorted) const;
    bool captionIsCutBesideButton(int logicalIndex, int width) const;
    int filterButtonAt(const QPoint &pos) const;
    QFont captionFont() const;
    int captionFlags(int logicalIndex) const;
    static bool captionFits(const QFontMetrics &fm, const QString &caption, const QRect &textRect, int flags);

    const GridStyle *m_style;
    Hooks m_hooks;
    bool m_pressOnButton = false;
    mutable QHash<QString, int> m_floors;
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
