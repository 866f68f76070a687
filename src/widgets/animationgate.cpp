/*
 * Works out whether a widget can be seen by filtering show, hide, window-state and parent-change
 * events on the widget and on its top-level window, and reports each change of that answer through
 * the callback. A new parent moves the window filter to the new top-level window. The last answer
 * is kept, so an event that leaves it unchanged calls nothing.
 */
#include "widgets/animationgate.h"

#include <QEvent>

namespace dovrek {

AnimationGate::AnimationGate(QWidget *widget, std::function<void(bool open)> changed)
    : QObject(widget)
    , m_widget(widget)
    , m_changed(std::move(changed))
{
    m_widget->installEventFilter(this);
    watchWindow();
    // Set without calling the callback, so the owner reads the first state through isOpen.
    m_open = canBeSeen(m_widget);
}

bool AnimationGate::canBeSeen(const QWidget *widget)
{
    return widget->isVisible() && !(widget->window()->windowState() & Qt::WindowMinimized);
}

void AnimationGate::watchWindow()
{
    QWidget *window = m_widget->window();
    if (window == m_window)
        return;
    // A widget that is its own window keeps the filter installed in the constructor, so it is not
    // removed here.
    if (m_window && m_window != m_widget)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window != m_widget)
        m_window->installEventFilter(this);
}

bool AnimationGate::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        update();
        break;
    case QEvent::ParentChange:
        if (watched == m_widget) {
            watchWindow();
            update();
        }
        break;
    default:
        break;
    }
    // False lets both watched objects still receive every event.
    return false;
}

void AnimationGate::update()
{
    const bool open = canBeSeen(m_widget);
    if (open == m_open)
        return;
    m_open = open;
    m_changed(open);
}

} // namespace dovrek
