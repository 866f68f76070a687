#pragma once

#include <functional>
#include <optional>

namespace dovrek {

// Every way out of the program goes through here: the process ends at once with the code,
// nothing is closed, saved, flushed or sent.
//
// A handler installed by a test takes the call instead and may return (or throw); so callers
// must not rely on the call not returning and should return right after it.
void terminateProcess(int code);

using ExitHandler = std::function<void(int code)>;
// Installs a handler; an empty one restores the real exit. Returns the previous handler.
ExitHandler setExitHandler(ExitHandler handler);

// Records exit requests instead of ending the process, for its lifetime.
class ExitInterceptor {
public:
    ExitInterceptor();
    ~ExitInterceptor();
    ExitInterceptor(const ExitInterceptor &) = delete;
    ExitInterceptor &operator=(const ExitInterceptor &) = delete;

    int count() const;
    std::optional<int> lastCode() const;
    bool requested() const { return count() > 0; }

private:
    struct State;
    State *m_state;
    ExitHandler m_previous;
};

} // namespace dovrek
