#pragma once

#include <QWidget>

#include <functional>

class QHeaderView;

namespace dovrek {

struct GridStyle;

// The summary row under a grid's columns. It draws each column's figure in that column's section,
// so it follows widths, order, hidden columns and horizontal scrolling of the header.
class GridFooter final : public QWidget {
    Q_OBJECT

public:
    using TextOf = std::function<QString(int logical)>;
    using AlignmentOf = std::function<Qt::Alignment(int logical)>;

    GridFooter(const GridStyle *style, TextOf text, AlignmentOf alignment, QWidget *parent = nullptr);

    // header: the header to follow; left: x of the header's viewport in this widget.
    void follow(QHeaderView *header);
    void setLeftOffset(int left);
    QRect sectionRect(int logical) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const GridStyle *m_style;
    TextOf m_text;
    AlignmentOf m_alignment;
    QHeaderView *m_header = nullptr;
    int m_left = 0;
};

} // namespace dovrek
