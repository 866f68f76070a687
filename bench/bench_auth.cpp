// Who is calling, on the server without the network, each beside its limit in the same run:
//  - a sign-in (BuyukGetir with the right password: the hash check, the account, a new session)
//    beside one Argon2id check, the slow part it cannot avoid;
//  - what scoping adds to every call (reading the session, the scope check) beside one
//    primary-key read on the same connection; once with the last use written at most every
//    minute (as served), once written at every call;
//  - a whole scoped call (the demo dealer's basket) for scale.
#include "appserver/auth/authstore.h"
#include "appserver/auth/passwords.h"
#include "appserver/methods/scope.h"
#include "appserver/service.h"
#include "appserver/storage/db.h"
#include "appserver/storage/demodata.h"
#include "appserver/storage/schema.h"
#include "wire/auth.h"
#include "wire/records.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "benchmain.h"
#include "beside.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace dovrek;
using namespace dovrek::server;

using bench::median;
using bench::nanoseconds;
using bench::report;

namespace {

const QString &databasePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("auth.db"));
        Db db(p);
        ensureSchema(db);
        DemoOptions o;
        o.parts = 2000;
        generateDemoData(db, o);
        return p;
    }();
    return path;
}

void BM_SignIn(benchmark::State &state)
{
    Service service(databasePath(), ServiceOptions{});
    QByteArray hash;
    {
        Db db(databasePath());
        auto q = db.query("SELECT password_hash FROM kullanicilar WHERE adi = 'BAYI'");
        q.next();
        hash = q.toString(0).toLatin1();
    }
    const WireRequest request{QStringLiteral("TServerMethods1.BuyukGetir"), {WireValue::string(QStringLiteral("DEMO-BAYI"))}};
    const Credentials dealer{QStringLiteral("BAYI"), QStringLiteral("BAYI123")};
    std::vector<double> signIns, checks;
    for (auto _ : state) {
        signIns.push_back(nanoseconds([&] {
            CallContext context;
            context.peerAddress = QStringLiteral("127.0.0.1");
            context.authorization = basicAuthorization(dealer);
            const auto answer = service.dispatch(request, context);
            if (context.answerHeaders.empty())
                state.SkipWithError("no session");
        }));
        checks.push_back(nanoseconds([&] { benchmark::DoNotOptimize(verifyPassword(hash, dealer.password)); }));
    }
    report(state, "ms", 1e6, signIns, checks);
}
BENCHMARK(BM_SignIn)->Unit(benchmark::kMillisecond)->Iterations(30);

// Arg: how often the session's last use is written (seconds; 0: at every call).
void BM_ScopeOverhead(benchmark::State &state)
{
    SessionPolicy policy;
    policy.touchEverySeconds = int(state.range(0));
    Db db(databasePath());
    DbAuthStore store(db, policy, systemClock());
    const QByteArray token = store.openSession(1, QStringLiteral("BENCH"));
    std::vector<double> scoped, bare;
    for (auto _ : state) {
        scoped.push_back(nanoseconds([&] {
            const auto caller = store.caller(token);
            if (!caller || !mayActFor(db, *caller, 1001))
                state.SkipWithError("out of scope");
        }));
        bare.push_back(nanoseconds([&] {
            auto q = db.query("SELECT saticino FROM cariler WHERE carino = ?");
            q.args(1001);
            benchmark::DoNotOptimize(q.next());
        }));
    }
    report(state, "us", 1e3, scoped, bare);
}
BENCHMARK(BM_ScopeOverhead)->Arg(60)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_ScopedBasketCall(benchmark::State &state)
{
    Service service(databasePath(), ServiceOptions{});
    QByteArray token;
    {
        Db db(databasePath());
        token = DbAuthStore(db, SessionPolicy{}, systemClock()).openSession(1, QStringLiteral("BENCH"));
    }
    const WireRequest request{QStringLiteral("TServerMethods1.SepetVer2"), {WireValue::int32(1001)}};
    std::vector<double> times;
    for (auto _ : state)
        times.push_back(nanoseconds([&] {
            CallContext context;
            context.authorization = bearerAuthorization(token);
            benchmark::DoNotOptimize(service.dispatch(request, context));
        }));
    state.counters["median_us"] = median(times) / 1e3;
}
BENCHMARK(BM_ScopedBasketCall)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv) { return runServerBenchmarks(argc, argv); }
