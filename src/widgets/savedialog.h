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

// The open dialog of files the program reads (the quick order's lists), answered alike.
std::optional<QString> OpenDialogExecute(QWidget *parent, const QString &filter);

using OpenDialogHook = std::function<std::optional<QString>(const QString &filter)>;
OpenDialogHook setOpenDialogHook(OpenDialogHook hook);

} // namespace dovrek
