#pragma once

// Helpers of the benchmarks that drive the real client.

#include "platform/message.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace dovrek::bench {

// Messages are answered at once and shown on the console: a message box would wait for a click
// that never comes.
class ConsoleMessages final : public MessagePresenter {
public:
    int present(const MessageRequest &r) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return mrOk;
    }
};

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Waits in the event loop until `done` or the time is up.
inline bool waitFor(const std::function<bool()> &done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && !t.hasExpired(ms))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A 1 ms heartbeat on the UI thread from start(): the longest gap between two beats is the
// longest stall. Work done synchronously between beats counts once `beat()` is called after it.
class StallMeter {
public:
    StallMeter()
    {
        m_heartbeat.setInterval(1);
        QObject::connect(&m_heartbeat, &QTimer::timeout, [this] { beat(); });
    }
    void start()
    {
        m_longest = m_lastBeat = 0;
        m_heartbeat.start();
        m_clock.start();
    }
    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_lastBeat);
        m_lastBeat = now;
    }
    const QElapsedTimer &clock() const { return m_clock; }
    double longestMs()
    {
        beat();
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_heartbeat;
    QElapsedTimer m_clock;
    qint64 m_lastBeat = 0, m_longest = 0;
};

} // namespace dovrek::bench
