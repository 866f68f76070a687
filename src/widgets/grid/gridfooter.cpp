/*
 * Paints the summary strip under a grid: two callbacks give each column's text and alignment, and
 * each figure is placed in the rectangle of that column's header section. follow connects to the
 * header's resize, move, geometry and count signals so any change repaints, and it forgets the
 * header when the header is destroyed. setLeftOffset shifts everything by the x of the header's
 * viewport. The walk runs in the header's visual order and skips hidden sections, so moved and
 * hidden columns are followed.
 */
#include "gridfooter.h"

#include "widgets/grid/gridcolumn.h"

#include <QHeaderView>
#include <QPainter>

namespace dovrek {

GridFooter::GridFooter(const GridStyle *style, TextOf text, AlignmentOf alignment, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_text(std::move(text))
    , m_alignment(std::move(alignment))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GridFooter::follow(QHeaderView *header)
{
    // Drops every connection from the old header to this widget, the destroyed handler included.
    if (m_header)
        disconnect(m_header, nullptr, this, nullptr);
    m_header = header;
    if (!header)
        return;
    const auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    // Clears m_header when that header goes away, so paintEvent stops using it.
    connect(header, &QObject::destroyed, this, [this, header] {
        if (m_header == header)
            m_header = nullptr;
    });
    update();
}

void GridFooter::setLeftOffset(int left)
{
    if (left != m_left) {
        m_left = left;
        update();
    }
}

QSize GridFooter::sizeHint() const
{
    // The height is the cell font's line height plus 12 px; the width is only nominal.
    return QSize(100, QFontMetrics(m_style->cellFont).height() + 12);
}

QRect GridFooter::sectionRect(int logical) const
{
    if (!m_header || logical < 0 || logical >= m_header->count() || m_header->isSectionHidden(logical))
        return {};
    // sectionViewportPosition already includes horizontal scrolling, so a section scrolled off to
    // the left gets an x below m_left.
    return QRect(m_left + m_header->sectionViewportPosition(logical), 0, m_header->sectionSize(logical), height());
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_style->footer);
    if (!m_header)
        return;
    p.setFont(m_style->cellFont);
    // Clips off the strip left of the viewport, so scrolled-past sections can't paint there.
    p.setClipRect(QRect(m_left, 0, width() - m_left, height()));
    // Walks visual positions but passes logical indexes to the callbacks.
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        const QRect r = sectionRect(logical);
        // Hidden sections have zero width and are skipped, as are sections wholly left of m_left
        // or right of the widget.
        if (r.width() <= 0 || r.right() < m_left || r.left() > width())
            continue;
        const QString text = m_text(logical);
        // A column without a figure gets no sunken box.
        if (text.isEmpty())
            continue;
        // A sunken cell like the header's section, with the figure inside.
        p.setPen(m_style->gridLine);
        p.setBrush(Qt::white);
        p.drawRect(r.adjusted(1, 2, -2, -3));
        p.setPen(m_style->footerText);
        // 5 px padding on each side; the text is elided to the section width minus 10.
        p.drawText(r.adjusted(5, 2, -5, -3), int((m_alignment(logical) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                   p.fontMetrics().elidedText(text, Qt::ElideRight, r.width() - 10));
    }
}

} // namespace dovrek
