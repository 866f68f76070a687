#pragma once

// A figure beside its limit: the bare operation underneath, measured in the same run on the same
// data, so that the ratio holds on a busy machine where the absolute figures do not.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <string>
#include <vector>

#include <time.h>

namespace bench {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

// CPU time of the calling thread: what a step costs without the other processes on the machine.
inline double threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

template<class F>
double nanoseconds(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed());
}

template<class F>
double milliseconds(F &&f)
{
    return nanoseconds(std::forward<F>(f)) / 1e6;
}

// Wall and thread CPU time of each run of a step.
struct Samples {
    std::vector<double> wall, cpu;

    template<class F>
    void measure(F &&f)
    {
        const double cpu0 = threadCpuNs();
        wall.push_back(nanoseconds(std::forward<F>(f)));
        cpu.push_back(threadCpuNs() - cpu0);
    }
};

// median_<unit> and limit_<unit> (wall), their difference and ratio.
inline void report(benchmark::State &state, const char *unit, double scale, const std::vector<double> &measured,
    const std::vector<double> &limit)
{
    const double m = median(measured), l = median(limit);
    state.counters[std::string("median_") + unit] = m / scale;
    state.counters[std::string("limit_") + unit] = l / scale;
    state.counters["over_limit_" + std::string(unit)] = (m - l) / scale;
    state.counters["ratio"] = l > 0 ? m / l : 0;
}

// The same with the thread CPU medians beside (cpu_<unit>, limit_cpu_<unit>, cpu_ratio).
inline void report(benchmark::State &state, const char *unit, double scale, const Samples &measured, const Samples &limit)
{
    report(state, unit, scale, measured.wall, limit.wall);
    const double m = median(measured.cpu), l = median(limit.cpu);
    state.counters[std::string("cpu_") + unit] = m / scale;
    state.counters[std::string("limit_cpu_") + unit] = l / scale;
    state.counters["cpu_ratio"] = l > 0 ? m / l : 0;
}

} // namespace bench
