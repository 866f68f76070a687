#pragma once

// A loopback TCP relay in front of a server that passes the server's answers on at a set rate,
// so that a transfer takes long enough to be watched half-way. Calls go through unhindered.
// Blocking sockets, two threads per connection: the test's thread stays free for the window.

#include "loopbacksocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace dovrek::test {

class SlowRelay {
public:
    SlowRelay(int upstreamPort, long long bytesPerSecond)
        : m_upstream(upstreamPort)
        , m_rate(bytesPerSecond)
    {
        m_listen = listenOnLoopback(0, 16, &m_port);
        if (m_listen < 0)
            return;
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~SlowRelay()
    {
        m_stop = true;
        if (m_listen >= 0)
            ::shutdown(m_listen, SHUT_RDWR);
        if (m_acceptor.joinable())
            m_acceptor.join();
        {
            std::lock_guard lock(m_mutex);
            for (int fd : m_sockets)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread &t : m_pipes)
            t.join();
        for (int fd : m_sockets)
            ::close(fd);
        if (m_listen >= 0)
            ::close(m_listen);
    }
    SlowRelay(const SlowRelay &) = delete;
    SlowRelay &operator=(const SlowRelay &) = delete;

    bool listening() const { return m_listen >= 0; }
    int port() const { return m_port; }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0)
                return;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a = loopbackAddress(m_upstream);
            if (::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                ::close(server);
                ::close(client);
                continue;
            }
            std::lock_guard lock(m_mutex);
            m_sockets.push_back(client);
            m_sockets.push_back(server);
            m_pipes.emplace_back([this, client, server] { pipe(client, server, 0); });
            m_pipes.emplace_back([this, client, server] { pipe(server, client, m_rate); });
        }
    }

    // Copies until either side closes; with a rate, each chunk waits for its share of time, and
    // time the connection stood idle is not saved up for a burst later.
    void pipe(int from, int to, long long rate)
    {
        using Clock = std::chrono::steady_clock;
        char buffer[16 * 1024];
        const size_t chunk = rate > 0 ? std::min<size_t>(sizeof buffer, size_t(rate / 50 + 1)) : sizeof buffer;
        Clock::time_point next;
        for (;;) {
            const ssize_t n = ::recv(from, buffer, chunk, 0);
            if (n <= 0 || m_stop)
                break;
            if (rate > 0) {
                next = std::max(next, Clock::now());
                std::this_thread::sleep_until(next);
                next += std::chrono::microseconds(n * 1000000LL / rate);
            }
            for (ssize_t off = 0; off < n;) {
                const ssize_t w = ::send(to, buffer + off, size_t(n - off), MSG_NOSIGNAL);
                if (w <= 0)
                    return;
                off += w;
            }
        }
        ::shutdown(to, SHUT_WR);
    }

    const int m_upstream;
    const long long m_rate;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_pipes;
};

} // namespace dovrek::test
