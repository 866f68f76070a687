#pragma once

// The generated catalogue the benchmarks search: DOVREK_BENCH_PARTS parts (default 1,000,000),
// generated once into DOVREK_BENCH_DB (default /tmp/dovrek-bench-<parts>.db) and kept. A
// postgresql:// DOVREK_BENCH_DB gets the demo business with its first 50,000 parts generated and
// the rest made from them in SQL (row by row over the wire the generator would take a quarter of an
// hour): copies with their codes' letters and digits shifted, so codes stay as rare as generated.

#include "appserver/storage/db.h"
#include "appserver/storage/demodata.h"
#include "appserver/storage/schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <string>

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

inline void buildPostgresBenchmarkDatabase(const QString &url, int parts)
{
    using namespace dovrek::server;
    Db db(url);
    ensureSchema(db);
    if (hasBusinessData(db))
        return;
    DemoOptions o;
    o.parts = std::min(parts, 50000);
    generateDemoData(db, o);
    if (parts <= o.parts)
        return;
    Transaction t(db);
    const std::string codes = "'0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'";
    const auto shifted = [&](const char *column) {
        return std::string("translate(s.") + column + ", " + codes + ", substr(" + codes + " || " + codes
            + ", k % 35 + 2, 36))";
    };
    BulkPartIndexes indexes(db);
    auto copies = db.query("INSERT INTO stoklar (stokno, barkod, uretici_kodu, finish_kod, adi, diger_adi, oem1, oem2, "
                           "oem3, oem4, oemno, barkod_barkodno, "
                           "dpkod, pkod, birim, markano, modelno, anagrupno, ureticino, ozelkod, durum, depo2, kalan, "
                           "kdv, liste_fiyati, yeni, "
                           "eklenme_tarihi, resimno, aktif) "
                           "SELECT s.stokno + k * ?1, "
        + shifted("barkod") + ", " + shifted("uretici_kodu") + ", " + shifted("finish_kod")
        + ", s.adi, "
          "s.diger_adi, "
        + shifted("oem1") + ", " + shifted("oem2") + ", " + shifted("oem3") + ", " + shifted("oem4") + ", "
        + shifted("oemno")
        + ", s.barkod_barkodno || '-' || k, s.dpkod, s.pkod, s.birim, s.markano, s.modelno, s.anagrupno, "
          "s.ureticino, s.ozelkod, s.durum, s.depo2, s.kalan, s.kdv, s.liste_fiyati, s.yeni, s.eklenme_tarihi, "
          "s.resimno, s.aktif "
          "FROM stoklar s, generate_series(1, ?2) k WHERE s.stokno <= ?1 AND s.stokno + k * ?1 <= ?3");
    copies.args(o.parts, parts / o.parts, parts).exec();
    auto barcodes =
        db.query("INSERT INTO stok_barkodlari (barkod, stokno) SELECT b.barkod || '-' || k, b.stokno + k * ?1 "
                 "FROM stok_barkodlari b, generate_series(1, ?2) k WHERE b.stokno <= ?1 AND b.stokno + k * ?1 <= ?3");
    barcodes.args(o.parts, parts / o.parts, parts).exec();
    indexes.build();
    t.commit();
    // Vacuumed, so that the search's walk reads its index alone from the first query on.
    db.execScript("VACUUM ANALYZE");
}

inline QString benchmarkDatabasePath()
{
    const int parts = qEnvironmentVariableIntValue("DOVREK_BENCH_PARTS") > 0 ? qEnvironmentVariableIntValue("DOVREK_BENCH_PARTS") : 1000000;
    const QString path = qEnvironmentVariable("DOVREK_BENCH_DB", QStringLiteral("/tmp/dovrek-bench-%1.db").arg(parts));
    if (dovrek::server::isPostgresDatabase(path)) {
        QElapsedTimer t;
        t.start();
        buildPostgresBenchmarkDatabase(path, parts);
        std::fprintf(stderr, "PostgreSQL benchmark database ready in %lld ms\n", qint64(t.elapsed()));
        return path;
    }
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
