#pragma once

// A bare socket to an HTTP front for what no HTTP client library sends: trickled heads, hand-made,
// compressed or chunked bodies, connections that only sit there.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace dovrek::test {

class RawConnection {
public:
    // To 127.0.0.1:port, from `source` when given: every 127.x.y.z is this machine, so a test can
    // be several callers.
    explicit RawConnection(int port, const char *source = nullptr)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return;
        if (source) {
            sockaddr_in from{};
            from.sin_family = AF_INET;
            inet_pton(AF_INET, source, &from.sin_addr);
            if (::bind(m_fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0) {
                close();
                return;
            }
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0)
            close();
    }
    ~RawConnection() { close(); }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool connected() const { return m_fd >= 0; }

    bool send(const QByteArray &bytes)
    {
        qsizetype sent = 0;
        while (m_fd >= 0 && sent < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return m_fd >= 0;
    }

    struct Reply {
        int status = 0; // 0: no status line came
        QByteArray head;
        QByteArray body;
        bool closed = false; // the server closed the connection
    };

    // Reads one answer: until its Content-Length is in, the server closes, or the time is up.
    Reply read(int timeoutMs)
    {
        Reply r;
        QElapsedTimer t;
        t.start();
        QByteArray in;
        qsizetype headEnd = -1;
        qsizetype length = -1;
        while (m_fd >= 0 && t.elapsed() < timeoutMs) {
            if (headEnd >= 0 && length >= 0 && in.size() - headEnd >= length)
                break;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, int(std::max<qint64>(1, timeoutMs - t.elapsed()))) <= 0)
                continue;
            char buf[65536];
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0) {
                r.closed = true;
                break;
            }
            in.append(buf, n);
            if (headEnd < 0 && (headEnd = in.indexOf("\r\n\r\n")) >= 0) {
                headEnd += 4;
                r.head = in.left(headEnd);
                r.status = r.head.mid(9, 3).toInt();
                for (const QByteArray &line : r.head.split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
            }
        }
        if (headEnd >= 0)
            r.body = in.mid(headEnd);
        return r;
    }

    // True when the server ends the connection within the time (end of stream or reset); what it
    // sends before is read and dropped.
    bool closedByPeer(int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (m_fd >= 0 && t.elapsed() < timeoutMs) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buf[4096];
            if (::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT) <= 0)
                return true;
        }
        return false;
    }

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// A POST of `body` to the call path with the given extra header lines ("Name: value\r\n").
inline QByteArray callRequest(const QByteArray &body, const QByteArray &extraHeaders = {}, bool withLength = true)
{
    QByteArray r = "POST /datasnap/call HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + extraHeaders;
    if (withLength)
        r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

// The body in chunks of `chunk` bytes, as Transfer-Encoding: chunked sends it.
inline QByteArray chunked(const QByteArray &body, qsizetype chunk)
{
    QByteArray out;
    for (qsizetype at = 0; at < body.size(); at += chunk) {
        const QByteArray part = body.mid(at, chunk);
        out += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// gzip (windowBits 31) or the zlib format that HTTP calls deflate (15).
inline QByteArray compressed(const QByteArray &data, int windowBits = 31)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// gzip of `size` zero bytes, made without holding them: a small body that inflates enormously.
inline QByteArray gzipOfZeros(qint64 size)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    static const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buf[65536];
    for (qint64 left = size; left >= 0;) {
        const qint64 n = std::min<qint64>(left, zeros.size());
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        z.avail_in = uInt(n);
        left -= n;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef *>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, flush);
            out.append(buf, qsizetype(sizeof buf - z.avail_out));
        } while (z.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&z);
    return out;
}

} // namespace dovrek::test
