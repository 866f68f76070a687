#pragma once

// The generated catalogue the benchmarks search: DOVREK_BENCH_PARTS parts (default 1,000,000),
// generated once into DOVREK_BENCH_DB (default /tmp/dovrek-bench-<parts>.db) and kept.

#include "appserver/storage/db.h"
#include "appserver/storage/demodata.h"
#include "appserver/storage/schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>

namespace bench {

// Generates the demo data of the given size into a new file. The file is complete or absent:
// written aside without a journal (a half-made file is thrown away, never rolled back), so the
// pages go to the file once instead of to the log first; it is a WAL database when done.
inline void buildBenchmarkDatabase(const QString &path, int parts)
{
    using namespace dovrek::server;
    const QString partial = path + QStringLiteral(".partial");
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(partial + QLatin1String(suffix));
    {
        Db db(partial);
        db.execScript("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
        ensureSchema(db);
        DemoOptions o;
        o.parts = parts;
        generateDemoData(db, o);
        db.execScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    }
    QFile::rename(partial, path);
}

inline QString benchmarkDatabasePath()
{
    const int parts = qEnvironmentVariableIntValue("DOVREK_BENCH_PARTS") > 0 ? qEnvironmentVariableIntValue("DOVREK_BENCH_PARTS") : 1000000;
    const QString path = qEnvironmentVariable("DOVREK_BENCH_DB", QStringLiteral("/tmp/dovrek-bench-%1.db").arg(parts));
    if (!QFile::exists(path)) {
        QElapsedTimer t;
        t.start();
        buildBenchmarkDatabase(path, parts);
        std::fprintf(stderr, "generated %d parts in %lld ms into %s\n", parts, qint64(t.elapsed()), qPrintable(path));
    }
    dovrek::server::Db db(path);
    dovrek::server::ensureSchema(db); // a database of an older build is brought up to date
    return path;
}

} // namespace bench
