/*
 * Runs the native save or open file dialog unless a hook is installed; then the hook alone
 * answers, given only the filter. Each hook is a function-static std::function, empty until set.
 */
#include "widgets/savedialog.h"

#include <QFileDialog>

namespace dovrek {

namespace {
SaveDialogHook &hook()
{
    static SaveDialogHook h;
    return h;
}
OpenDialogHook &openHook()
{
    static OpenDialogHook h;
    return h;
}
} // namespace

SaveDialogHook setSaveDialogHook(SaveDialogHook h)
{
    return std::exchange(hook(), std::move(h));
}

std::optional<QString> SaveDialogExecute(QWidget *parent, const QString &filter)
{
    if (hook())
        return hook()(filter);
    const QString name = QFileDialog::getSaveFileName(parent, QString(), QString(), filter);
    // QFileDialog answers an empty name when cancelled, which becomes nullopt.
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

OpenDialogHook setOpenDialogHook(OpenDialogHook h) { return std::exchange(openHook(), std::move(h)); }

std::optional<QString> OpenDialogExecute(QWidget *parent, const QString &filter)
{
    if (openHook())
        return openHook()(filter);
    const QString name = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace dovrek
