/*
 * Splits "n=Title" tab captions and paints them as a title plus a "(n)" badge, both through a
 * proxy style that every tab bar consults and through a tab bar that paints its own labels.
 * layoutCountedTab is the single place where geometry is decided. Both painting paths ask it for
 * the grown background rect and then draw the label with paintCountedTabLabel. sizeFromContents
 * corrects the tab size, which was measured from the raw caption, to fit what is actually drawn.
 */
#include "widgets/countedtab.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionTab>

namespace dovrek {

namespace {
// The title is cut to this many characters after the "=".
constexpr int kMaxTitle = 100;

bool isVertical(QTabBar::Shape shape)
{
    switch (shape) {
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest:
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast:
        return true;
    default:
        return false;
    }
}

bool isWest(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedWest || shape == QTabBar::TriangularWest;
}
} // namespace

TabCaption splitTabCaption(const QString &caption)
{
    const int eq = caption.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {0, caption};
    bool ok = false;
    // "12=Stok Listesi" gives 12; "=X" and "abc=X" fail toInt and give 0; "-3=X" gives -3, which
    // then shows no badge because only counts above 0 are drawn.
    const int count = caption.left(eq).toInt(&ok);
    return {ok ? count : 0, caption.mid(eq + 1, kMaxTitle)};
}

CountedTabLayout layoutCountedTab(const QRect &tabRect, QTabBar::Shape shape, bool selected, const QSize &iconSize,
    const QString &caption)
{
    const TabCaption parts = splitTabCaption(caption);
    CountedTabLayout l;
    l.title = parts.title;

    if (isVertical(shape)) {
        // On side tabs the selected one reaches 2 px further to the left, while an unselected one
        // loses 2 px on its right edge.
        l.shapeRect = selected ? tabRect.adjusted(-2, 0, 0, 0) : tabRect.adjusted(0, 0, -2, 0);
        l.rotation = isWest(shape) ? -90 : 90;
        QRect area = l.shapeRect;
        if (iconSize.isValid() && !iconSize.isEmpty()) {
            // Icon centred across the tab and 3 px below its top; the title area starts on the row
            // under the icon.
            l.iconRect = QRect(QPoint(area.center().x() - iconSize.width() / 2, area.top() + 3), iconSize);
            area.setTop(l.iconRect.bottom() + 1);
        }
        l.titleRect = area;
        // Side tabs return before the count is set, so they never get a countText or countRect.
        return l;
    }

    l.shapeRect = selected ? tabRect.adjusted(0, -2, 0, 2) : tabRect;
    QRect area = l.shapeRect;
    if (iconSize.isValid() && !iconSize.isEmpty()) {
        // Icon 3 px from the left and centred vertically; the title area starts just right of it.
        l.iconRect = QRect(QPoint(area.left() + 3, area.top() + (area.height() - iconSize.height()) / 2), iconSize);
        area.setLeft(l.iconRect.right() + 1);
    }
    l.titleRect = area.adjusted(0, 5, 0, -5);
    if (parts.count > 0) {
        l.countText = QLatin1Char('(') + QString::number(parts.count) + QLatin1Char(')');
        // The badge box sits 2 px inside the title box horizontally and 3 px beyond it vertically.
        // For an unselected 120x30 tab at the origin with no icon, titleRect spans y 5..24 and
        // countRect spans x 2..117, y 2..27.
        l.countRect = l.titleRect.adjusted(2, -3, -2, 3);
    }
    return l;
}

void paintCountedTabLabel(QPainter &painter, const QStyleOptionTab &tabOption)
{
    const QStyleOptionTab *tab = &tabOption;
    QPainter *p = &painter;
    const bool selected = tab->state & QStyle::State_Selected;
    // A null icon gets an invalid size, so the layout leaves iconRect empty and nothing is drawn
    // for it.
    const QSize iconSize = tab->icon.isNull() ? QSize() : tab->iconSize;
    const CountedTabLayout l = layoutCountedTab(tab->rect, tab->shape, selected, iconSize, tab->text);
    p->save();
    if (!l.iconRect.isEmpty()) {
        const QIcon::Mode mode = !(tab->state & QStyle::State_Enabled) ? QIcon::Disabled
            : selected                                           ? QIcon::Active
                                                                 : QIcon::Normal;
        // Falls back to a ratio of 1 when the painter has no device.
        const qreal dpr = p->device() ? p->device()->devicePixelRatio() : 1.0;
        p->drawPixmap(l.iconRect, tab->icon.pixmap(l.iconRect.size(), dpr, mode, selected ? QIcon::On : QIcon::Off));
    }
    p->setPen(tab->palette.color(QPalette::WindowText));
    if (l.rotation == 0) {
        p->drawText(l.titleRect, Qt::AlignCenter | Qt::TextWordWrap, l.title);
        if (!l.countText.isEmpty()) {
            // A light ground under the count keeps its dark colour readable on dark tabs.
            const QRect text = p->boundingRect(l.countRect, Qt::AlignTop | Qt::AlignRight, l.countText);
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(255, 255, 255, 230));
            p->setRenderHint(QPainter::Antialiasing);
            p->drawRoundedRect(QRectF(text).adjusted(-3, 0, 2, 0), 6, 6);
            p->setPen(QColor(kTabCountColour));
            p->drawText(l.countRect, Qt::AlignTop | Qt::AlignRight, l.countText);
        }
    } else {
        // The text is drawn in a rect whose width and height are swapped and centred on the
        // origin, after the painter has been moved to the title's centre and rotated.
        const QPointF centre = QRectF(l.titleRect).center();
        p->translate(centre);
        p->rotate(l.rotation);
        const QRectF turned(-l.titleRect.height() / 2.0, -l.titleRect.width() / 2.0, l.titleRect.height(),
            l.titleRect.width());
        p->drawText(turned, Qt::AlignCenter, l.title);
    }
    p->restore();
}

void CountedTabStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
    const QWidget *widget) const
{
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    // CountedTabBar already passes the grown rect and paints its own label, so its calls pass
    // straight through; handling them here as well would grow the selected tab twice.
    if (!tab || (element != CE_TabBarTabShape && element != CE_TabBarTabLabel) || qobject_cast<const CountedTabBar *>(widget)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    if (element == CE_TabBarTabShape) {
        const bool selected = tab->state & State_Selected;
        QStyleOptionTab grown(*tab);
        // Only shapeRect is used, so no icon size is passed.
        grown.rect = layoutCountedTab(tab->rect, tab->shape, selected, QSize(), tab->text).shapeRect;
        QProxyStyle::drawControl(element, &grown, painter, widget);
        return;
    }
    paintCountedTabLabel(*painter, *tab);
}

QSize CountedTabStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
    const QWidget *widget) const
{
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (type != CT_TabBarTab || !tab)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // The tab bar measured the whole caption; what is drawn is the title and the count.
    const QFontMetrics fm = widget ? widget->fontMetrics() : option->fontMetrics;
    const TabCaption parts = splitTabCaption(tab->text);
    QString drawn = parts.title;
    if (parts.count > 0 && !isVertical(tab->shape))
        drawn += QStringLiteral(" (%1)").arg(parts.count);
    // Example: "12=Stok" is measured against the drawn "Stok (12)", and the width difference,
    // which may be negative, corrects the size.
    const int delta = fm.size(Qt::TextShowMnemonic, drawn).width() - fm.size(Qt::TextShowMnemonic, tab->text).width();
    QSize contents = size;
    // On side tabs the text runs along the tab's height, so the correction goes there.
    if (isVertical(tab->shape))
        contents.rheight() += delta;
    else
        contents.rwidth() += delta;
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

int CountedTabStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
    QStyleHintReturn *returnData) const
{
    // An elided caption would lose its "=" and its title.
    if (hint == SH_TabBar_ElideMode)
        return Qt::ElideNone;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

CountedTabBar::CountedTabBar(QWidget *parent)
    : QTabBar(parent)
{
    // Set on the bar itself as well, for the case where the application style is not
    // CountedTabStyle.
    setElideMode(Qt::ElideNone);
}

void CountedTabBar::focusInEvent(QFocusEvent *event)
{
    QTabBar::focusInEvent(event);
    // Repaints so that the focus ring drawn in paintTab appears or disappears.
    update();
}

void CountedTabBar::focusOutEvent(QFocusEvent *event)
{
    QTabBar::focusOutEvent(event);
    update();
}

void CountedTabBar::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // The selected tab last: it grows over its neighbours.
    const int current = currentIndex();
    for (int i = 0; i < count(); ++i)
        if (i != current && isTabVisible(i) && tabRect(i).intersects(event->rect()))
            paintTab(painter, i);
    if (current >= 0 && isTabVisible(current))
        paintTab(painter, current);
}

void CountedTabBar::paintTab(QPainter &painter, int index) const
{
    QStyleOptionTab opt;
    initStyleOption(&opt, index);
    QStyleOptionTab shape(opt);
    // The background is drawn with the grown rect, so the selected tab's background covers its
    // neighbours.
    shape.rect = layoutCountedTab(opt.rect, opt.shape, opt.state & QStyle::State_Selected, QSize(), opt.text).shapeRect;
    style()->drawControl(QStyle::CE_TabBarTabShape, &shape, &painter, this);
    paintCountedTabLabel(painter, opt);
    if (hasFocus() && index == currentIndex()) {
        // The style sheet's tabs draw no focus of their own.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(kFocusColour), 2));
        painter.setBrush(Qt::NoBrush);
        // The ring sits 3 px inside the tab background.
        painter.drawRoundedRect(QRectF(shape.rect).adjusted(3, 3, -3, -3), 3, 3);
        painter.restore();
    }
}

TPageControl::TPageControl(QWidget *parent)
    : QTabWidget(parent)
{
    // Done in the constructor, before any page is added.
    setTabBar(new CountedTabBar(this));
}

void installCountedTabPainter()
{
    // The proxy is built on a fresh instance of the current style, looked up by name; QApplication
    // takes ownership of it.
    QApplication::setStyle(new CountedTabStyle(QApplication::style()->name()));
}

} // namespace dovrek
