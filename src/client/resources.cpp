#include "client/resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerClientResources()
{
    Q_INIT_RESOURCE(client);
}

namespace dovrek {

void initClientResources()
{
    static const bool once = (registerClientResources(), true);
    Q_UNUSED(once);
}

} // namespace dovrek
