// Decoding a large table answer into the dataset: the cost every stock search pays. Beside it, its
// limit: simdjson (the fastest well-kept JSON reader) reading the same bytes, every cell read as
// its column's type (strings unescaped, numbers parsed), nothing built from them.
#include "data/dataset.h"
#include "wire/codec.h"

#include "beside.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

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

// The reference: simdjson parses the answer's JSON line (validating it, parsing every number and
// unescaping every string, with the fastest kernel this processor runs), then each cell is read as
// its column's type, as our decoder must. Returns a checksum so that nothing is left out.
double simdjsonRead(simdjson::dom::parser &parser, const simdjson::padded_string &json)
{
    using namespace simdjson;
    double checksum = 0;
    const dom::element doc = parser.parse(json);
    for (dom::element v : doc["result"].get_array()) {
        std::vector<char> types; // 's', 'i' or 'd' per column
        for (dom::element column : v["columns"].get_array()) {
            const std::string_view type = column["type"].get_string();
            types.push_back(type == "string" ? 's' : type == "int32" ? 'i' : 'd');
        }
        size_t c = 0;
        for (dom::element cells : v["data"].get_array()) {
            const char type = types.at(c++);
            for (dom::element cell : cells.get_array()) {
                if (cell.is_null())
                    continue;
                if (type == 's')
                    checksum += double(std::string_view(cell.get_string()).size());
                else if (type == 'i')
                    checksum += double(int64_t(cell.get_int64()));
                else
                    checksum += double(cell.get_double());
            }
        }
    }
    return checksum;
}

void BM_DecodeTableIntoDataset(benchmark::State &state)
{
    const QByteArray body = encodeResponse({WireValue::table(stockLikeTable(int(state.range(0))), WireType::Packet)});
    // The decode's own peak growth, before the reference's buffers take their share of the heap.
    const long before = peakRssKb();
    {
        const auto values = decodeResponse(body);
        Dataset ds;
        ds.load(*values[0].toTable());
    }
    const long after = peakRssKb();
    const simdjson::padded_string json(body.constData(), size_t(body.indexOf('\n')));
    simdjson::dom::parser parser;
    simdjsonRead(parser, json); // sizes the parser's buffers
    bench::Samples decode, reference, release;
    for (auto _ : state) {
        std::vector<WireValue> values;
        Dataset ds;
        decode.measure([&] {
            values = decodeResponse(body);
            ds.load(*values[0].toTable());
        });
        benchmark::DoNotOptimize(ds.recordCount());
        // what the next load pays for this one: 200,000 strings handed back
        release.measure([&] {
            ds.load(TableData{});
            values.clear();
        });
        reference.measure([&] { benchmark::DoNotOptimize(simdjsonRead(parser, json)); });
    }
    bench::report(state, "ms", 1e6, decode, reference);
    state.counters["release_ms"] = bench::median(release.wall) / 1e6;
    state.counters["body_MB"] = double(body.size()) / 1e6;
    state.counters["peak_growth_MB"] = double(after - before) / 1024.0;
}
BENCHMARK(BM_DecodeTableIntoDataset)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_EncodeTable(benchmark::State &state)
{
    const auto t = stockLikeTable(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeResponse({WireValue::table(t, WireType::Packet)}));
}
BENCHMARK(BM_EncodeTable)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
