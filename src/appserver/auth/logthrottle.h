#pragma once

#include <QString>

#include <chrono>
#include <mutex>

namespace dovrek::server {

// Lets at most `lines` log lines through per minute, so that a caller cannot fill the log; the
// next line let through says how many were held back.
class LogThrottle {
public:
    explicit LogThrottle(int lines) : m_lines(lines) {}

    // Whether to write a line now; *held is set to the lines held back since the last one written.
    bool admit(int *held)
    {
        std::lock_guard lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        if (now - m_windowStart >= std::chrono::minutes(1)) {
            m_windowStart = now;
            m_written = 0;
        }
        if (m_written >= m_lines) {
            ++m_held;
            return false;
        }
        ++m_written;
        *held = m_held;
        m_held = 0;
        return true;
    }

    // "" or " (N similar lines held back)", to append to the line written.
    static QString heldNote(int held)
    {
        return held > 0 ? QStringLiteral(" (%1 similar lines held back)").arg(held) : QString();
    }

private:
    const int m_lines;
    std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_windowStart{};
    int m_written = 0;
    int m_held = 0;
};

} // namespace dovrek::server
