#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <vector>

namespace dovrek {

// The program's keyboard scheme. The windows bind these keys; the general menu's "Kısayollar"
// lists shortcutList(), and the README shows the same list.
namespace keys {
// To the search box from anywhere in the main window.
inline const QList<QKeySequence> search{QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_F3)};
// "Gönder" anywhere on the basket tab (the keypad's Enter as well).
inline const QList<QKeySequence> sendOrder{QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)};
// The quick order window, from anywhere in the main window.
inline const QKeySequence quickOrder{Qt::CTRL | Qt::Key_H};
// The list of shortcuts.
inline const QKeySequence shortcuts{Qt::Key_F1};
// The tabs in their order: Alt+1 … Alt+9, Alt+0 for the tenth.
QKeySequence tab(int index);
inline constexpr int kTabKeys = 10;
} // namespace keys

struct ShortcutEntry {
    QString area; // "Genel", "Listeler", ...
    QString keys; // as the user reads them: "Ctrl+F, F3"
    QString action;
};

// Every key of the scheme, by area, in Turkish.
std::vector<ShortcutEntry> shortcutList();

} // namespace dovrek
