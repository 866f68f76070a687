#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace dovrek {

// The save dialog of the grid exports: the chosen file name, nullopt when cancelled. Tests answer
// it through the hook instead of a native dialog.
std::optional<QString> SaveDialogExecute(QWidget *parent, const QString &filter);

using SaveDialogHook = std::function<std::optional<QString>(const QString &filter)>;
// Installs the hook (empty for the real dialog) and returns the one it replaces.
SaveDialogHook setSaveDialogHook(SaveDialogHook hook);

} // namespace dovrek
