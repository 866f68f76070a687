// A small call's loopback round trip through proxy, connection, HTTP front and codec, beside its
// limit in the same run: the same number of bytes sent to a bare echo thread over a loopback TCP
// socket and read back (no HTTP, no codec, no worker hand-over).
#include "appserver/httpfront.h"
#include "rpc/connection.h"
#include "rpc/proxy.h"

#include "beside.h"

#include <benchmark/benchmark.h>

#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace dovrek;

namespace {

// A request of this many bytes answered with that many: about what a small call's HTTP exchange is.
constexpr size_t kRequestBytes = 300;
constexpr size_t kAnswerBytes = 150;

bool readAll(int fd, char *buf, size_t n)
{
    for (size_t done = 0; done < n;) {
        const ssize_t r = ::read(fd, buf + done, n - done);
        if (r <= 0)
            return false;
        done += size_t(r);
    }
    return true;
}

// A listening socket whose one connection gets kAnswerBytes back for every kRequestBytes.
class EchoServer {
public:
    EchoServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 1);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            char in[kRequestBytes], out[kAnswerBytes] = {};
            while (readAll(fd, in, sizeof in) && ::write(fd, out, sizeof out) == ssize_t(sizeof out)) {
            }
            ::close(fd);
        });
    }
    ~EchoServer()
    {
        m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }

private:
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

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

    EchoServer echo;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(echo.port()));
    ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    char request[kRequestBytes] = {}, answer[kAnswerBytes];

    bench::Samples call, limit;
    for (auto _ : state) {
        call.measure([&] { benchmark::DoNotOptimize(proxy.AcilisReklamAdet()); });
        limit.measure([&] {
            if (::write(fd, request, sizeof request) != ssize_t(sizeof request) || !readAll(fd, answer, sizeof answer))
                state.SkipWithError("echo failed");
        });
    }
    ::close(fd);
    bench::report(state, "us", 1e3, call, limit);
    c.close();
    front.stop();
}
BENCHMARK(BM_SmallCallRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
