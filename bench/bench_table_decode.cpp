// Decoding a large table answer into the dataset: the cost every stock search pays.
#include "data/dataset.h"
#include "wire/codec.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <sys/resource.h>

using namespace dovrek;

namespace {

// 45 columns shaped like a stock answer: codes and texts, integers, prices.
std::shared_ptr<TableData> stockLikeTable(int rows)
{
    auto t = std::make_shared<TableData>();
    for (int c = 0; c < 45; ++c) {
        const FieldType type = c < 20 ? FieldType::String : c < 30 ? FieldType::Int32 : FieldType::Double;
        t->columns.emplace_back(FieldDef{QStringLiteral("COL%1").arg(c), type});
        t->columns.back().reserve(rows);
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 45; ++c) {
            Column &col = t->columns[size_t(c)];
            if (c < 20)
                col.appendString(QStringLiteral("ÖN FREN BALATASI %1-%2").arg(r).arg(c));
            else if (c < 30)
                col.appendInt(r * 31 + c);
            else
                col.appendDouble(r * 1.25 + c * 0.01);
        }
    }
    t->rowCount = rows;
    return t;
}

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_DecodeTableIntoDataset(benchmark::State &state)
{
    const QByteArray body = encodeResponse({WireValue::table(stockLikeTable(int(state.range(0))), WireType::Packet)});
    const long before = peakRssKb();
    for (auto _ : state) {
        const auto values = decodeResponse(body);
        Dataset ds;
        ds.load(*values[0].toTable());
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.counters["body_MB"] = double(body.size()) / 1e6;
    state.counters["peak_growth_MB"] = double(peakRssKb() - before) / 1024.0;
}
BENCHMARK(BM_DecodeTableIntoDataset)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EncodeTable(benchmark::State &state)
{
    const auto t = stockLikeTable(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeResponse({WireValue::table(t, WireType::Packet)}));
}
BENCHMARK(BM_EncodeTable)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
