#include "griddelegate.h"

#include "widgets/grid/gridmodel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

namespace dovrek {

namespace {

constexpr int kTextMargin = 4;

QStyle *styleOf(const QStyleOptionViewItem &opt)
{
    // Falls back to the application style when the option carries no widget.
    return opt.widget ? opt.widget->style() : QApplication::style();
}

// A picture placed in the cell by the column's horizontal alignment, always vertically centred.
void drawImage(QPainter *p, const QRect &cell, const QPixmap &pm, Qt::Alignment align)
{
    if (pm.isNull())
        return;
    // The device-independent size places a high-DPI pixmap at its logical size: a 32x32 pixmap
    // with device pixel ratio 2 takes 16x16.
    const QSize size = pm.deviceIndependentSize().toSize();
    // Only the horizontal bits of the column alignment are kept, the vertical part is always
    // centring, and the area is the cell minus the text margin on both sides.
    const QRect r = QStyle::alignedRect(Qt::LeftToRight, (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, size,
                                        cell.adjusted(kTextMargin, 0, -kTextMargin, 0));
    p->drawPixmap(r, pm);
}

} // namespace

GridDelegate::GridDelegate(const GridModel *model, const GridStyle *style, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_style(style)
{
}

QRect GridDelegate::buttonRect(const QRect &cell)
{
    // Insets 3 px on every side; paintData draws the button here and editorEvent hit-tests the
    // same rectangle, so both stay in step only through this function.
    return cell.adjusted(3, 3, -3, -3);
}

void GridDelegate::paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const
{
    // An invalid role value gives toInt 0, which is GridRowKind::Data.
    const auto kind = GridRowKind(index.data(kGridRowKindRole).toInt());
    const bool selected = opt.state & QStyle::State_Selected;
    // save and restore bracket every font and pen change, so the next cell starts from the view's
    // painter state.
    p->save();
    p->setFont(m_style->cellFont);
    QRect cell = opt.rect;
    if (kind == GridRowKind::GroupHeader) {
        p->fillRect(cell, selected ? m_style->selection : m_style->footer);
        QFont bold = m_style->cellFont;
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(selected ? m_style->selectionText : m_style->text);
        p->drawText(cell.adjusted(kTextMargin, 0, -kTextMargin, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
    } else if (kind == GridRowKind::GroupFooter) {
        p->fillRect(cell, m_style->footer);
        p->setPen(m_style->footerText);
        // A group footer's figure follows its column's horizontal alignment, so sums stay under
        // right-aligned numbers.
        const Qt::Alignment h = m_model->column(index.column()).alignment & Qt::AlignHorizontal_Mask;
        p->drawText(cell.adjusted(kTextMargin, 0, -kTextMargin, 0), h | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
    } else {
        const GridColumn &c = m_model->column(index.column());
        // An OwnerDrawn column without a painter falls to the else branch: it is filled and drawn
        // as plain text by paintData.
        if (c.kind == CellKind::OwnerDrawn && c.paint) {
            // The record comes from SourceRowRole, which may differ from index.row(), while
            // visualRow is the view row; nothing is filled here, so the painter draws the whole
            // cell and can use ctx.background().
            GridCellContext ctx{cell, m_model->rowAt(index.data(GridModel::SourceRowRole).toInt()), index.row(),
                                selected, m_style};
            p->setPen(m_style->text);
            c.paint(*p, ctx);
        } else {
            // Stripes follow the view row: row 0 gets evenRow, row 1 oddRow, and selection
            // overrides both.
            const QColor fill = selected ? m_style->selection : index.row() % 2 == 1 ? m_style->oddRow : m_style->evenRow;
            p->fillRect(cell, fill);
            paintData(p, opt, index, c, selected ? m_style->selectionText : m_style->text);
        }
    }
    // Grid lines on the right and the bottom of every cell.
    p->setPen(m_style->gridLine);
    // Drawn after the content, so no fill or owner painter covers the lines.
    p->drawLine(cell.topRight(), cell.bottomRight());
    p->drawLine(cell.bottomLeft(), cell.bottomRight());
    p->restore();
}

template <class W>
const QWidget *GridDelegate::lookOf(QPointer<W> &standIn, const QWidget *view) const
{
    if (!view)
        return nullptr;
    if (!standIn || standIn->parentWidget() != view) {
        delete standIn.data();
        standIn = new W(const_cast<QWidget *>(view));
        standIn->setAttribute(Qt::WA_DontShowOnScreen);
        standIn->hide();
        standIn->ensurePolished();
    }
    return standIn;
}

void GridDelegate::paintData(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index,
                             const GridColumn &c, const QColor &textColor) const
{
    const QRect cell = opt.rect;
    const QRect textRect = cell.adjusted(kTextMargin, 1, -kTextMargin, -1);
    const QVariant raw = index.data(GridModel::RawValueRole);
    // The mark goes under the text; being persistent, m_searchIndex keeps pointing at the same
    // cell when rows move.
    if (m_searchLength > 0 && index == m_searchIndex)
        paintSearchMark(p, textRect, index.data(Qt::DisplayRole).toString(), c);
    p->setPen(textColor);
    switch (c.kind) {
    case CellKind::Text: {
        const QString text = index.data(Qt::DisplayRole).toString();
        // One line, cut with an ellipsis on the right when wider than the text rectangle.
        p->drawText(textRect, int(c.alignment), p->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
        break;
    }
    case CellKind::WrappedText:
        p->drawText(textRect, int(c.alignment) | Qt::TextWordWrap, index.data(Qt::DisplayRole).toString());
        break;
    case CellKind::CenteredLabel:
        p->drawText(textRect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        break;
    case CellKind::Memo:
        // Starts 2 px lower at the top and word-wraps, keeping only the column's horizontal
        // alignment.
        p->drawText(textRect.adjusted(0, 2, 0, 0), int(c.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextWordWrap,
                    index.data(Qt::DisplayRole).toString());
        break;
    case CellKind::StatusIcon: {
        // A null value becomes -1 so nothing is drawn; with three images, value 2 draws images[2]
        // and value 3 draws nothing.
        const int v = raw.isValid() ? raw.toInt() : -1;
        if (v >= 0 && size_t(v) < c.images.size())
            drawImage(p, cell, c.images[size_t(v)], c.alignment);
        break;
    }
    case CellKind::PictureFlag:
        // Only exactly 1 shows the picture; 0, any other number or null (toInt 0) shows nothing.
        if (raw.toInt() == 1 && !c.images.empty())
            drawImage(p, cell, c.images.front(), c.alignment);
        break;
    case CellKind::CheckBox: {
        QStyleOptionViewItem o(opt);
        const QStyle *style = styleOf(opt);
        const QSize box(style->pixelMetric(QStyle::PM_IndicatorWidth, &o, opt.widget),
                        style->pixelMetric(QStyle::PM_IndicatorHeight, &o, opt.widget));
        o.rect = QStyle::alignedRect(Qt::LeftToRight, (c.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, box,
                                     cell.adjusted(kTextMargin, 0, -kTextMargin, 0));
        // The state is set, not combined with opt.state, so the row's selection or hover never
        // reaches the box.
        o.state = QStyle::State_Enabled | (raw.toInt() == 1 ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &o, p, opt.widget);
        break;
    }
    case CellKind::ProgressBar: {
        QStyleOptionProgressBar bar;
        bar.rect = cell.adjusted(3, 4, -3, -4);
        bar.minimum = 0;
        bar.maximum = 100;
        // Clamped, so 150 draws 100% and -5 or null draws 0%.
        bar.progress = qBound(0, raw.toInt(), 100);
        bar.text = QString::number(bar.progress) + QLatin1Char('%');
        bar.textVisible = true;
        bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
        const QWidget *look = lookOf(m_progressLook, opt.widget);
        bar.palette = look ? look->palette() : opt.palette;
        styleOf(opt)->drawControl(QStyle::CE_ProgressBar, &bar, p, look);
        break;
    }
    case CellKind::Button: {
        QStyleOptionButton button;
        button.rect = buttonRect(cell);
        // A fixed buttonText wins; otherwise the cell's display text becomes the caption.
        button.text = c.buttonText.isEmpty() ? index.data(Qt::DisplayRole).toString() : c.buttonText;
        if (!c.images.empty()) {
            button.icon = QIcon(c.images.front());
            button.iconSize = c.images.front().deviceIndependentSize().toSize();
        }
        // Always raised and enabled: no pressed state is tracked.
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        const QWidget *look = lookOf(m_buttonLook, opt.widget);
        button.palette = look ? look->palette() : opt.palette;
        styleOf(opt)->drawControl(QStyle::CE_PushButton, &button, p, look);
        break;
    }
    case CellKind::OwnerDrawn: // without a painter: its text, if it has one
        p->drawText(textRect, int(c.alignment), index.data(Qt::DisplayRole).toString());
        break;
    }
}

// Only stores the values; the cell shows or loses the mark on its next repaint, and length 0 turns
// it off.
void GridDelegate::setSearchMark(const QModelIndex &index, int length)
{
    m_searchIndex = index;
    m_searchLength = length;
}

void GridDelegate::paintSearchMark(QPainter *p, const QRect &textRect, const QString &text, const GridColumn &c) const
{
    // Marks the typed prefix where the text sits on one line; a wrapped text is left unmarked.
    const QFontMetrics fm = p->fontMetrics();
    const int width = fm.horizontalAdvance(text);
    // A text wider than its rectangle is left unmarked: a 120 px text in a 100 px cell would be
    // elided.
    if (width > textRect.width() || c.kind == CellKind::Memo)
        return;
    // CenteredLabel is drawn centred whatever the column alignment, so the mark must be placed the
    // same way.
    const Qt::Alignment align = c.kind == CellKind::CenteredLabel ? Qt::AlignCenter : c.alignment;
    // The text's own line box, placed by the same alignment drawText uses, so the mark starts at
    // the first glyph.
    const QRect line = QStyle::alignedRect(Qt::LeftToRight, align, QSize(width, fm.height()), textRect);
    // The prefix is capped at the text length: 5 typed characters over a 3-character text mark all
    // 3.
    const int prefix = fm.horizontalAdvance(text.left(qMin<qsizetype>(m_searchLength, text.size())));
    p->fillRect(QRect(line.left(), line.top(), prefix, line.height()), m_style->searchMark);
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Rows have the grid's fixed height; widths come from the columns, not from here.
    return QSize(m_model->column(index.column()).width, m_style->rowHeight);
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    // Only releases on data rows count; header and footer rows of groups never click.
    if (event->type() != QEvent::MouseButtonRelease || index.data(kGridRowKindRole).toInt() != int(GridRowKind::Data))
        return false;
    const auto *me = static_cast<QMouseEvent *>(event);
    // The release must land inside buttonRect, not in the cell's 3 px border.
    if (me->button() == Qt::LeftButton && m_model->column(index.column()).kind == CellKind::Button
        && buttonRect(option.rect).contains(me->position().toPoint()))
        emit buttonClicked(index);
    // False even after emitting, so the view goes on handling the release.
    return false;
}

} // namespace dovrek
