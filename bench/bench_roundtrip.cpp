// A small call's loopback round trip through proxy, connection, HTTP front and codec.
#include "appserver/httpfront.h"
#include "rpc/connection.h"
#include "rpc/proxy.h"

#include <benchmark/benchmark.h>

using namespace dovrek;

namespace {

void BM_SmallCallRoundTrip(benchmark::State &state)
{
    server::HttpFront::Options o;
    o.port = 0;
    o.threads = 2;
    server::HttpFront front(o, [](const WireRequest &, const server::CallContext &) {
        return std::vector<WireValue>{WireValue::int32(3)};
    });
    if (!front.bind()) {
        state.SkipWithError("cannot bind");
        return;
    }
    front.start();
    Connection c;
    c.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    c.setParam(QStringLiteral("Port"), QString::number(front.port()));
    c.open();
    TServerMethods1Client proxy(&c);
    for (auto _ : state)
        benchmark::DoNotOptimize(proxy.AcilisReklamAdet());
    c.close();
    front.stop();
}
BENCHMARK(BM_SmallCallRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
