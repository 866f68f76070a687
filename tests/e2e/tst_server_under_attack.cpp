/*
 * Starts the real server and sends it malformed, oversized and slow requests. It checks that each
 * bad request is refused with the expected HTTP status and a protocol-error body, while an
 * ordinary client is still answered. Raw requests go through RawConnection so headers and bodies
 * can be shaped freely; health is checked with alive(), which opens a normal RPC connection.
 * Memory is judged from the server process's /proc status after resetting its peak, so only growth
 * during the bad requests counts. The other tests hold hundreds of connections open, or run 200
 * keep-alive clients at once, and measure how fast and how evenly the server answers.
 */
#include "appserverprocess.h"
#include "rawhttp.h"

#include "rpc/proxy.h"
#include "wire/codec.h"
#include "wire/wireerror.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <atomic>
#include <thread>

using namespace dovrek;
using dovrek::test::AppServerProcess;
using dovrek::test::RawConnection;

namespace {

// A value of /proc/<pid>/status in kB (VmRSS, VmHWM), -1 when unreadable.
qint64 statusKb(qint64 pid, const char *key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // For a line such as "VmRSS:   12345 kB", skips the key and one character, trims, and parses
    // the first space-separated word, 12345.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key)) + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The server answers a ping and a real call on a fresh connection.
bool alive(const AppServerProcess &server)
{
    Connection c;
    server.configure(c);
    // A five-second read timeout keeps a stalled server from hanging the check; any RpcError
    // counts as not alive.
    c.setReadTimeoutMs(5000);
    try {
        c.open();
        TServerMethods1Client proxy(&c);
        return proxy.AcilisReklamAdet() >= 0;
    } catch (const RpcError &) {
        return false;
    }
}

// Builds one newline-ended JSON request calling BuyukGetir with param as its only parameter; most
// cases put a malformed value there.
QByteArray call(const QByteArray &param)
{
    return "{\"method\":\"TServerMethods1.BuyukGetir\",\"params\":[" + param + "]}\n";
}

} // namespace

// The real server against hostile requests and connections: every bad request is refused with an
// error body, memory stays bounded, and other clients are served all along.
class TestServerUnderAttack : public QObject {
    Q_OBJECT

private slots:
    void hostileRequestsAreRefused()
    {
        using test::callRequest;
        const struct {
            const char *name;
            QByteArray request;
            int status;
        } cases[] = {
            {"nesting of 260 KB", callRequest(call("{\"type\":\"string\",\"value\":" + QByteArray(260000, '[') + "}")), 400},
            {"a billion rows announced in a tiny body",
                callRequest(call("{\"type\":\"table\",\"columns\":[{\"name\":\"A\",\"type\":\"string\"}],\"rowCount\":1000000000,"
                                 "\"data\":[[\"x\"]]}")),
                400},
            {"NaN", callRequest(call("{\"type\":\"double\",\"value\":NaN}")), 400},
            {"NUL in a string", callRequest(call(QByteArray("{\"type\":\"string\",\"value\":\"A") + '\0' + "B\"}")), 400},
            {"trailing bytes", callRequest(call("{\"type\":\"string\",\"value\":\"DEMO-BAYI\"}") + "TRAILING"), 400},
            {"gzip bomb (1 GB of zeros)", callRequest(test::gzipOfZeros(qint64(1) << 30), "Content-Encoding: gzip\r\n"), 413},
            {"chunked body of 8 MB", callRequest(test::chunked(QByteArray(8 << 20, 'x'), 1 << 16), "Transfer-Encoding: chunked\r\n", false), 413},
            {"announced body of 1 GB", "POST /datasnap/call HTTP/1.1\r\nHost: x\r\nContent-Length: 1073741824\r\n\r\n", 413},
        };

        AppServerProcess server(DOVREK_APPSERVER);
        QVERIFY(server.isListening());
        QVERIFY(alive(server));
        // the high-water mark from here on, not the demo data's generation
        QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(server.pid()));
        // On Linux, writing 5 to clear_refs resets the process's peak resident size, so VmHWM
        // afterwards reflects only these cases.
        QVERIFY(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1);
        clear.close();
        const qint64 rssBefore = statusKb(server.pid(), "VmRSS:");

        for (const auto &c : cases) {
            RawConnection conn(server.port());
            // For 413 cases the server may answer and close before the whole body is out, so a
            // failed send is accepted there.
            QVERIFY(conn.send(c.request) || c.status == 413); // a refusal may come before all is sent
            const auto reply = conn.read(20000);
            QVERIFY2(reply.status == c.status, qPrintable(QStringLiteral("%1: HTTP %2").arg(QLatin1String(c.name)).arg(reply.status)));
            try {
                // The refusal body must decode as a server error of class EProtocolError; if
                // decoding returns without throwing, the case fails.
                decodeResponse(reply.body);
                QFAIL(c.name);
            } catch (const ServerError &e) {
                QCOMPARE(e.className(), QStringLiteral("EProtocolError"));
            }
            // After every case a fresh client must still be served.
            QVERIFY2(alive(server), c.name);
        }
        // Peak after the cases minus resident size before, converted from kB to MB; for example,
        // 70000 kB of growth is 68 MB, which fails the 64 MB bound.
        const qint64 growthMb = (statusKb(server.pid(), "VmHWM:") - rssBefore) / 1024;
        qInfo("the server's peak memory grew by %lld MB", growthMb);
        QVERIFY2(growthMb < 64, qPrintable(QStringLiteral("peak grew by %1 MB").arg(growthMb)));
    }

    // Slow-loris and idle connections from several addresses hold no worker: a new client is
    // answered at once while they are all still connected.
    void slowAndIdleConnectionsDoNotStopANewClient()
    {
        AppServerProcess server(DOVREK_APPSERVER);
        QVERIFY(server.isListening());
        const int attackers = 300;
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < attackers; ++i) {
            const QByteArray source = "127.0.1." + QByteArray::number(2 + i % 10);
            held.push_back(std::make_unique<RawConnection>(server.port(), source.constData()));
            QVERIFY(held.back()->connected());
        }
        const QByteArray head = test::callRequest(call("{\"type\":\"string\",\"value\":\"DEMO-BAYI\"}"));
        std::atomic<bool> run{true};
        // Odd-indexed connections, 150 of them, get one more byte of a valid request every 200 ms;
        // even-indexed ones send nothing and stay idle.
        std::thread trickle([&] {
            for (qsizetype at = 0; run && at < head.size(); ++at) {
                for (int i = 1; i < attackers; i += 2)
                    held[size_t(i)]->send(head.mid(at, 1));
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
        // Lets a few bytes reach the server before the new client connects.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));

        QElapsedTimer t;
        t.start();
        // The timer covers opening the connection as well as the call, so being accepted and being
        // served both count against the 2000 ms limit.
        const bool answered = alive(server);
        const qint64 ms = t.elapsed();
        int stillHeld = 0;
        for (const auto &c : held)
            stillHeld += c->closedByPeer(1) ? 0 : 1;
        // Stops the trickle thread, which sees the flag after at most one 200 ms sleep.
        run = false;
        trickle.join();
        qInfo("a new client was answered in %lld ms beside %d slow and idle connections", ms, stillHeld);
        QVERIFY(answered);
        QVERIFY2(ms < 2000, qPrintable(QString::number(ms)));
        QVERIFY2(stillHeld == attackers, qPrintable(QString::number(stillHeld)));
    }

    // 200 clients on keep-alive connections, calling as fast as they are answered: every one of
    // them gets through, none waits for the others to go idle.
    void twoHundredKeepAliveClientsAllProgress()
    {
        // Raises the server's per-address connection limit to 400, above the 200 clients opened
        // here.
        AppServerProcess server(DOVREK_APPSERVER, {QStringLiteral("--max-connections-per-address"), QStringLiteral("400")});
        QVERIFY(server.isListening());
        const int clients = 200;
        // Each thread writes only its own slot, and the main thread reads the slots only after
        // join, so plain ints suffice.
        std::vector<int> calls(clients, 0);
        std::atomic<int> failures{0};
        std::atomic<int> ready{0};
        std::atomic<bool> go{false}, stop{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i)
            threads.emplace_back([&, i] {
                Connection c;
                server.configure(c);
                try {
                    c.open();
                    TServerMethods1Client proxy(&c);
                    // ready is also counted in the failure path, so the start wait below does not
                    // run out its 20 s waiting for a thread that gave up.
                    ++ready;
                    // All threads start calling together once go is set, so a slow connection
                    // phase does not shorten any client's 3 s.
                    while (!go)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    while (!stop) {
                        // Odd clients call KayanYaziGetir and even ones AcilisReklamAdet, so two
                        // methods interleave on the server.
                        if (i % 2)
                            proxy.KayanYaziGetir();
                        else
                            proxy.AcilisReklamAdet();
                        ++calls[size_t(i)];
                    }
                } catch (const RpcError &) {
                    ++failures;
                    ++ready;
                }
            });
        QElapsedTimer t;
        t.start();
        while (ready < clients && t.elapsed() < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        go = true;
        std::this_thread::sleep_for(std::chrono::seconds(3));
        stop = true;
        for (auto &th : threads)
            th.join();
        QCOMPARE(failures.load(), 0);
        // The least-served client decides the result: at least 3 calls in 3 s shows that no
        // connection was left waiting while others kept theirs busy.
        const int least = *std::min_element(calls.begin(), calls.end());
        long total = 0;
        for (int n : calls)
            total += n;
        qInfo("%ld calls of %d keep-alive clients in 3 s, the least served made %d", total, clients, least);
        QVERIFY2(least >= 3, qPrintable(QString::number(least)));
    }
};

QTEST_GUILESS_MAIN(TestServerUnderAttack)
#include "tst_server_under_attack.moc"
