#pragma once

#include "widgets/animationgate.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QTextDocument;

namespace dovrek {

// A scrolling line: items move from right to left, one after the other with a gap, and start
// again from the right edge when the last has left. Text items are plain or simple HTML;
// picture items are painted by the owner through the paint hook.
class TMarquee : public QWidget {
    Q_OBJECT

public:
    explicit TMarquee(QWidget *parent = nullptr);
    ~TMarquee() override;

    int addHtmlItem(const QString &html);
    int addTextItem(const QString &text);
    // An owner-drawn item of this size; the paint hook draws it.
    int addPictureItem(const QSize &size);
    void setPictureItemSize(int index, const QSize &size);
    void clearItems();
    int itemCount() const { return int(m_items.size()); }

    using PaintHook = std::function<void(QPainter &painter, const QRect &rect, int index)>;
    void setPaintHook(PaintHook hook);

    void setSpacing(int px);
    int spacing() const { return m_spacing; }
    void setStep(int px) { m_step = px; }
    void setInterval(int ms);

    // Active means scrolling whenever it can be seen: the clock only drives it while it is shown
    // and its window is not minimised, and every marquee of one interval steps on one clock.
    void setActive(bool on);
    bool isActive() const { return m_active; }
    bool isRunning() const { return m_running; } // active and seen: the clock drives it
    // How often it steps now, in ms: the interval while its window is the active one, twice that
    // while it is not; 0 when it is not running.
    int stepInterval() const { return m_clockInterval; }

    // Left edge of the first item, in widget coordinates; the timer moves it by the step.
    int offset() const { return m_offset; }
    void restart();
    // One step, as the timer does it.
    void advance();

    // Where each item is now, in widget coordinates (for hit tests and tests).
    QRect itemRect(int index) const;
    int contentWidth() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Item;
    class Clock;
    QSize itemSize(const Item &item) const;
    void updateRunning();
    void forgetRenderings();

    std::vector<std::unique_ptr<Item>> m_items;
    PaintHook m_paintHook;
    AnimationGate *m_gate = nullptr;
    int m_interval = 40;
    int m_clockInterval = 0; // the clock it steps on, 0 for none
    bool m_active = false;
    bool m_running = false;
    int m_spacing = 5;
    int m_step = 2;
    int m_offset = 0;
};

} // namespace dovrek
