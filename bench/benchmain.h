#pragma once

// The main of a benchmark of server code: the demo data's pictures need the application object.

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <functional>

// prepare runs before anything is timed (e.g. generating or opening a database).
inline int runServerBenchmarks(int argc, char **argv, const std::function<void()> &prepare = {})
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (prepare)
        prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
