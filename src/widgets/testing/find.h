#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace dovrek::testing {

// The object called `name` under `root`, as feature code and tests find controls: by the object
// names the windows give them. Missing, it says so in the log and answers nullptr.
template<class T>
T *child(const QObject *root, const char *name)
{
    T *found = root ? root->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        qWarning("no %s called \"%s\"", T::staticMetaObject.className(), name);
    return found;
}

} // namespace dovrek::testing
