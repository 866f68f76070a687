#pragma once

#include "baglandene.h"
#include "connection.h"
#include "proxy.h"

#include <memory>

namespace dovrek {

// Where a server call runs: the main connection itself (UI-thread actions) or a fresh clone
// (background loads, and loads that must not disturb the main connection).
enum class Via { Main, Clone };

// The one pattern of every server call: connection or clone, connection attempt, proxy, the
// caller's calls, results taken over inside `work`, proxy freed, connection closed (and a clone
// freed). Answers false when the connection attempt failed; BaglanDene has then shown its message
// if `mesaj` is 1. Errors from `work` reach the caller after the connection is closed.
template<class Work>
bool SunucuCagir(Connection &bagc, Via via, int mesaj, Work &&work)
{
    std::unique_ptr<Connection> clone;
    Connection *c = &bagc;
    if (via == Via::Clone) {
        clone = bagc.clone();
        c = clone.get();
    }
    if (!BaglanDene(*c, mesaj))
        return false;
    struct Closer {
        Connection *c;
        ~Closer() { c->close(); }
    } closer{c};
    TServerMethods1Client proxy(c);
    work(proxy);
    return true;
}

} // namespace dovrek
