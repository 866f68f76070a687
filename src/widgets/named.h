#pragma once

#include <QString>

namespace dovrek {

// A widget (or any object) given the name features and tests find it by.
template<class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace dovrek
