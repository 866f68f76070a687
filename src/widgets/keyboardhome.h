#pragma once

class QWidget;

namespace dovrek {

// Where the keyboard goes back to from a window's lists: the main window's search box. Escape in
// any grid of the window leads there; a window without one (a dialog) keeps Escape for closing.
void setKeyboardHome(QWidget *window, QWidget *home);
// The home of the widget's window; nullptr when it has none or it is gone.
QWidget *keyboardHome(const QWidget *widget);
// Focuses the home of the widget's window, its text selected so that typing replaces it; false
// when there is no home to go to.
bool goKeyboardHome(const QWidget *from);

} // namespace dovrek
