// The server under the typical load of many dealers at once: connected clients, each signed in as
// a dealer of its own on its own keep-alive connection, repeating what a dealer does (search, add to the basket, view
// the basket, tick a line, change a line, now and then send the order). Prints the throughput and
// the 50th/95th/99th percentiles per kind of call beside what one call of each kind costs when it
// runs alone; from those single costs follows the limit of the machine's cores for this mix.
//
//   build/bench/bench_load [clients=200] [seconds=20] [parts=50000] [think-ms=0]
//
// Without think time the clients call as fast as they are answered: the throughput is the most
// the machine does, and each call waits for the others (latency = clients / throughput). With a
// think time between calls the offered load can stay below that, as with real dealers.
//
// With DOVREK_TEST_POSTGRES set (scripts/with-postgres.sh build/bench/bench_load ...) the servers
// run on PostgreSQL behind HAProxy ending TLS, DOVREK_LOAD_PROCESSES of them (1 or 2, default 2).

#include "appserverprocess.h"
#include "cluster.h"

#include "appserver/auth/passwords.h"
#include "appserver/storage/db.h"
#include "appserver/storage/workstations.h"
#include "rpc/proxy.h"
#include "wire/records.h"
#include "wire/wireerror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

using namespace dovrek;

namespace {

enum Kind { Search, Add, View, Tick, Change, Order, KindCount };
const char *const kKindNames[KindCount] = {"search", "add", "basket view", "tick", "change", "order"};
const char *const kWords[] = {"FILTRE", "BALATA", "AMORTISOR", "04E", "52A", "FREN", "YAG", "BUJI", "RADYATOR", "DISK"};
constexpr int kFirstAccount = 900000;
const QString kPassword = QStringLiteral("YUK123");

QString userName(int index) { return QStringLiteral("YUK%1").arg(index); }
QString workstation(int index) { return QStringLiteral("LOAD-%1").arg(index); }

// One simulated client's sign-in, as the sign-in dialog does it: the credentials on the
// connection, the workstation's record from the server, the session with it.
TSonucBilgisi signIn(Connection &connection, TServerMethods1Client &proxy, int index)
{
    connection.setCredentials(userName(index), kPassword);
    const TSonucBilgisi *answer = proxy.BuyukGetir(workstation(index));
    if (!answer || !answer->Varmi() || answer->SIFRE() != kPassword)
        throw RpcError(QStringLiteral("sign-in of %1 refused").arg(userName(index)));
    TSonucBilgisi record;
    record.Kopyala(*answer);
    return record;
}

// A dealer per client: an account, a user with the bench's password and a registered workstation.
void addDealers(const QString &databasePath, int count)
{
    server::Db db(databasePath);
    server::Transaction t(db);
    // one hash for all, at the least cost: signing in is not what this benchmark measures
    const QByteArray hash = server::hashPassword(kPassword, server::PasswordCost::Minimal);
    for (int i = 0; i < count; ++i) {
        const int carino = kFirstAccount + i;
        db.query("INSERT INTO cariler (carino, carikod, adi, il) VALUES (?, ?, ?, 'İSTANBUL')")
            .args(carino, QStringLiteral("YUK.%1").arg(i), QStringLiteral("YÜK DENEMESİ %1").arg(i))
            .exec();
        auto user = db.query("INSERT INTO kullanicilar (adi, musteritipi, carino, password_hash) VALUES (?, 3, ?, ?)");
        user.args(userName(i), carino, QString::fromLatin1(hash)).exec();
        server::registerWorkstation(db, workstation(i), int(db.lastInsertId()), QStringLiteral("yonetici"));
    }
    t.commit();
}

// CPU seconds a process has used (user and system), from /proc.
double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK)) : 0;
}

struct Client {
    Connection connection;
    std::unique_ptr<TServerMethods1Client> proxy;
    TSonucBilgisi record;
    int carino = 0;
    int parts = 0;
    std::mt19937 rng;
    std::vector<int> lines; // basket line numbers of the last view
    int lastPart = 1;
    long cycles = 0;
    int thinkMs = 0;
    std::array<std::vector<float>, KindCount> ms; // latencies of measured calls

    template<class F>
    void timed(Kind kind, bool measure, F &&f)
    {
        if (thinkMs > 0) // spread out, or the clients would call in step
            std::this_thread::sleep_for(std::chrono::milliseconds(pick(2 * thinkMs + 1)));
        QElapsedTimer t;
        t.start();
        f();
        if (measure)
            ms[kind].push_back(float(double(t.nsecsElapsed()) / 1e6));
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    void search(bool measure)
    {
        timed(Search, measure, [&] {
            const TableData *t = proxy->StokAraGetirDovrek(QString::fromLatin1(kWords[pick(int(std::size(kWords)))]), record.copy());
            const int col = t ? t->columnIndex("STOK_STOKNO") : -1;
            lastPart = t && t->rowCount > 0 && col >= 0 ? int(t->columns[size_t(col)].intAt(pick(t->rowCount))) : 1 + pick(parts);
        });
    }
    void add(bool measure)
    {
        timed(Add, measure, [&] {
            proxy->SepetEkle2(record.copy(), carino, lastPart, QString(), QString(), 1 + pick(5), 20, 0, 0, record.Sirano(), 0, 0, 0, 0);
        });
    }
    void view(bool measure)
    {
        timed(View, measure, [&] {
            const TableData *t = proxy->SepetVer2(carino);
            lines.clear();
            const int col = t ? t->columnIndex("SIRANO") : -1;
            for (int r = 0; col >= 0 && r < t->rowCount; ++r)
                lines.push_back(int(t->columns[size_t(col)].intAt(r)));
        });
    }
    void tick(bool measure)
    {
        if (!lines.empty())
            timed(Tick, measure, [&] { proxy->SepetSecimGuncelle(lines[size_t(pick(int(lines.size())))], pick(4) ? 1 : 0); });
    }
    void change(bool measure)
    {
        if (!lines.empty())
            timed(Change, measure, [&] {
                proxy->SepetGuncelle2(record.copy(), carino, 0, QString(), QString(), 1 + pick(9), 20, 0, 0, record.Sirano(),
                    lines[size_t(pick(int(lines.size())))], 0, 0, 0);
            });
    }
    void order(bool measure)
    {
        timed(Order, measure, [&] { proxy->SiparisKaydet(record.copy(), carino, 1, 1, QString(), record.Sirano(), 1); });
    }

    // What a dealer does between two looks at the clock; every fifth round ends with an order.
    void cycle(bool measure)
    {
        search(measure);
        add(measure);
        view(measure);
        tick(measure);
        search(measure);
        change(measure);
        view(measure);
        if (++cycles % 5 == 0) {
            order(measure);
            view(measure);
        }
    }
};

// Where the clients call: one server of its own on SQLite, or the layout of several processes.
struct Target {
    std::unique_ptr<test::AppServerProcess> server;
    std::unique_ptr<test::Cluster> cluster;

    bool ready() const { return cluster ? cluster->ready() : server->isListening(); }
    QString database() const { return cluster ? cluster->database() : server->databasePath(); }
    void configure(Connection &c) const { cluster ? cluster->configure(c) : server->configure(c); }
    std::vector<qint64> pids() const { return cluster ? cluster->serverPids() : std::vector<qint64>{server->pid()}; }
};

std::unique_ptr<Client> connect(const Target &target, int index, int parts, int thinkMs)
{
    auto c = std::make_unique<Client>();
    c->thinkMs = thinkMs;
    target.configure(c->connection);
    c->connection.open();
    c->proxy = std::make_unique<TServerMethods1Client>(&c->connection);
    c->parts = parts;
    c->rng.seed(unsigned(index) * 7919u + 17u);
    c->cycles = index % 5; // the clients order in turn, not all in the same round
    c->record = signIn(c->connection, *c->proxy, index);
    c->carino = c->record.CARINO();
    return c;
}

float percentile(std::vector<float> &v, double p)
{
    if (v.empty())
        return 0;
    const size_t at = std::min(v.size() - 1, size_t(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(at), v.end());
    return v[at];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int clients = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 20;
    const int parts = argc > 3 ? std::max(1000, atoi(argv[3])) : 50000;
    const int thinkMs = argc > 4 ? std::max(0, atoi(argv[4])) : 0;

    const QStringList serverArguments{QStringLiteral("--max-connections-per-address"), QString::number(clients + 50)};
    Target server;
    const int processes = qEnvironmentVariableIsSet("DOVREK_LOAD_PROCESSES")
        ? std::clamp(qEnvironmentVariableIntValue("DOVREK_LOAD_PROCESSES"), 1, 2)
        : 2;
    if (test::testingPostgres())
        server.cluster = std::make_unique<test::Cluster>(parts, processes, serverArguments);
    else
        server.server =
            std::make_unique<test::AppServerProcess>(QStringLiteral(DOVREK_APPSERVER), serverArguments, parts);
    if (!server.ready()) {
        std::fprintf(stderr, "the demo server did not start: %s\n",
            server.cluster ? qPrintable(server.cluster->log()) : server.server->errorOutput().constData());
        return 1;
    }
    addDealers(server.database(), clients);

    // The single cost of each kind: one client alone, after a warm-up.
    std::array<float, KindCount> alone{};
    {
        auto c = connect(server, 0, parts, 0);
        for (int i = 0; i < 10; ++i)
            c->cycle(false);
        for (int i = 0; i < 60; ++i)
            c->cycle(true);
        for (int k = 0; k < KindCount; ++k)
            alone[size_t(k)] = percentile(c->ms[size_t(k)], 0.5);
    }

    std::vector<std::unique_ptr<Client>> all(static_cast<size_t>(clients));
    std::atomic<int> connected{0}, failed{0};
    std::atomic<int> phase{0}; // 0 connecting, 1 warm-up, 2 measuring, 3 done
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            try {
                all[size_t(i)] = connect(server, i, parts, thinkMs);
                ++connected;
                while (phase == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                while (phase < 3)
                    all[size_t(i)]->cycle(phase == 2);
            } catch (const RpcError &e) {
                if (failed++ == 0)
                    std::fprintf(stderr, "client %d: %s\n", i, qPrintable(e.message()));
                ++connected;
            }
        });
    while (connected < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    phase = 1;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto clientCpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    phase = 2;
    QElapsedTimer window;
    window.start();
    const auto serversCpu = [&server] {
        double sum = 0;
        for (const qint64 pid : server.pids())
            sum += cpuSeconds(pid);
        return sum;
    };
    const double serverCpu0 = serversCpu(), clientCpu0 = clientCpu();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double elapsed = double(window.nsecsElapsed()) / 1e9;
    const double serverCpu = serversCpu() - serverCpu0, clientCpuUsed = clientCpu() - clientCpu0;
    phase = 3;
    for (auto &t : threads)
        t.join();

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("%d clients on keep-alive connections, think time %d ms, %.1f s measured, %d parts, %u cores; %d clients failed\n",
        clients, thinkMs, elapsed, parts, cores, failed.load());
    if (server.cluster)
        std::printf(
            "servers: %zu process(es) on PostgreSQL behind HAProxy with TLS (server CPU below: the processes, not "
            "PostgreSQL or HAProxy)\n",
            server.pids().size());
    std::printf("CPU used while measured: server %.1f s, clients %.1f s: %.2f of %u cores (other processes had the rest)\n",
        serverCpu, clientCpuUsed, (serverCpu + clientCpuUsed) / elapsed, cores);
    std::printf("%-12s %10s %8s %9s %9s %9s %9s\n", "kind", "alone ms", "calls", "calls/s", "p50 ms", "p95 ms", "p99 ms");
    long total = 0;
    double costOfMix = 0; // single costs weighted by how often each kind was called
    std::vector<float> everything;
    for (int k = 0; k < KindCount; ++k) {
        std::vector<float> v;
        for (const auto &c : all)
            if (c)
                v.insert(v.end(), c->ms[size_t(k)].begin(), c->ms[size_t(k)].end());
        total += long(v.size());
        costOfMix += double(v.size()) * alone[size_t(k)];
        everything.insert(everything.end(), v.begin(), v.end());
        const double n = double(v.size());
        std::printf("%-12s %10.2f %8ld %9.0f %9.2f %9.2f %9.2f\n", kKindNames[k], double(alone[size_t(k)]), long(v.size()),
            n / elapsed, double(percentile(v, 0.5)), double(percentile(v, 0.95)), double(percentile(v, 0.99)));
    }
    std::printf("%-12s %10s %8ld %9.0f %9.2f %9.2f %9.2f\n", "all", "", total, double(total) / elapsed,
        double(percentile(everything, 0.5)), double(percentile(everything, 0.95)), double(percentile(everything, 0.99)));
    // One call alone keeps about one core busy (client and server take turns), so the cores can
    // do at most this many calls of this mix a second.
    const double limit = total > 0 ? double(cores) * 1000.0 * double(total) / costOfMix : 0;
    const double cpuUsed = (serverCpu + clientCpuUsed) / elapsed;
    std::printf("limit from the single costs on %u cores: %.0f calls/s; measured %.0f calls/s (%.0f %% of the limit), "
                "%.0f calls/s per core the run had (%.0f %% of the limit per core)\n",
        cores, limit, double(total) / elapsed, limit > 0 ? 100.0 * double(total) / elapsed / limit : 0,
        cpuUsed > 0 ? double(total) / elapsed / cpuUsed : 0, limit > 0 && cpuUsed > 0 ? 100.0 * double(total) / elapsed / cpuUsed / (limit / cores) : 0);
    if (server.server)
        server.server->terminate();
    return failed > 0 ? 1 : 0;
}
