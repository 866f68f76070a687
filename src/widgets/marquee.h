#pragma once

#include <QTimer>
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
    void setInterval(int ms) { m_timer.setInterval(ms); }

    void setActive(bool on);
    bool isActive() const { return m_timer.isActive(); }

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
    void changeEvent(QEvent *event) override;

private:
    struct Item;
    QSize itemSize(const Item &item) const;

    std::vector<std::unique_ptr<Item>> m_items;
    PaintHook m_paintHook;
    QTimer m_timer;
    int m_spacing = 5;
    int m_step = 1;
    int m_offset = 0;
};

} // namespace dovrek
