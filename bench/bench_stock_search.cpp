// The parts search as the server answers it: matched, priced for an account and encoded, on a
// generated catalogue (DOVREK_BENCH_PARTS parts, default 1,000,000; the database is generated once
// and kept in DOVREK_BENCH_DB, default /tmp/dovrek-bench-<parts>.db). Reports median and 95th
// percentile per fragment kind, beside its limit: the bare index query for the same fragment (the
// trigram match in part-number order up to the row cap; no pricing, no encoding). With a
// postgresql:// DOVREK_BENCH_DB the same on PostgreSQL (benchdatabase.h).
#include "appserver/methods/stockrecords.h"
#include "appserver/methods/stocksearch.h"
#include "appserver/auth/authstore.h"
#include "appserver/service.h"
#include "appserver/storage/db.h"
#include "appserver/storage/demodata.h"
#include "appserver/storage/schema.h"
#include "wire/auth.h"
#include "wire/codec.h"
#include "wire/records.h"

#include <QElapsedTimer>
#include <QFile>

#include "benchdatabase.h"
#include "benchmain.h"
#include "beside.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace dovrek;
using namespace dovrek::server;

namespace {

QString databasePath() { return bench::benchmarkDatabasePath(); }

// The demo dealer's session, as its sign-in opens one.
QByteArray dealerAuthorization()
{
    static const QByteArray authorization = [] {
        Db db(databasePath());
        return bearerAuthorization(DbAuthStore(db, SessionPolicy{}, systemClock()).openSession(1, QStringLiteral("BENCH")));
    }();
    return authorization;
}

Service &service()
{
    static Service s(databasePath(), ServiceOptions{});
    return s;
}

// Fragments a counter types: rare ones hit a handful of parts, common ones hit the row cap.
const std::vector<std::pair<const char *, std::vector<QString>>> kFragments = {
    {"3 letters", {"FİL", "BAL", "RUL", "04E", "SOL"}},
    {"4 letters", {"FREN", "CONT", "KAYI", "52A9", "DİSK"}},
    {"rare code", {"04E115", "52A912", "1K0698", "98055", "31F823"}},
    {"common word", {"FİLTRE", "BALATA", "AMORTİSÖR", "RULMAN", "CONTA"}},
    {"two words", {"FREN BALATA", "YAĞ FİLTRESİ", "ÖN AMORTİSÖR", "GOLF FİLTRE"}},
    {"code with separators", {"52A-912-437", "31F 823 733", "28F.283.444", "KRD 12.345"}},
    {"no match", {"QQQZZZ", "XYZXYZ"}},
};

// The limit: the index query alone, as the search asks it.
size_t bareIndexQuery(Db &db, const QString &text)
{
    const PartSearch search = parsePartSearch(text);
    if (search.match.isEmpty())
        return 0;
    auto q = [&] {
        if (db.engine() == Engine::SQLite) {
            auto sqlite = db.query("SELECT rowid FROM stok_ara WHERE stok_ara MATCH ?1 ORDER BY rowid LIMIT ?2");
            sqlite.bind(1, search.match).bind(2, kSearchRowCap);
            return sqlite;
        }
        std::string sql = "SELECT stokno FROM stok_ara WHERE aktif = 1";
        for (int i = 0; i < search.words.size(); ++i)
            sql += " AND metin LIKE ?" + std::to_string(i + 2);
        auto postgres = db.query(sql + " ORDER BY stokno LIMIT ?1");
        postgres.bind(1, kSearchRowCap);
        for (int i = 0; i < search.words.size(); ++i)
            postgres.bind(i + 2, QLatin1Char('%') + search.words[i] + QLatin1Char('%'));
        return postgres;
    }();
    size_t rows = 0;
    while (q.next())
        ++rows;
    return rows;
}

void BM_StockSearch(benchmark::State &state)
{
    const auto &[kind, texts] = kFragments[size_t(state.range(0))];
    state.SetLabel(kind);
    TSonucBilgisi record;
    record.setCARINO(1001);
    record.setMusteriTipi(3);
    Db db(databasePath());
    std::vector<double> ms, limitMs, matchMs;
    size_t rows = 0, bytes = 0, i = 0;
    for (auto _ : state) {
        const QString &text = texts[i++ % texts.size()];
        ms.push_back(bench::nanoseconds([&] {
            CallContext context;
            context.authorization = dealerAuthorization();
            const auto answer = service().dispatch(
                WireRequest{QStringLiteral("TServerMethods1.StokAraGetirDovrek"), {WireValue::string(text), WireValue::object(record.toWire())}},
                context);
            const QByteArray body = encodeResponse(answer);
            rows += size_t(answer.at(0).toTable()->rowCount);
            bytes += size_t(body.size());
        }) / 1e6);
        limitMs.push_back(bench::nanoseconds([&] { benchmark::DoNotOptimize(bareIndexQuery(db, text)); }) / 1e6);
        // the search's own matching (exact main code, active parts only, short words), ids only
        matchMs.push_back(bench::nanoseconds([&] { benchmark::DoNotOptimize(findParts(db, text)); }) / 1e6);
    }
    state.counters["p50_ms"] = bench::median(ms);
    state.counters["p95_ms"] = bench::percentile(ms, 0.95);
    state.counters["limit_p50_ms"] = bench::median(limitMs);
    state.counters["limit_p95_ms"] = bench::percentile(limitMs, 0.95);
    state.counters["ratio"] = bench::median(limitMs) > 0 ? bench::median(ms) / bench::median(limitMs) : 0;
    state.counters["match_p50_ms"] = bench::median(matchMs);
    state.counters["ratio_to_match"] = bench::median(matchMs) > 0 ? bench::median(ms) / bench::median(matchMs) : 0;
    state.counters["rows"] = double(rows) / double(ms.size());
    state.counters["kB"] = double(bytes) / double(ms.size()) / 1024.0;
}
BENCHMARK(BM_StockSearch)->DenseRange(0, int(kFragments.size()) - 1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The three phases of one common-word answer apart: matching, pricing, encoding.
void BM_SearchPhases(benchmark::State &state)
{
    Db db(databasePath());
    const auto pricing = AccountPricing::load(db, 1001, 3);
    const auto ids = findParts(db, QStringLiteral("FİLTRE"));
    const auto table = stockRecords(db, pricing, ids);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(findParts(db, QStringLiteral("FİLTRE")));
            break;
        case 1:
            benchmark::DoNotOptimize(stockRecords(db, pricing, ids));
            break;
        default:
            benchmark::DoNotOptimize(encodeResponse({WireValue::table(table, WireType::Packet)}));
        }
    }
    state.SetLabel(state.range(0) == 0 ? "match" : state.range(0) == 1 ? "price" : "encode");
    state.counters["rows"] = double(ids.size());
}
BENCHMARK(BM_SearchPhases)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runServerBenchmarks(argc, argv, [] { service(); });
}
