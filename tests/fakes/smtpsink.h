/*
 * Accepts one SMTP connection at a time on a loopback port and records each message and each
 * recipient argument, which tests read back through messages() and recipients() under the mutex.
 * The constructor starts the serving thread only when listening succeeded. The destructor sets the
 * stop flag and shuts the listening socket down so the blocking accept returns, then joins.
 * Sessions run one after another, so a second sender waits until the first quits or disconnects.
 */
#pragma once

// A mail relay on a loopback port that speaks just enough SMTP to take messages, on a thread of
// its own with blocking sockets (the sender under test blocks the test's thread).

#include "loopbacksocket.h"

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace dovrek::test {

class SmtpSink {
public:
    // port 0: any free port.
    explicit SmtpSink(int port = 0)
    {
        m_listen = listenOnLoopback(port, 8, &m_port);
        if (m_listen < 0)
            return;
        m_thread = std::thread([this] { serve(); });
    }
    ~SmtpSink()
    {
        m_stop = true;
        // Shutting down wakes the thread blocked in accept, which then fails and returns; without
        // it the join would wait for one more client to connect.
        if (m_listen >= 0)
            ::shutdown(m_listen, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
    }
    SmtpSink(const SmtpSink &) = delete;
    SmtpSink &operator=(const SmtpSink &) = delete;

    bool listening() const { return m_listen >= 0; }
    int port() const { return m_port; }
    QList<QByteArray> messages() const
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    QList<QByteArray> recipients() const
    {
        std::lock_guard lock(m_mutex);
        return m_recipients;
    }

    // A free loopback port, closed again: where nothing listens (until a sink takes it).
    static int freePort()
    {
        SmtpSink probe;
        const int p = probe.port();
        return p;
    }

private:
    void serve()
    {
        while (!m_stop) {
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0)
                return;
            session(c);
            ::close(c);
        }
    }
    // The result of write is dropped; the session keeps reading either way.
    static void say(int c, const char *line) { (void)!::write(c, line, strlen(line)); }
    void session(int c)
    {
        say(c, "220 sink ESMTP\r\n");
        QByteArray buffer;
        bool data = false;
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(c, chunk, sizeof chunk);
            if (n <= 0)
                return;
            buffer.append(chunk, qsizetype(n));
            // One read can hold several commands or a whole message, so everything complete in the
            // buffer is handled before reading again.
            for (;;) {
                if (data) {
                    // The message ends at a line holding only a dot. Keeping end + 2 leaves its
                    // last CRLF in the message, and removing end + 5 drops the terminator as well:
                    // for "Hi\r\n.\r\n", end is 2, the message is "Hi\r\n" and 7 bytes go.
                    const qsizetype end = buffer.indexOf("\r\n.\r\n");
                    if (end < 0)
                        break;
                    QByteArray message = buffer.left(end + 2);
                    // A line the sender began with a doubled dot gets back its single dot.
                    message.replace("\r\n..", "\r\n.");
                    {
                        std::lock_guard lock(m_mutex);
                        m_messages << message;
                    }
                    buffer.remove(0, end + 5);
                    data = false;
                    say(c, "250 OK queued\r\n");
                    continue;
                }
                const qsizetype nl = buffer.indexOf("\r\n");
                if (nl < 0)
                    break;
                const QByteArray line = buffer.left(nl);
                buffer.remove(0, nl + 2);
                // Commands are matched on their first four letters in any case; anything else,
                // such as RSET or NOOP, gets a plain 250.
                const QByteArray verb = line.left(4).toUpper();
                if (verb == "EHLO" || verb == "HELO")
                    say(c, "250 sink\r\n");
                else if (verb == "MAIL")
                    say(c, "250 OK\r\n");
                else if (verb == "RCPT") {
                    std::lock_guard lock(m_mutex);
                    // mid(8) drops "RCPT TO:", so "RCPT TO:<a@b>" is stored as "<a@b>".
                    m_recipients << line.mid(8);
                    say(c, "250 OK\r\n");
                } else if (verb == "DATA") {
                    data = true;
                    say(c, "354 go on\r\n");
                } else if (verb == "QUIT") {
                    say(c, "221 bye\r\n");
                    return;
                } else
                    say(c, "250 OK\r\n");
            }
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_messages;
    QList<QByteArray> m_recipients;
};

} // namespace dovrek::test
