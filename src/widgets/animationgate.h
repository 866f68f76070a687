#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace dovrek {

// Tells an animation when it may run: while its widget can be seen, that is shown (on the tab that
// is in front, say) and its window not minimised. A scrolling line or a GIF that runs behind a
// minimised window wakes the process up tens of times a second for nothing.
class AnimationGate final : public QObject {
    Q_OBJECT

public:
    // changed(open) is called whenever that changes; the gate starts closed until it looks.
    // The owner deletes the gate first thing in its destructor: QWidget's destructor hides the
    // widget, and the gate would call `changed` on an owner that is already gone.
    AnimationGate(QWidget *widget, std::function<void(bool open)> changed);

    bool isOpen() const { return m_open; }
    static bool canBeSeen(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void update();

    QWidget *m_widget;
    QPointer<QWidget> m_window;
    std::function<void(bool)> m_changed;
    bool m_open = false;
};

} // namespace dovrek
