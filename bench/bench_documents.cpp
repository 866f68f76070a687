// Documents and mail against a real dovrek-appserver on loopback, each figure beside its limit:
//  - a 10 MB document fetched to a file with progress (BelgeIndir streamed into the file helper)
//    beside the bare HTTP download of the same file's bytes from the same server, discarded;
//  - a 100 MB document: the client's peak memory growth beside the file's size;
//  - a mail call while the SMTP relay accepts connections but never answers, beside a small
//    public call (KayanYaziGetir) on the same connection.
//
//   build/bench/bench_documents [runs]

#include "appserverprocess.h"
#include "beside.h"

#include "appserver/storage/db.h"
#include "rpc/proxy.h"
#include "rpc/serverfile.h"
#include "wire/commatext.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace dovrek;

namespace {

// Peak resident memory of this process so far, in bytes.
qint64 peakRss()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

void resetPeakRss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

qint64 currentRss()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

bool writeNoise(const QString &path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qint64 done = 0; done < size; done += block.size()) {
        for (qsizetype i = 0; i + 4 <= block.size(); i += 4) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            std::memcpy(block.data() + i, &x, 4);
        }
        f.write(block.constData(), std::min<qint64>(block.size(), size - done));
    }
    return true;
}

// A relay that takes connections into its backlog and never says a word.
struct SilentRelay {
    int fd = -1;
    int port = 0;
    SilentRelay()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(fd, 64);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentRelay() { ::close(fd); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 7;
    SilentRelay relay;
    test::AppServerProcess server(QStringLiteral(DOVREK_APPSERVER),
        {QStringLiteral("--smtp-url"), QStringLiteral("smtp://127.0.0.1:%1").arg(relay.port)}, 300);
    if (!server.isListening()) {
        std::fprintf(stderr, "server did not start: %s\n", server.errorOutput().constData());
        return 1;
    }
    const QString folder = server.databasePath() + QStringLiteral("-belgeler");
    constexpr qint64 kTen = 10 * 1024 * 1024, kHundred = 100 * 1024 * 1024;
    writeNoise(QDir(folder).filePath(QStringLiteral("on.bin")), kTen);
    writeNoise(QDir(folder).filePath(QStringLiteral("yuz.bin")), kHundred);
    // The server's own setup program path carries the limit's bytes: the same file over the same front.
    {
        server::Db db(server.databasePath());
        db.query("INSERT INTO belgeler (belgeno, adi, aciklama, tarih, icerik, dosya) VALUES (9001, 'on.bin', 'on', '2026-01-01', X'', 'on.bin'), "
                 "(9002, 'yuz.bin', 'yuz', '2026-01-01', X'', 'yuz.bin')")
            .exec();
    }
    QFile::remove(server.databasePath() + QStringLiteral("-kurulum/DovrekSetup.exe"));
    QFile::copy(QDir(folder).filePath(QStringLiteral("on.bin")), server.databasePath() + QStringLiteral("-kurulum/DovrekSetup.exe"));

    Connection c;
    server.open(c, QStringLiteral("BAYI"), QStringLiteral("BAYI123"));
    {
        TServerMethods1Client proxy(&c);
        proxy.BuyukGetir(QStringLiteral("DEMO-BAYI"));
    }
    QTemporaryDir target;
    const auto fetch = [&](int sirano, int *progressCalls) {
        ServerFile file;
        file.folder = target.path();
        file.open = false;
        file.warn = false;
        file.progressIntervalMs = 50;
        file.replaceExisting = [](const QString &) { return true; };
        file.streamed = [sirano](TServerMethods1Client &proxy, const TServerMethods1Client::DocumentHead &head,
                            const TServerMethods1Client::StreamBytes &bytes) { proxy.BelgeIndir(sirano, head, bytes); };
        file.progress = [progressCalls](qint64, qint64) {
            if (progressCalls)
                ++*progressCalls;
        };
        return fetchServerFile(c, Via::Main, Report::Nothing, file);
    };

    // 10 MB beside the bare download.
    std::vector<double> doc, bare;
    int progress = 0;
    fetch(9001, nullptr);
    httplib::Client http("127.0.0.1", server.port());
    for (int i = 0; i < runs; ++i) {
        progress = 0;
        doc.push_back(::bench::milliseconds([&] {
            if (!fetch(9001, &progress))
                std::fprintf(stderr, "fetch failed\n");
        }));
        bare.push_back(::bench::milliseconds([&] {
            qint64 n = 0;
            http.Get("/exe/DovrekSetup.exe", [&](const char *, size_t len) {
                n += qint64(len);
                return true;
            });
        }));
    }
    std::printf("10 MB document to a file: median %.1f ms (bare download of the same bytes %.1f ms), ratio %.2f; "
                "%d progress reports at 50 ms in the last run\n",
        ::bench::median(doc), ::bench::median(bare), ::bench::median(doc) / std::max(0.001, ::bench::median(bare)), progress);

    // 100 MB: peak memory growth.
    resetPeakRss();
    const qint64 before = currentRss();
    SavedFile big;
    double hundred = ::bench::milliseconds([&] { big = fetch(9002, nullptr); });
    const qint64 growth = peakRss() - before;
    std::printf("100 MB document (%s, %lld bytes on disk): %.0f ms, peak memory growth %.2f MB (%.4f x the file; limit 2.5 x)\n",
        big ? "saved" : "NOT saved", qint64(QFileInfo(big.path).size()), hundred, double(growth) / 1048576.0,
        double(growth) / double(kHundred));

    // Mail calls while the relay hangs, beside a small public call.
    std::vector<double> mail, small;
    const QString text = encodeCommaText({QStringLiteral("Ölçüm satırı, bir"), QString(), QStringLiteral("\"iki\"")});
    c.open(); // the file helper closed it after its call
    TServerMethods1Client proxy(&c);
    for (int i = 0; i < 200; ++i) {
        mail.push_back(::bench::milliseconds([&] {
            proxy.MailGonserCariNormal(QStringLiteral("DEMO-BAYI"), QStringLiteral("Ölçüm"), QStringLiteral("F"), {}, {}, {}, {}, {}, {},
                {}, {}, {}, QStringLiteral("BAYI"), {}, {}, {}, text);
        }));
        small.push_back(::bench::milliseconds([&] { proxy.KayanYaziGetir(); }));
    }
    std::printf("mail call with the relay silent: median %.2f ms, p99 %.2f ms (small call %.2f ms, p99 %.2f ms), ratio %.2f\n",
        ::bench::median(mail), ::bench::percentile(mail, 0.99), ::bench::median(small), ::bench::percentile(small, 0.99), ::bench::median(mail) / std::max(0.001, ::bench::median(small)));
    return 0;
}
