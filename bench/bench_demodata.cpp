// Generating the demo data into a new database, beside its limit: SQLite writing the same part rows
// and building the same search index from them, with nothing to generate (an INSERT … SELECT copy
// of the generated parts into a second database, then the index built over the copy and the folded
// codes copied in their order).
//
//   build/bench/bench_demodata [parts=50000] [runs=2] [--benchmark-database]
//
// With --benchmark-database the generation is the benchmarks' catalogue builder (no journal while
// it writes), and the limit's copy is written the same way.
#include "appserver/storage/db.h"
#include "appserver/storage/demodata.h"
#include "appserver/storage/schema.h"

#include "benchdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

using namespace dovrek::server;

namespace {

double loadAverage()
{
    double l = 0;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &l) != 1)
            l = 0;
        std::fclose(f);
    }
    return l;
}

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// CPU time of the whole process (every thread), user and system.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec)) / 1e3;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int parts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    const bool benchmarkDatabase = argc > 3 && std::strcmp(argv[3], "--benchmark-database") == 0;
    for (int run = 1; run <= runs; ++run) {
        QTemporaryDir dir;
        const double load = loadAverage();
        const QString path = dir.filePath(QStringLiteral("demo.db"));
        QElapsedTimer t;
        t.start();
        double cpu0 = cpuMs();
        if (benchmarkDatabase) {
            bench::buildBenchmarkDatabase(path, parts);
        } else {
            Db db(path);
            ensureSchema(db);
            DemoOptions o;
            o.parts = parts;
            generateDemoData(db, o);
        }
        const double generated = msSince(t);
        const double generatedCpu = cpuMs() - cpu0;

        // The limit: the same rows written by SQLite alone, the same index built over them and the same
        // folded codes copied.
        t.restart();
        cpu0 = cpuMs();
        {
            Db db(dir.filePath(QStringLiteral("copy.db")));
            if (benchmarkDatabase)
                db.execScript("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
            ensureSchema(db);
            db.execScript(("ATTACH DATABASE '" + path.toStdString() + "' AS demo;").c_str());
            db.execScript("PRAGMA foreign_keys=OFF; PRAGMA cache_size=-262144; BEGIN;" // the generator's cache
                          "DROP TRIGGER stoklar_ara_ekle; DROP TRIGGER part_codes_part_inserted;"
                          "INSERT INTO main.stoklar SELECT * FROM demo.stoklar;"
                          "INSERT INTO main.stok_ara (stok_ara, rank) VALUES ('hashsize', 268435456);" // as the generator
                          "INSERT INTO main.stok_ara (rowid, metin) SELECT rowid, metin FROM demo.stok_ara;"
                          "INSERT INTO main.part_codes SELECT * FROM demo.part_codes;"
                          "COMMIT;");
        }
        const double limit = msSince(t);
        const double limitCpu = cpuMs() - cpu0;
        std::printf("run %d: %d parts generated in %.0f ms (CPU %.0f ms); limit (the same rows copied and indexed) "
                    "%.0f ms (CPU %.0f ms); ratio %.2f (CPU %.2f); load average %.2f\n",
            run, parts, generated, generatedCpu, limit, limitCpu, generated / limit, generatedCpu / limitCpu, load);
        std::fflush(stdout);
    }
    return 0;
}
