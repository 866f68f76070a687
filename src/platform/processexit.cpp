/*
 * Sends every exit through one replaceable handler guarded by a mutex. When no handler is
 * installed, the process ends through std::_Exit, which skips atexit handlers and stream flushing.
 * ExitInterceptor installs a recording handler for its lifetime, keeping its counts in a heap
 * State that the lambda captures by pointer.
 */
#include "platform/processexit.h"

#include <QMutex>

#include <cstdlib>

namespace dovrek {

namespace {
QMutex handlerMutex;
ExitHandler &installedHandler()
{
    static ExitHandler handler;
    return handler;
}
} // namespace

void terminateProcess(int code)
{
    ExitHandler handler;
    {
        QMutexLocker lock(&handlerMutex);
        // The handler is copied under the lock and called after the lock is released, so a handler
        // that calls setExitHandler does not block on the mutex.
        handler = installedHandler();
    }
    if (handler) {
        handler(code);
        return;
    }
    std::_Exit(code);
}

ExitHandler setExitHandler(ExitHandler handler)
{
    QMutexLocker lock(&handlerMutex);
    return std::exchange(installedHandler(), std::move(handler));
}

struct ExitInterceptor::State {
    mutable QMutex mutex;
    int count = 0;
    std::optional<int> last;
};

ExitInterceptor::ExitInterceptor()
    : m_state(new State)
{
    State *state = m_state;
    m_previous = setExitHandler([state](int code) {
        QMutexLocker lock(&state->mutex);
        ++state->count;
        state->last = code;
    });
}

ExitInterceptor::~ExitInterceptor()
{
    // The previous handler is restored before State is deleted, so new exit requests stop reaching
    // it.
    setExitHandler(std::move(m_previous));
    delete m_state;
}

int ExitInterceptor::count() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->count;
}

std::optional<int> ExitInterceptor::lastCode() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->last;
}

} // namespace dovrek
