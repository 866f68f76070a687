// Server documents, each beside its limit in the same run:
//  - a card receipt as SAnalPosPdfVer answers it (scope, the rows, rendering, encoding) beside
//    the bare PDF writer (one page with one line of text);
//  - a report of 1,000 table rows beside the same document of one row per page;
//  - eight receipt requests at once over the HTTP front and loopback, each signed in, beside one
//    request alone.
//
//   build/bench/bench_receipt [runs]

#include "appserver/documents/pdfdocument.h"
#include "appserver/httpfront.h"
#include "appserver/service.h"
#include "appserver/storage/db.h"
#include "appserver/storage/demodata.h"
#include "appserver/storage/ledger.h"
#include "appserver/storage/schema.h"
#include "rpc/connection.h"
#include "rpc/proxy.h"
#include "wire/auth.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace dovrek;
using namespace dovrek::server;

namespace {

// Takes the upper-middle element rather than averaging two: for 1, 2, 3, 4 it returns 3. The
// vector is taken by value, so sorting leaves the caller's samples in run order, and an empty list
// gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs f once and returns its wall time in milliseconds from the nanosecond timer, so 2,500,000 ns
// becomes 2.5.
template<class F>
double ms(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The receipt's limit is one paragraph on one page, written to a memory buffer so no file write is
// timed. The word holds a non-ASCII letter, so text with Turkish characters is written here as in
// the receipt.
QByteArray tinyPdf()
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    PdfDocument pdf(&out, QStringLiteral("x"));
    pdf.paragraph(QStringLiteral("Şeker"));
    pdf.finish();
    return out.data();
}

// Calling pdf.space(400) after each row spreads the rows so each sits on its own page, which gives
// the paged limit. The amounts come from kurusText(i * 12345), so row 2 formats 24690.
QByteArray report(int rows, bool pagePerRow)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    PdfDocument pdf(&out, QStringLiteral("Rapor"));
    pdf.heading(QStringLiteral("SİPARİŞ RAPORU"));
    pdf.beginTable({{QStringLiteral("Kod"), 1}, {QStringLiteral("Açıklama"), 4}, {QStringLiteral("Miktar"), 1, true},
        {QStringLiteral("Tutar"), 1.5, true}});
    for (int i = 0; i < rows; ++i) {
        pdf.row({QStringLiteral("04E-%1").arg(i), QStringLiteral("ÖN FREN BALATASI GOLF İĞNE %1").arg(i), QString::number(i % 9 + 1),
            kurusText(qint64(i) * 12345)});
        if (pagePerRow)
            pdf.space(400);
    }
    pdf.endTable();
    pdf.finish();
    return out.data();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Any count below 3, including a non-numeric argument that atoi reads as 0, is raised to 3.
    // Without an argument, 30 runs are made.
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 30;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipts.db"));
    int sanalposno = 0, user = 0;
    {
        Db db(path);
        ensureSchema(db);
        DemoOptions o;
        o.parts = 500;
        generateDemoData(db, o);
        // A recorded card payment gives the receipt something to render, and its sanalposno is
        // what every receipt call asks for.
        const RecordedPayment p = recordCardPayment(db, CardPayment{1001, 123456, QStringLiteral("Ali Öztürk"), QStringLiteral("1111")});
        sanalposno = p.sanalposno;
        auto q = db.query("SELECT kullanicino FROM kullanicilar WHERE adi = 'BAYI'");
        q.next();
        user = q.toInt(0);
    }
    Service service(path, ServiceOptions{});
    QByteArray token;
    {
        Db db(path);
        token = DbAuthStore(db, SessionPolicy{}, systemClock()).openSession(user, QStringLiteral("BENCH"));
    }
    // Dispatches straight into the service with the bearer token, so this figure has no network in
    // it.
    const auto receiptCall = [&] {
        CallContext ctx;
        ctx.peerAddress = QStringLiteral("127.0.0.1");
        ctx.authorization = bearerAuthorization(token);
        return service.dispatch(WireRequest{QStringLiteral("TServerMethods1.SAnalPosPdfVer"), {WireValue::int32(sanalposno)}}, ctx);
    };

    // The first call is made outside the samples so one-time setup does not land in the median.
    receiptCall(); // fonts registered, statements prepared
    tinyPdf();
    std::vector<double> receipt, bare;
    qint64 size = 0;
    for (int i = 0; i < runs; ++i) {
        receipt.push_back(ms([&] { size = receiptCall().at(0).toInt64(); }));
        bare.push_back(ms([] { tinyPdf(); }));
    }
    std::printf("receipt PDF (SAnalPosPdfVer, %lld bytes): median %6.1f ms  max %6.1f ms  (limit: one line on one page %6.1f ms, ratio %.2f)\n",
        size, median(receipt), *std::max_element(receipt.begin(), receipt.end()), median(bare),
        median(receipt) / std::max(0.001, median(bare)));

    std::vector<double> long1000, paged;
    int reportSize = 0;
    // Reports are slower, so they get a fifth of the runs, but never fewer than 3: 30 runs give 6
    // rounds.
    for (int i = 0; i < std::max(3, runs / 5); ++i) {
        long1000.push_back(ms([&] { reportSize = int(report(1000, false).size()); }));
        paged.push_back(ms([] { report(40, true); }));
    }
    std::printf("report of 1,000 rows (%d bytes): median %6.1f ms  (limit: 40 pages of one row, %6.1f ms)\n", reportSize,
        median(long1000), median(paged));

    // Eight at once over the front, as eight clients would ask.
    HttpFront::Options options;
    // Port 0 lets the system pick a free port, which front.port() then reports to the connection.
    options.port = 0;
    HttpFront front(options, service.dispatcher());
    if (!front.bind())
        return 1;
    front.start();
    Connection main;
    main.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    main.setParam(QStringLiteral("Port"), QString::number(front.port()));
    main.setCredentials(QStringLiteral("BAYI"), QStringLiteral("BAYI123"));
    main.open();
    {
        TServerMethods1Client proxy(&main);
        proxy.BuyukGetir(QStringLiteral("DEMO-BAYI"));
    }
    // A fetch counts as good only when a buffer came back, its reported length is positive and the
    // buffer holds exactly that many bytes.
    const auto fetch = [&](Connection &c) {
        TServerMethods1Client proxy(&c);
        qint64 boy = 0;
        QBuffer *b = proxy.SAnalPosPdfVer(sanalposno, boy);
        return b && boy > 0 && b->size() == boy;
    };
    std::vector<double> alone;
    for (int i = 0; i < runs; ++i) {
        // A fresh clone is opened before the timer starts, so connection setup is not counted in
        // the single-request limit.
        auto c = main.clone();
        c->open();
        alone.push_back(ms([&] { fetch(*c); }));
    }
    std::vector<double> together, slowest;
    int failures = 0;
    for (int round = 0; round < std::max(3, runs / 5); ++round) {
        std::vector<std::unique_ptr<Connection>> clones;
        // All eight connections are opened before timing, so the round measures only the
        // concurrent requests.
        for (int i = 0; i < 8; ++i) {
            clones.push_back(main.clone());
            clones.back()->open();
        }
        // Each thread writes only its own slot, so the vector needs no lock, while the shared
        // success count is atomic.
        std::vector<double> each(8);
        std::atomic<int> good{0};
        together.push_back(ms([&] {
            std::vector<std::thread> threads;
            for (int i = 0; i < 8; ++i)
                threads.emplace_back([&, i] {
                    // A throwing request leaves its slot at 0 and is not counted as good, so it
                    // shows up as a failure instead of ending the program.
                    try {
                        each[size_t(i)] = ms([&] {
                            if (fetch(*clones[size_t(i)]))
                                ++good;
                        });
                    } catch (const std::exception &) {
                    }
                });
            for (auto &t : threads)
                t.join();
        }));
        slowest.push_back(*std::max_element(each.begin(), each.end()));
        // Failures add up over all rounds, and any failure makes the program exit with 1.
        failures += 8 - good.load();
    }
    std::printf("eight receipt requests at once over loopback: %s; all eight answered in median %6.1f ms, slowest request "
                "median %6.1f ms  (limit: one request alone %6.1f ms, ratio %.2f)\n",
        failures == 0 ? "all succeeded" : "FAILURES", median(together), median(slowest), median(alone),
        median(together) / std::max(0.001, median(alone)));
    front.stop();
    return failures == 0 ? 0 : 1;
}
