/*
 * Keeps one focus target per window in a named QObject child of that window, so it is deleted with
 * the window. setKeyboardHome creates or reuses that child, keyboardHome finds it again from any
 * widget in the window, and goKeyboardHome focuses the target.
 */
#include "widgets/keyboardhome.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace dovrek {

namespace {

const QString kHolderName = QStringLiteral("keyboardHome");

// Rides on the window, so the home goes with it.
class KeyboardHome final : public QObject {
public:
    explicit KeyboardHome(QObject *window)
        : QObject(window)
    {
        setObjectName(kHolderName);
    }
    // A QPointer turns null when the home widget is destroyed, so a lookup then yields nullptr
    // rather than a dangling pointer.
    QPointer<QWidget> home;
};

KeyboardHome *holder(const QWidget *window)
{
    // Searches direct children only, and the dynamic_cast rejects some other child that happens to
    // have the same name.
    return window ? dynamic_cast<KeyboardHome *>(window->findChild<QObject *>(kHolderName, Qt::FindDirectChildrenOnly))
                  : nullptr;
}

} // namespace

void setKeyboardHome(QWidget *window, QWidget *home)
{
    KeyboardHome *h = holder(window);
    // Created on the first call for a window; later calls only replace the target.
    if (!h)
        h = new KeyboardHome(window);
    h->home = home;
}

QWidget *keyboardHome(const QWidget *widget)
{
    const KeyboardHome *h = widget ? holder(widget->window()) : nullptr;
    return h ? h->home.data() : nullptr;
}

bool goKeyboardHome(const QWidget *from)
{
    QWidget *home = keyboardHome(from);
    if (!home || !home->isVisible() || !home->isEnabled())
        return false;
    if (auto *edit = qobject_cast<QLineEdit *>(home))
        edit->selectAll();
    home->setFocus(Qt::ShortcutFocusReason);
    return true;
}

} // namespace dovrek
