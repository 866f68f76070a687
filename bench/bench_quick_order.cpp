// The quick order with 500 lines on the generated catalogue (DOVREK_BENCH_PARTS parts, default
// 1,000,000, kept in DOVREK_BENCH_DB as the other server benchmarks keep it), each figure beside
// its limit in the same run:
//  - matching 500 codes on the server (QuickOrderMatch through the service, answer encoded);
//    limit: the 500 bare lookups of the folded codes underneath, no part read, no pricing, no encoding;
//  - adding 500 lines in one call (QuickOrderAdd); limit: the same 500 rows inserted in one
//    transaction with prices given, no pricing and no checks;
//  - the preview: "Eşleştir" in the window to the grid painted, the server's answer from a
//    scripted server on loopback; limit: the same call on a connection of its own decoded into a
//    table, no window.
//
//   xvfb-run -a -s "-screen 0 1366x768x24" build/bench/bench_quick_order --screenshot FILE
//       the preview of a pasted list on a demo catalogue of 2,000 parts, matched and priced by the
//       server's own methods: matched lines, one not found, one naming two parts, one bad quantity.
#include "appserver/auth/authstore.h"
#include "appserver/methods/stocksearch.h"
#include "appserver/service.h"
#include "appserver/storage/db.h"
#include "appserver/storage/searchtext.h"
#include "client/quickorder/quickorderwindow.h"
#include "client/shell/startup.h"
#include "fakeserver.h"
#include "rpc/baglandene.h"
#include "rpc/proxy.h"
#include "widgets/grid/gridview.h"
#include "wire/auth.h"
#include "wire/codec.h"
#include "wire/quickorder.h"
#include "wire/records.h"

#include "benchdatabase.h"
#include "beside.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace dovrek;
using namespace dovrek::server;

namespace {

constexpr int kLines = 500;
constexpr int kCarino = 1001;

QString databasePath()
{
    static const QString path = bench::benchmarkDatabasePath();
    return path;
}

Service &service()
{
    static Service s(databasePath(), ServiceOptions{});
    return s;
}

QByteArray dealerAuthorization()
{
    static const QByteArray authorization = [] {
        Db db(databasePath());
        return bearerAuthorization(
            DbAuthStore(db, SessionPolicy{}, systemClock()).openSession(1, QStringLiteral("BENCH")));
    }();
    return authorization;
}

struct Sample {
    QStringList codes;        // as a dealer types them: main codes, some without separators, some OE numbers
    std::vector<int> stoknos; // the parts they were taken from
};

// 500 active parts spread over the catalogue; the dealer's basket starts empty.
const Sample &sample()
{
    static const Sample s = [] {
        Sample out;
        Db db(databasePath());
        // A run stopped half-way leaves its lines in the basket of the benchmark's own database.
        db.query("DELETE FROM sepet WHERE carino = ?").args(kCarino).exec();
        auto q = db.query("SELECT stokno, barkod, oem1 FROM stoklar WHERE aktif = 1 AND stokno % 1999 = 7 "
                          "ORDER BY stokno LIMIT ?");
        q.args(kLines);
        while (q.next()) {
            const int i = int(out.codes.size());
            QString code = q.toString(1);
            if (i % 5 == 4 && !q.toString(2).isEmpty())
                code = q.toString(2);
            else if (i % 3 == 1)
                code.remove(QLatin1Char('-'));
            out.codes << code;
            out.stoknos.push_back(q.toInt(0));
        }
        return out;
    }();
    return s;
}

std::vector<WireValue> call(const QString &method, std::vector<WireValue> params)
{
    CallContext context;
    context.authorization = dealerAuthorization();
    return service().dispatch(WireRequest{QStringLiteral("TServerMethods1.") + method, std::move(params)}, context);
}

void BM_MatchOnTheServer(benchmark::State &state)
{
    const auto codes = quickOrderCodes(sample().codes);
    Db db(databasePath());
    std::vector<double> ms, limitMs;
    int rows = 0;
    for (auto _ : state) {
        ms.push_back(bench::nanoseconds([&] {
            const auto answer =
                call(QStringLiteral("QuickOrderMatch"), {WireValue::int32(kCarino), WireValue::table(codes)});
            benchmark::DoNotOptimize(encodeResponse(answer));
            rows = answer.at(0).toTable()->rowCount;
        }) / 1e6);
        limitMs.push_back(bench::nanoseconds([&] {
            for (const QString &code : sample().codes) {
                auto q = db.query("SELECT stokno FROM part_codes WHERE code = ?1 LIMIT 10");
                q.bind(1, foldSearchText(code));
                while (q.next())
                    benchmark::DoNotOptimize(q.toInt64(0));
            }
        }) / 1e6);
    }
    state.counters["p50_ms"] = bench::median(ms);
    state.counters["p95_ms"] = bench::percentile(ms, 0.95);
    state.counters["limit_p50_ms"] = bench::median(limitMs);
    state.counters["ratio"] = bench::median(ms) / std::max(1e-9, bench::median(limitMs));
    state.counters["rows"] = rows;
}
BENCHMARK(BM_MatchOnTheServer)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_AddOnTheServer(benchmark::State &state)
{
    std::vector<QuickOrderLine> lines;
    for (size_t i = 0; i < sample().stoknos.size(); ++i)
        lines.push_back({sample().stoknos[i], double(i % 5 + 1)});
    const auto table = quickOrderLines(lines);
    Db db(databasePath());
    const auto emptyBasket = [&] {
        db.query("DELETE FROM sepet WHERE carino = ? AND stokno IN (SELECT value FROM json_each(?))")
            .args(kCarino,
                [&]() -> QString { // a builder would outlive the list it reads
                    QStringList ids;
                    for (int s : sample().stoknos)
                        ids << QString::number(s);
                    return QStringLiteral("[") + ids.join(QLatin1Char(',')) + QStringLiteral("]");
                }())
            .exec();
    };
    std::vector<double> ms, limitMs;
    for (auto _ : state) {
        ms.push_back(bench::nanoseconds([&] {
            const auto answer =
                call(QStringLiteral("QuickOrderAdd"), {WireValue::int32(kCarino), WireValue::table(table)});
            if (answer.at(0).toInt32() != int(lines.size()))
                state.SkipWithError("not every line went in");
        }) / 1e6);
        state.PauseTiming();
        emptyBasket();
        state.ResumeTiming();
        limitMs.push_back(bench::nanoseconds([&] {
            Transaction t(db);
            for (const QuickOrderLine &l : lines) {
                auto q =
                    db.query("INSERT INTO sepet (carino, stokno, barkod, stokadi, miktar, birimfiyat, sec, verenid, "
                             "eklenme_zamani) VALUES (?, ?, 'B', 'A', ?, 1, 1, 1, 'x')");
                q.args(kCarino, l.stokno, l.quantity);
                q.exec();
            }
            t.commit();
        }) / 1e6);
        state.PauseTiming();
        emptyBasket();
        state.ResumeTiming();
    }
    state.counters["p50_ms"] = bench::median(ms);
    state.counters["p95_ms"] = bench::percentile(ms, 0.95);
    state.counters["limit_p50_ms"] = bench::median(limitMs);
    state.counters["ratio"] = bench::median(ms) / std::max(1e-9, bench::median(limitMs));
}
BENCHMARK(BM_AddOnTheServer)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// "Eşleştir" to the painted preview, the server's real answer served from loopback.
void BM_PreviewPainted(benchmark::State &state)
{
    const auto answer = call(QStringLiteral("QuickOrderMatch"),
        {WireValue::int32(kCarino), WireValue::table(quickOrderCodes(sample().codes))});
    test::FakeServer server;
    server.answer(QStringLiteral("QuickOrderMatch"), answer);
    Connection bagc;
    server.configure(bagc);
    TSonucBilgisi sbilgi;
    sbilgi.setCARINO(kCarino);
    QString text;
    for (int i = 0; i < sample().codes.size(); ++i)
        text += QStringLiteral("%1\t%2\n").arg(sample().codes[i]).arg(i % 5 + 1);
    QuickOrderWindow window(bagc, sbilgi);
    window.show();
    window.pasteBox->setPlainText(text);
    std::vector<double> ms, limitMs;
    for (auto _ : state) {
        ms.push_back(bench::nanoseconds([&] {
            window.matchButton->click();
            window.previewGrid->view()->viewport()->repaint();
        }) / 1e6);
        limitMs.push_back(bench::nanoseconds([&] {
            Connection c;
            server.configure(c);
            BaglanDene(c, 0);
            TServerMethods1Client proxy(&c);
            benchmark::DoNotOptimize(proxy.QuickOrderMatch(kCarino, quickOrderCodes(sample().codes)));
            c.close();
        }) / 1e6);
    }
    state.counters["p50_ms"] = bench::median(ms);
    state.counters["p95_ms"] = bench::percentile(ms, 0.95);
    state.counters["limit_p50_ms"] = bench::median(limitMs);
    state.counters["ratio"] = bench::median(ms) / std::max(1e-9, bench::median(limitMs));
    state.counters["matched"] = window.list().totals().matched;
}
BENCHMARK(BM_PreviewPainted)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int screenshot(const QString &file)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    bench::buildBenchmarkDatabase(path, 2000);
    QStringList codes;
    {
        Db db(path);
        auto q = db.query("SELECT barkod, oem1 FROM stoklar WHERE aktif = 1 AND oem1 <> '' ORDER BY stokno LIMIT 8");
        while (q.next())
            codes << q.toString(0) << q.toString(1);
        // Two parts that share a producer code, as makes of one part do.
        db.execScript("UPDATE stoklar SET uretici_kodu = 'SF-2241' WHERE stokno IN (SELECT stokno FROM stoklar "
                      "WHERE aktif = 1 ORDER BY stokno LIMIT 2 OFFSET 20)");
    }
    Service demo(path, ServiceOptions{});
    const QByteArray session = [&] {
        Db db(path);
        return bearerAuthorization(
            DbAuthStore(db, SessionPolicy{}, systemClock()).openSession(1, QStringLiteral("SHOT")));
    }();
    test::FakeServer server;
    server.answerWith(QStringLiteral("QuickOrderMatch"), [&](const WireRequest &r) {
        CallContext context;
        context.authorization = session;
        return demo.dispatch(r, context);
    });
    Connection bagc;
    server.configure(bagc);
    TSonucBilgisi sbilgi;
    sbilgi.setCARINO(kCarino);
    QuickOrderWindow window(bagc, sbilgi);
    window.resize(1300, 700);
    window.show();
    const QString text =
        QStringLiteral("Parça No;Adet\n%1;2\n%2;4\n%3;1\nABC-99999;3\nsf 2241;2\n%4;2,5\n%5;10\n%6;1\n")
            .arg(codes.value(0), QString(codes.value(2)).remove(QLatin1Char('-')), codes.value(5), codes.value(6),
                codes.value(8).toLower(), codes.value(11));
    window.pasteBox->setPlainText(text);
    window.matchButton->click();
    window.previewGrid->setFocusedRecord(4);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const bool saved = window.grab().save(file);
    std::printf("%d lines, %d matched; %s %s\n", window.list().size(), window.list().totals().matched,
        saved ? "saved to" : "not saved to", qPrintable(file));
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareApplication(); // the program's style, as the dealer sees it
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    setBaglanDenePause([](int) {});
    if (argc > 2 && qstrcmp(argv[1], "--screenshot") == 0)
        return screenshot(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    sample();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
