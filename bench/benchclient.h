#pragma once

// Helpers of the benchmarks that drive the real client.

#include "platform/message.h"

#include <QCoreApplication>
#include <QElapsedTimer>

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

} // namespace dovrek::bench
