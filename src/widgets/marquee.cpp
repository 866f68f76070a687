#include "widgets/marquee.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextDocument>
#include <QCoreApplication>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <map>
#include <QtMath>

namespace dovrek {

struct TMarquee::Item {
    std::unique_ptr<QTextDocument> document; // text items
    QSize pictureSize;                       // picture items
    QPixmap rendering; // a text item laid out and drawn once, then only copied at each step
};

// One timer per interval for every running marquee: they step together, one wake-up for all.
// A line whose window is not the active one (the dealer works in another program or window)
// steps on the clock of twice its interval: half the speed, as smooth, half the wake-ups.
class TMarquee::Clock final : public QObject {
public:
    static void join(TMarquee *m, int interval) { clock(interval).m_marquees.push_back(m); clock(interval).sync(); }
    static void leave(TMarquee *m, int interval)
    {
        Clock &c = clock(interval);
        c.m_marquees.erase(std::remove(c.m_marquees.begin(), c.m_marquees.end(), m), c.m_marquees.end());
        c.sync();
    }

private:
    explicit Clock(int interval)
        : QObject(QCoreApplication::instance())
    {
        m_timer.setInterval(interval);
        m_timer.setTimerType(Qt::CoarseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const auto marquees = m_marquees; // one may stop itself while stepping
            for (TMarquee *m : marquees)
                m->advance();
        });
    }
    static Clock &clock(int interval)
    {
        static std::map<int, QPointer<Clock>> clocks;
        QPointer<Clock> &c = clocks[interval];
        if (!c)
            c = new Clock(interval);
        return *c;
    }
    void sync()
    {
        if (m_marquees.empty())
            m_timer.stop();
        else if (!m_timer.isActive())
            m_timer.start();
    }

    QTimer m_timer;
    std::vector<TMarquee *> m_marquees;
};

TMarquee::TMarquee(QWidget *parent)
    : QWidget(parent)
    , m_gate(new AnimationGate(this, [this](bool) { updateRunning(); }))
{
    // It paints its own background, so a step can move the pixels on screen (scroll) instead of
    // painting the whole line and what lies behind it again.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TMarquee::~TMarquee()
{
    delete m_gate; // see AnimationGate
    if (m_clockInterval)
        Clock::leave(this, m_clockInterval);
}

void TMarquee::setInterval(int ms)
{
    m_interval = ms;
    updateRunning();
}

void TMarquee::updateRunning()
{
    m_running = m_active && m_gate->isOpen();
    const int clockInterval = !m_running ? 0 : isActiveWindow() ? m_interval : 2 * m_interval;
    if (clockInterval == m_clockInterval)
        return;
    if (m_clockInterval)
        Clock::leave(this, m_clockInterval);
    m_clockInterval = clockInterval;
    if (m_clockInterval)
        Clock::join(this, m_clockInterval);
}

void TMarquee::forgetRenderings()
{
    for (auto &item : m_items)
        item->rendering = QPixmap();
}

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
    if (on == m_active)
        return;
    m_active = on;
    if (on)
        restart();
    updateRunning();
}

void TMarquee::restart()
{
    m_offset = width();
    update();
}

void TMarquee::advance()
{
    m_offset -= m_step;
    if (m_offset + contentWidth() <= 0) {
        m_offset = width();
        update();
        return;
    }
    // What is on screen moves by the step; only the strip that comes in is painted.
    scroll(-m_step, 0);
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

void TMarquee::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.fillRect(event->rect(), palette().brush(backgroundRole()));
    p.setClipRect(event->rect());
    for (int i = 0; i < itemCount(); ++i) {
        const QRect r = itemRect(i);
        if (r.right() < 0 || r.left() > width())
            continue;
        Item &item = *m_items[i];
        if (item.document) {
            const qreal ratio = devicePixelRatioF();
            if (item.rendering.isNull() || item.rendering.devicePixelRatio() != ratio) {
                item.rendering = QPixmap(r.size() * ratio);
                item.rendering.setDevicePixelRatio(ratio);
                item.rendering.fill(Qt::transparent);
                QPainter rp(&item.rendering);
                QAbstractTextDocumentLayout::PaintContext ctx;
                ctx.palette = palette();
                ctx.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
                item.document->documentLayout()->draw(&rp, ctx);
            }
            p.drawPixmap(r.topLeft(), item.rendering);
        } else if (m_paintHook) {
            p.save();
            m_paintHook(p, r, i);
            p.restore();
        }
    }
}

bool TMarquee::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // Sent to the visible widgets of a window whose activation changed (a hidden line is not
    // running, and looks again when shown).
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        updateRunning();
    return handled;
}

void TMarquee::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        for (auto &item : m_items)
            if (item->document)
                item->document->setDefaultFont(font());
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        forgetRenderings();
    QWidget::changeEvent(event);
}

} // namespace dovrek
