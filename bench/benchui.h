#pragma once

// What the benchmarks of windows share: messages answered at once, and a meter of the longest
// time the UI thread did not get to its event loop.

#include "platform/message.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

// Messages are answered at once (a failed load would otherwise wait for a click).
class SilentMessages final : public dovrek::MessagePresenter {
public:
    int present(const dovrek::MessageRequest &r) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return dovrek::mrOk;
    }
};

// A 1 ms heartbeat from start(): the longest gap between two beats in wall time and in the UI
// thread's own CPU time (what the thread did itself, without waiting for a core).
class StallMeter {
public:
    StallMeter()
    {
        m_heartbeat.setInterval(1);
        QObject::connect(&m_heartbeat, &QTimer::timeout, [this] { beat(); });
    }
    void start()
    {
        m_clock.start();
        m_lastBeat = 0;
        m_lastCpu = threadCpuNs();
        m_heartbeat.start();
    }
    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed(), cpu = threadCpuNs();
        m_longest = std::max(m_longest, now - m_lastBeat);
        m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
        m_lastBeat = now;
        m_lastCpu = cpu;
    }
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    double longestMs() const { return double(m_longest) / 1e6; }
    double longestCpuMs() const { return double(m_longestCpu) / 1e6; }

private:
    static qint64 threadCpuNs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    QTimer m_heartbeat;
    QElapsedTimer m_clock;
    qint64 m_lastBeat = 0, m_lastCpu = 0, m_longest = 0, m_longestCpu = 0;
};
