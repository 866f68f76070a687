#pragma once

// The main of a benchmark of server code: the demo data's pictures need the application object.

#include "appserver/server.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <functional>

// prepare runs before anything is timed (e.g. generating or opening a database). The process keeps
// freed memory as the server does.
inline int runServerBenchmarks(int argc, char **argv, const std::function<void()> &prepare = {})
{
    dovrek::server::keepFreedMemoryForReuse();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (prepare)
        prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
