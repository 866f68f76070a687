#include "widgets/marquee.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QTextDocument>
#include <QtMath>

namespace dovrek {

struct TMarquee::Item {
    std::unique_ptr<QTextDocument> document; // text items
    QSize pictureSize;                       // picture items
};

TMarquee::TMarquee(QWidget *parent)
    : QWidget(parent)
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &TMarquee::advance);
}

TMarquee::~TMarquee() = default;

namespace {
std::unique_ptr<QTextDocument> makeDocument(const QFont &font)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(font);
    doc->setDocumentMargin(0);
    return doc;
}
} // namespace

int TMarquee::addHtmlItem(const QString &html)
{
    auto item = std::make_unique<Item>();
    item->document = makeDocument(font());
    item->document->setHtml(html);
    m_items.push_back(std::move(item));
    update();
    return itemCount() - 1;
}

int TMarquee::addTextItem(const QString &text)
{
    auto item = std::make_unique<Item>();
    item->document = makeDocument(font());
    item->document->setPlainText(text);
    m_items.push_back(std::move(item));
    update();
    return itemCount() - 1;
}

int TMarquee::addPictureItem(const QSize &size)
{
    auto item = std::make_unique<Item>();
    item->pictureSize = size;
    m_items.push_back(std::move(item));
    update();
    return itemCount() - 1;
}

void TMarquee::setPictureItemSize(int index, const QSize &size)
{
    if (index >= 0 && index < itemCount() && !m_items[index]->document) {
        m_items[index]->pictureSize = size;
        update();
    }
}

void TMarquee::clearItems()
{
    m_items.clear();
    update();
}

void TMarquee::setPaintHook(PaintHook hook)
{
    m_paintHook = std::move(hook);
    update();
}

void TMarquee::setSpacing(int px)
{
    m_spacing = px;
    update();
}

void TMarquee::setActive(bool on)
{
    if (on == m_timer.isActive())
        return;
    if (on) {
        restart();
        m_timer.start();
    } else {
        m_timer.stop();
    }
}

void TMarquee::restart()
{
    m_offset = width();
    update();
}

void TMarquee::advance()
{
    m_offset -= m_step;
    if (m_offset + contentWidth() <= 0)
        m_offset = width();
    update();
}

QSize TMarquee::itemSize(const Item &item) const
{
    if (!item.document)
        return item.pictureSize;
    return QSize(qCeil(item.document->idealWidth()), qCeil(item.document->size().height()));
}

int TMarquee::contentWidth() const
{
    int w = 0;
    for (const auto &item : m_items)
        w += itemSize(*item).width() + m_spacing;
    return w;
}

QRect TMarquee::itemRect(int index) const
{
    int x = m_offset;
    for (int i = 0; i < itemCount(); ++i) {
        const QSize s = itemSize(*m_items[i]);
        if (i == index)
            return QRect(QPoint(x, (height() - s.height()) / 2), s);
        x += s.width() + m_spacing;
    }
    return {};
}

QSize TMarquee::sizeHint() const
{
    int h = fontMetrics().height();
    for (const auto &item : m_items)
        h = qMax(h, itemSize(*item).height());
    return QSize(200, h);
}

void TMarquee::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setClipRect(rect());
    for (int i = 0; i < itemCount(); ++i) {
        const QRect r = itemRect(i);
        if (r.right() < 0 || r.left() > width())
            continue;
        const Item &item = *m_items[i];
        if (item.document) {
            p.save();
            p.translate(r.topLeft());
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.palette = palette();
            ctx.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
            item.document->documentLayout()->draw(&p, ctx);
            p.restore();
        } else if (m_paintHook) {
            p.save();
            m_paintHook(p, r, i);
            p.restore();
        }
    }
}

void TMarquee::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        for (auto &item : m_items)
            if (item->document)
                item->document->setDefaultFont(font());
    QWidget::changeEvent(event);
}

} // namespace dovrek
