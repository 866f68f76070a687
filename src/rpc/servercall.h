#pragma once

#include "baglandene.h"
#include "connection.h"
#include "proxy.h"

#include <exception>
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

// How a failed call reaches the user; each failure is told once.
enum class Report {
    Errors,         // the connection message, or the error in Turkish in an error box
    ConnectionOnly, // the connection message; an error only goes to the log (the caller words it)
    Nothing,        // only the log (background steps that stay quiet, loads that report themselves)
    ErrorKind,      // the connection message, or "kind: text" of an error in a plain box
    ErrorPlain,     // no connection message; the error's text in a plain box
};

// What a user reads of an error: the server's and the connection's own (Turkish) words; a
// Turkish sentence for an answer that breaks the protocol and for any other failure, whose
// detail goes to the log.
QString errorMessage(const std::exception &e);
// An error as `report` tells it (nullptr: not even a std::exception).
void reportCallError(Report report, const std::exception *e);

// How a call ended; true when the work ran to its end.
struct CallResult {
    enum Outcome { Done, NoConnection, Failed } outcome;
    explicit operator bool() const { return outcome == Done; }
};

// Every server call of the client: SunucuCagir, and whatever `work` raises caught and told as
// `report` says. Callable on the UI thread and on workers (messages are handed over).
template<class Work>
CallResult serverCall(Connection &bagc, Via via, Report report, Work &&work)
{
    const bool connectionMessage = report == Report::Errors || report == Report::ConnectionOnly
        || report == Report::ErrorKind;
    try {
        const bool connected = SunucuCagir(bagc, via, connectionMessage ? 1 : 0, std::forward<Work>(work));
        return {connected ? CallResult::Done : CallResult::NoConnection};
    } catch (const std::exception &e) {
        reportCallError(report, &e);
    } catch (...) {
        reportCallError(report, nullptr);
    }
    return {CallResult::Failed};
}

} // namespace dovrek
