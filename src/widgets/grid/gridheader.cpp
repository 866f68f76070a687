/*
 * Draws and handles a grid's horizontal header and its vertical row indicator. layoutSection is
 * the one place that splits a section into a caption rectangle and a filter-button rectangle.
 * Painting, hit testing through filterButtonRect and filterButtonAt, and the width search in
 * captionFloor all use it, so they agree on where the button sits. The Hooks decide for each
 * column whether a button appears and whether it is drawn as active. A left press on a button
 * emits filterButtonClicked and swallows the matching release, so QHeaderView never sees it; a
 * double click there is ignored too. GridIndicator fills every row section and marks the view's
 * current row.
 */
#include "gridheader.h"

#include "widgets/grid/gridcolumn.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace dovrek {

GridHeader::GridHeader(const GridStyle *style, Hooks hooks, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_style(style)
    , m_hooks(std::move(hooks))
{
    // Clickable sections let a click set the sort column; movable sections let the user drag
    // columns into a new order.
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setMinimumSectionSize(0); // a column of weight 0 may really be 0 wide
    setDefaultAlignment(Qt::AlignCenter);
}

QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // The height comes from the style and the width from QHeaderView.
    s.setHeight(m_style->headerHeight);
    return s;
}

QRect GridHeader::filterButtonRect(int logicalIndex) const
{
    // A hidden section has no button to hit.
    if (isSectionHidden(logicalIndex))
        return {};
    // The section is laid out unsorted at its current width. The sort mark only lowers the
    // caption's bottom edge, so the button lands in the same place either way.
    const QRect button = layoutSection(logicalIndex, sectionSize(logicalIndex), false).button;
    // Shifted by the section's position in the viewport, which includes the horizontal scroll, so
    // the rectangle matches mouse positions in the header.
    return button.isValid() ? button.translated(sectionViewportPosition(logicalIndex), 0) : QRect();
}

GridHeader::SectionLayout GridHeader::layoutSection(int logicalIndex, int width, bool sorted) const
{
    SectionLayout l;
    // The caption keeps a 4-pixel margin left and right and a 2-pixel margin top and bottom.
    l.text = QRect(0, 0, width, height()).adjusted(4, 2, -4, -2);
    // A button needs a hook that says yes and room for the 16-pixel button plus 4 pixels. A
    // 19-pixel column gets no button.
    if (m_hooks.filterable && m_hooks.filterable(logicalIndex) && width >= kFilterButtonWidth + 4) {
        // The button ends 2 pixels from the right edge: a width of 100 puts it at x 82.
        const int x = width - kFilterButtonWidth - 2;
        // A narrow column whose caption would be cut beside the button keeps the button in its top
        // corner and gives the caption the whole width below it.
        if (captionIsCutBesideButton(logicalIndex, width)) {
            l.button = QRect(x, 1, kFilterButtonWidth, kCornerButtonHeight);
            l.text.setTop(l.button.bottom() + 1);
        } else {
            // Centred vertically, 18 pixels tall: a 30-pixel header puts its top at y 6. The
            // caption then ends 2 pixels before the button.
            l.button = QRect(x, (height() - 18) / 2, kFilterButtonWidth, 18);
            l.text.setRight(l.button.left() - 2);
        }
    }
    if (sorted)
        l.text.setBottom(l.text.bottom() - 6); // room for the sort mark
    return l;
}

QFont GridHeader::captionFont() const
{
    QFont f = m_style->cellFont;
    f.setBold(m_style->headerBold);
    return f;
}

int GridHeader::captionFlags(int logicalIndex) const
{
    const QVariant align = model() ? model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole) : QVariant();
    // Centred when the model gives no alignment.
    return align.isValid() ? align.toInt() : int(Qt::AlignCenter);
}

bool GridHeader::captionFits(const QFontMetrics &fm, const QString &caption, const QRect &textRect, int flags)
{
    // Word wrap breaks only between words, so a word wider than the rectangle makes the wrapped
    // width too wide and the caption counts as not fitting.
    const QRect wrapped = fm.boundingRect(textRect, flags | Qt::TextWordWrap, caption);
    return wrapped.width() <= textRect.width() && wrapped.height() <= textRect.height();
}

bool GridHeader::captionIsCutBesideButton(int logicalIndex, int width) const
{
    if (!model())
        return false;
    const QFontMetrics fm(captionFont());
    // The width left after the caption's two 4-pixel margins.
    const int available = width - 8;
    const QString caption = model()->headerData(logicalIndex, Qt::Horizontal).toString();
    // The longest word decides: wrapped captions break between words only.
    int longest = 0;
    for (const QString &word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longest = std::max(longest, fm.horizontalAdvance(word));
    // True when the longest word cannot fit beside the button but fits across the full width, and
    // the header is tall enough for the corner button plus one line and margins. At width 80, 72
    // is available and 54 remains beside the button, so a 60-pixel word gives true.
    return longest > available - kFilterButtonWidth - 2 && longest <= available
        && height() >= kCornerButtonHeight + fm.height() + 4;
}

int GridHeader::captionFloor(int logicalIndex) const
{
    if (!model())
        return 0;
    const QString caption = model()->headerData(logicalIndex, Qt::Horizontal).toString();
    if (caption.trimmed().isEmpty())
        return 0;
    const bool filterable = m_hooks.filterable && m_hooks.filterable(logicalIndex);
    const int flags = captionFlags(logicalIndex);
    const QFont font = captionFont();
    // The key holds everything the result depends on: caption, header height, whether there is a
    // button, alignment flags and font. A control character separates the caption from the rest.
    const QString key = caption + QLatin1Char('\x1f') + QString::number(height()) + QLatin1Char('/')
        + QString::number(filterable) + QLatin1Char('/') + QString::number(flags) + QLatin1Char('/') + font.key();
    // A cached width skips the pixel-by-pixel search below.
    if (const auto it = m_floors.constFind(key); it != m_floors.constEnd())
        return *it;
    const QFontMetrics fm(font);
    int longest = 0;
    for (const QString &word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longest = std::max(longest, fm.horizontalAdvance(word));
    // Beyond this the whole caption stands on one line beside the button.
    const int widest = fm.horizontalAdvance(caption) + 8 + kFilterButtonWidth + 4;
    int floor = widest;
    // Searches upward one pixel at a time from the longest word plus margins; a 40-pixel longest
    // word starts at 48. Each step calls layoutSection, which may move the button to the corner,
    // so the text rectangle can grow between steps.
    for (int w = longest + 8; w < widest; ++w) {
        if (captionFits(fm, caption, layoutSection(logicalIndex, w, false).text, flags)) {
            floor = w;
            break;
        }
    }
    // Kept in the mutable cache so that later calls, including const ones, return at once.
    m_floors.insert(key, floor);
    return floor;
}

int GridHeader::filterButtonAt(const QPoint &pos) const
{
    const int logical = logicalIndexAt(pos);
    return logical >= 0 && filterButtonRect(logical).contains(pos) ? logical : -1;
}

void GridHeader::paintSection(QPainter *p, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    p->save();
    p->fillRect(rect, m_style->header);
    p->setPen(m_style->header.lighter(150));
    p->drawLine(rect.topRight(), rect.bottomRight());

    // Only the section that carries the sort indicator gets the mark and the shorter caption area.
    const bool sorted = isSortIndicatorShown() && sortIndicatorSection() == logicalIndex;
    const SectionLayout l = layoutSection(logicalIndex, rect.width(), sorted);
    const QRect textRect = l.text.translated(rect.topLeft());
    // The button keeps the y that layoutSection measured from the header's top.
    const QRect button = l.button.translated(rect.left(), 0);
    if (sorted) {
        // A small triangle under the caption: up for ascending, down for descending.
        const bool up = sortIndicatorOrder() == Qt::AscendingOrder;
        // The triangle's centre sits 5 pixels above the section bottom, inside the 6 pixels taken
        // from the caption.
        const QPointF c(rect.center().x(), rect.bottom() - 5);
        const QPolygonF tri = up ? QPolygonF{c + QPointF(-4, 2), c + QPointF(4, 2), c + QPointF(0, -2)}
                                 : QPolygonF{c + QPointF(-4, -2), c + QPointF(4, -2), c + QPointF(0, 2)};
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(m_style->headerText);
        p->drawPolygon(tri);
    }

    p->setFont(captionFont());
    p->setPen(m_style->headerText);
    const int flags = captionFlags(logicalIndex);
    const QString caption = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    // Wrapped onto more lines where the words fit, else cut short with an ellipsis.
    if (captionFits(p->fontMetrics(), caption, textRect, flags))
        p->drawText(textRect, flags | Qt::TextWordWrap, caption);
    else
        p->drawText(textRect, flags, p->fontMetrics().elidedText(caption, Qt::ElideRight, textRect.width()));

    if (button.isValid()) {
        const bool on = m_hooks.filtered && m_hooks.filtered(logicalIndex);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        // Filled yellow while the column is filtered, otherwise in the header text colour.
        p->setBrush(on ? QColor(255, 214, 102) : m_style->headerText);
        // A funnel; filled yellow while the column is filtered.
        const QPointF o = button.topLeft() + QPointF(3, (button.height() - 9) / 2.0);
        p->drawPolygon(QPolygonF{o, o + QPointF(10, 0), o + QPointF(6, 5), o + QPointF(6, 9), o + QPointF(4, 8),
                                 o + QPointF(4, 5)});
    }
    // Undoes the pen, brush, font and antialiasing changes so the next section starts from the
    // base state.
    p->restore();
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    // Only a left-button press on a filter button counts; other presses go to QHeaderView.
    const int logical = event->button() == Qt::LeftButton ? filterButtonAt(event->position().toPoint()) : -1;
    // Remembered so the matching release is swallowed as well.
    m_pressOnButton = logical >= 0;
    if (m_pressOnButton) {
        emit filterButtonClicked(logical);
        // Returning here keeps the press from starting a sort, a drag or a section selection.
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressOnButton) {
        // Cleared so the next ordinary release reaches QHeaderView.
        m_pressOnButton = false;
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Keeps a quick second click on the button from reaching QHeaderView's double-click handling.
    if (filterButtonAt(event->position().toPoint()) >= 0)
        return;
    QHeaderView::mouseDoubleClickEvent(event);
}

GridIndicator::GridIndicator(const GridStyle *style, QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
    , m_style(style)
{
    // Every row section has the style's fixed row height and cannot be resized from here.
    setSectionResizeMode(QHeaderView::Fixed);
    setDefaultSectionSize(style->rowHeight);
    setMinimumSectionSize(1);
    setSectionsClickable(false);
    setHighlightSections(false);
}

QSize GridIndicator::sizeHint() const
{
    // Width from the style, height from QHeaderView.
    return QSize(m_style->indicatorWidth, QHeaderView::sizeHint().height());
}

void GridIndicator::paintSection(QPainter *p, const QRect &rect, int logicalIndex) const
{
    p->fillRect(rect, m_style->indicator);
    // The mark needs the parent view's current index; without such a parent only the background is
    // painted.
    const auto *view = qobject_cast<const QAbstractItemView *>(parentWidget());
    if (view && view->currentIndex().isValid() && view->currentIndex().row() == logicalIndex) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(Qt::white);
        const QPointF c = QRectF(rect).center();
        // A white triangle pointing right, 5 units wide and 8 tall, centred in the section.
        p->drawPolygon(QPolygonF{c + QPointF(-2.5, -4), c + QPointF(2.5, 0), c + QPointF(-2.5, 4)});
        p->restore();
    }
}

} // namespace dovrek
