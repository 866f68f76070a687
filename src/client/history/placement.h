#pragma once

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace dovrek {

// Where the order and balance windows stand: 50 pixels from the left edge of the screen, as wide
// as it less 100 and as high as it less 150; `top` pixels from its top, or centred when negative.
inline void placeOnScreen(QWidget *window, int top)
{
    const QScreen *s = window->screen();
    const QRect screen = s ? s->availableGeometry() : QRect(0, 0, 1366, 768);
    window->resize(screen.width() - 100, screen.height() - 150);
    window->move(screen.left() + 50,
        top >= 0 ? screen.top() + top : screen.top() + (screen.height() - window->height()) / 2);
}

} // namespace dovrek
