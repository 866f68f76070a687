// The salesperson's day, each figure beside its limit in the same run:
//  - the customer search over 5,000 accounts: CariAra on the server (scope, balances, counts)
//    beside the bare scoped search of the account rows; and in the real window, Enter to the
//    painted list beside the call alone over loopback;
//  - the orders report of 10,000 orders of 20 salespeople: "Göster" in the reports window
//    (loaded, grouped, collapsed, painted) beside the call alone;
//  - the purchases and sales table of 1,000 parts as PDF (RaporGetir 7) beside the bare PDF
//    writer with the same 1,000 rows.
//
//   build/bench/bench_salesperson [runs]

#include "benchclient.h"
#include "beside.h"
#include "customerchoice.h"
#include "fakeserver.h"

#include "appserver/documents/pdfdocument.h"
#include "appserver/httpfront.h"
#include "appserver/service.h"
#include "appserver/storage/db.h"
#include "appserver/storage/demodata.h"
#include "appserver/storage/ledger.h"
#include "appserver/storage/schema.h"
#include "client/account/raporform.h"
#include "client/account/seccari.h"
#include "rpc/connection.h"
#include "rpc/proxy.h"
#include "widgets/grid/gridgroupmodel.h"
#include "widgets/grid/gridview.h"
#include "wire/auth.h"
#include "wire/orderrecords.h"
#include "wire/wiredate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace dovrek;
using namespace dovrek::server;
using dovrek::bench::median;

namespace {

// The 5,000 accounts get consecutive account numbers starting at kPdfAccount, so they run from
// 900001 to 905000.
constexpr int kAccounts = 5000;
constexpr int kParts = 1000;
// The first bench account. Its number is both the first of the 5,000 inserted accounts and the
// account the RaporGetir 7 call reports on. The invoice number 900001 in the inserts below is a
// separate literal with the same value.
constexpr int kPdfAccount = 900001;

// 5,000 accounts of the demo salesperson's representative, each with a statement movement, and
// one account with an invoice of 1,000 parts.
void addAccounts(Db &db)
{
    // All inserts below run inside this one transaction and are committed together by the commit
    // at the end.
    Transaction t(db);
    // The towns are cycled by i % 8. For example, i = 9 gives 9 % 8 = 1, which is "ANKARA".
    const char *const towns[] = {"İSTANBUL", "ANKARA", "İZMİR", "BURSA", "KONYA", "ADANA", "ISPARTA", "SİVAS"};
    for (int i = 0; i < kAccounts; ++i) {
        // For i = 0 this is 900001, so carikod becomes "320.900001". The search text "BENCH OTO
        // 12" used later is a prefix of the names for i = 12, 120 to 129 and 1200 to 1299.
        const int carino = kPdfAccount + i;
        db.query("INSERT INTO cariler (carino, carikod, adi, saticino, aktif, il, ilce, yetkili) VALUES (?, ?, ?, 1, 1, ?, 'MERKEZ', ?)")
            .args(carino, QStringLiteral("320.%1").arg(carino), QStringLiteral("BENCH OTO %1 YEDEK PARÇA").arg(i),
                QString::fromUtf8(towns[i % 8]), QStringLiteral("YETKİLİ %1").arg(i))
            .exec();
        // Each account gets one movement with borc 100 + i, so 100 for the first account and 5099
        // for the last. This gives every account a nonzero amount.
        db.query("INSERT INTO cari_hareketler (carino, tarih, vade, tur, borc) VALUES (?, '2026-01-01', '2026-02-01', 'FATURA', ?)")
            .args(carino, 100.0 + i)
            .exec();
    }
    // A single invoice on the PDF account. Its date lies inside the from/to range that the
    // RaporGetir call asks for further down.
    db.query("INSERT INTO faturalar (faturano, carino, belgeno, tarih, vade) VALUES (900001, ?, 'B1', '2026-06-01', '2026-07-01')")
        .args(kPdfAccount)
        .exec();
    // Takes the first kParts stock rows by stokno from the demo data, which was generated with
    // 2,000 parts. The rows are read fully into a vector first, so no insert runs while this query
    // is still being stepped.
    auto parts = db.query("SELECT stokno, barkod, adi FROM stoklar ORDER BY stokno LIMIT ?");
    parts.args(kParts);
    std::vector<std::tuple<int, QString, QString>> rows;
    while (parts.next())
        rows.emplace_back(parts.toInt(0), parts.toString(1), parts.toString(2));
    for (const auto &[stokno, barkod, adi] : rows)
        db.query("INSERT INTO fatura_satirlari (faturano, stokno, barkod, stokadi, miktar, birimfiyat, tutar) VALUES (900001, ?, ?, ?, 2, 50, 100)")
            .args(stokno, barkod, adi)
            .exec();
    // This movement ties invoice 900001 to the account's statement with a borc of 120000.
    db.query("INSERT INTO cari_hareketler (carino, tarih, vade, tur, borc, faturano) VALUES (?, '2026-06-01', '2026-07-01', 'FATURA', 120000, 900001)")
        .args(kPdfAccount)
        .exec();
    t.commit();
}

// Builds an in-memory table with OrderReportRecord's columns, filled row by row. Every column must
// receive exactly one value per row to stay in step with rowCount.
std::shared_ptr<TableData> ordersOf20Salespeople(int orders)
{
    auto t = std::make_shared<TableData>();
    for (const FieldDef &f : OrderReportRecord::fields())
        t->columns.emplace_back(f);
    for (int i = 0; i < orders; ++i) {
        for (Column &c : t->columns) {
            const QString &n = c.def().name;
            // Salesperson names are zero-padded over i % 20. For example, i = 37 gives "SATICI 17"
            // and i = 5 gives "SATICI 05". That makes 20 distinct names, with 500 orders each for
            // 10,000 orders.
            if (n == QLatin1String("SATICIADI"))
                c.appendString(QStringLiteral("SATICI %1").arg(i % 20, 2, 10, QLatin1Char('0')));
            else if (n == QLatin1String("TARIH"))
                c.appendInt(QDate(2026, 12, 1).toJulianDay());
            else if (n == QLatin1String("CARIADI"))
                c.appendString(QStringLiteral("BENCH OTO %1 YEDEK PARÇA").arg(i % 5000));
            else if (c.type() == FieldType::String)
                c.appendString(QStringLiteral("KARGO %1").arg(i % 7));
            else if (c.type() == FieldType::Double)
                c.appendDouble(100.0 + i % 997);
            else
                c.appendInt(i);
        }
        // rowCount is raised only once all columns have their value for row i.
        ++t->rowCount;
    }
    return t;
}

} // namespace

// Runs four measurements in turn: two searches through the server, two Enter presses in the real
// window, the orders report, and the PDF report. Each prints its median and maximum beside the
// median of its limit.
int main(int argc, char **argv)
{
    // Set before QApplication is constructed, because the platform plugin is chosen at
    // construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // An explicit run count is raised to at least 3; without one, 20 runs are used. For example,
    // "bench_salesperson 1" gives 3 runs.
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 20;
    dovrek::bench::ConsoleMessages console;
    setMessagePresenter(&console);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("salesperson.db"));
    int user = 0;
    {
        // This Db lives only inside this block, so it is closed before Service opens the same
        // file.
        Db db(path);
        ensureSchema(db);
        DemoOptions o;
        o.parts = 2000;
        generateDemoData(db, o);
        addAccounts(db);
        // The SATICI user's number. A session for it is opened below, and its token authorises
        // every direct call.
        auto q = db.query("SELECT kullanicino FROM kullanicilar WHERE adi = 'SATICI'");
        q.next();
        user = q.toInt(0);
    }
    Service service(path, ServiceOptions{});
    QByteArray token;
    {
        Db db(path);
        // The session is opened straight in the auth store, so direct dispatch calls carry a
        // bearer token without a sign-in round trip.
        token = DbAuthStore(db, SessionPolicy{}, systemClock()).openSession(user, QStringLiteral("BENCH"));
    }
    // Dispatches in-process without HTTP, from a loopback peer address. The method name is
    // prefixed with "TServerMethods1.".
    const auto call = [&](const char *method, std::vector<WireValue> params) {
        CallContext ctx;
        ctx.peerAddress = QStringLiteral("127.0.0.1");
        ctx.authorization = bearerAuthorization(token);
        return service.dispatch(WireRequest{QStringLiteral("TServerMethods1.") + QString::fromLatin1(method), std::move(params)}, ctx);
    };
    // A default TSonucBilgisi in wire form, passed as the first parameter of every CariAra call.
    const WireValue record = WireValue::object(TSonucBilgisi().toWire());

    // --- the customer search on the server
    const auto search = [&](const QString &text) {
        // Only the row count of the first result table is kept.
        return call("CariAra", {record, WireValue::string(text)}).at(0).toTable()->rowCount;
    };
    // Opens its own Db on each call, so the connection opening is part of the limit's timing. The
    // three arguments bind ?1 to ?3.
    const auto bare = [&](const QString &text) {
        Db db(path);
        // Static, so the SQL text is assembled once. When ?3 is empty, the search condition is
        // true and every account in scope is listed.
        static const std::string sql = std::string("SELECT c.carino, c.carikod, c.adi FROM cariler c WHERE ") + kAccountInScope
            + " AND (?3 = '' OR instr(dovrek_arama(c.carikod, c.adi, c.il, c.ilce, c.yetkili), dovrek_arama(?3)) > 0) ORDER BY c.adi";
        auto q = db.query(sql);
        q.args(-1, 1, text);
        int n = 0;
        while (q.next())
            ++n;
        return n;
    };
    // Two cases are measured: the prefix search, and empty text, which lists every account in
    // scope.
    for (const QString &text : {QStringLiteral("BENCH OTO 12"), QString()}) {
        // One untimed call of each first, so the first timed run does not carry the start-up cost.
        search(text);
        bare(text);
        std::vector<double> served, limit;
        int rows = 0;
        for (int i = 0; i < runs; ++i) {
            // Served and bare searches alternate within each run, so both are measured under the
            // same conditions.
            served.push_back(::bench::milliseconds([&] { rows = search(text); }));
            limit.push_back(::bench::milliseconds([&] { bare(text); }));
        }
        std::printf("CariAra over %d accounts, \"%s\" (%d rows): median %6.1f ms  max %6.1f ms  (limit: the bare scoped search "
                    "%6.1f ms, ratio %.2f)\n",
            kAccounts, qPrintable(text), rows, median(served), *std::max_element(served.begin(), served.end()), median(limit),
            median(served) / std::max(0.001, median(limit)));
    }

    // --- Enter in the customer selection, over loopback to the real server
    HttpFront::Options options;
    // Port 0 lets the system pick a free port, and front.port() reports the chosen one.
    options.port = 0;
    HttpFront front(options, service.dispatcher());
    if (!front.bind())
        return 1;
    front.start();
    Connection bag;
    bag.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    bag.setParam(QStringLiteral("Port"), QString::number(front.port()));
    bag.setCredentials(QStringLiteral("SATICI"), QStringLiteral("SATICI123"));
    TSonucBilgisi bilgi;
    {
        // BuyukGetir fills bilgi, which both the window and the timed direct calls use. The
        // connection is closed again before timing starts.
        bag.open();
        TServerMethods1Client proxy(&bag);
        bilgi.Kopyala(*proxy.BuyukGetir(QStringLiteral("DEMO-SATICI")));
        bag.close();
    }
    {
        Tseccari s;
        s.bag = &bag;
        s.bilgim = &bilgi;
        s.resize(1366, 768);
        s.show();
        (void)QTest::qWaitForWindowExposed(&s);
        for (const QString &text : {QStringLiteral("BENCH OTO 12"), QString()}) {
            s.NEdit1->setText(text);
            // One untimed Enter before the loop.
            QTest::keyClick(s.NEdit1, Qt::Key_Return);
            std::vector<double> painted, alone;
            int rows = 0;
            for (int i = 0; i < runs; ++i) {
                painted.push_back(::bench::milliseconds([&] {
                    QTest::keyClick(s.NEdit1, Qt::Key_Return);
                    // A synchronous repaint, so the timed span includes painting the grid.
                    s.cxGrid1->view()->viewport()->repaint();
                }));
                rows = s.CARILER.recordCount();
                // The connection is opened, used and closed inside each timed span, so each call
                // is made on a fresh connection.
                alone.push_back(::bench::milliseconds([&] {
                    bag.open();
                    TServerMethods1Client proxy(&bag);
                    proxy.CariAra(bilgi.copy(), text);
                    bag.close();
                }));
            }
            std::printf("Enter to painted list, \"%s\" (%d rows): median %6.1f ms  max %6.1f ms  (limit: the call alone over "
                        "loopback %6.1f ms, ratio %.2f)\n",
                qPrintable(text), rows, median(painted), *std::max_element(painted.begin(), painted.end()), median(alone),
                median(painted) / std::max(0.001, median(alone)));
        }
    }

    // --- the orders report: 10,000 orders of 20 salespeople
    {
        // The fake server answers RaporAlinanSiparisler with the same 10,000-row table on every
        // call.
        test::FakeServer fake;
        fake.answer(QStringLiteral("RaporAlinanSiparisler"), {WireValue::table(ordersOf20Salespeople(10000))});
        Connection fakeBag;
        fake.configure(fakeBag);
        Traporform r(fakeBag, bilgi);
        r.resize(1366, 768);
        r.show();
        (void)QTest::qWaitForWindowExposed(&r);
        // An untimed first click.
        r.Button1->click();
        std::vector<double> shown, alone;
        for (int i = 0; i < runs; ++i) {
            shown.push_back(::bench::milliseconds([&] {
                r.Button1->click();
                r.cxGrid1->view()->viewport()->repaint();
            }));
            alone.push_back(::bench::milliseconds([&] {
                fakeBag.open();
                TServerMethods1Client proxy(&fakeBag);
                proxy.RaporAlinanSiparisler(bilgi.copy(), 0, 0);
                fakeBag.close();
            }));
        }
        // The group count is 0 when the grid has no group model.
        std::printf("orders report of %d orders in %zu groups, loaded, grouped, collapsed and painted: median %6.1f ms  max "
                    "%6.1f ms  (limit: the call alone %6.1f ms, ratio %.2f)\n",
            r.siparis.recordCount(), r.cxGrid1->groupModel() ? r.cxGrid1->groupModel()->groups().size() : size_t(0),
            median(shown), *std::max_element(shown.begin(), shown.end()), median(alone),
            median(shown) / std::max(0.001, median(alone)));
    }

    // --- the purchases and sales table of 1,000 parts as PDF
    {
        const double from = toWireDate(QDate(2026, 6, 1)), to = toWireDate(QDate(2026, 6, 30));
        const auto report = [&] {
            // The first result is read as an integer and printed as the byte count.
            return call("RaporGetir", {WireValue::int32(7), WireValue::int32(7), WireValue::int32(0), WireValue::int32(kPdfAccount),
                                          WireValue::string(QStringLiteral(".")), WireValue::dbl(from), WireValue::dbl(to)})
                .at(0)
                .toInt64();
        };
        // Writes the same shape without the server: 7 columns and 1,000 rows into an in-memory
        // buffer. It returns the number of bytes written.
        const auto plain = [] {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            PdfDocument pdf(&out, QStringLiteral("x"));
            pdf.beginTable({{QStringLiteral("Stok Kodu"), 1.4}, {QStringLiteral("Stok Adı"), 2.6}, {QStringLiteral("Alınan"), 0.8, true},
                {QStringLiteral("Alış Tutarı"), 1.2, true}, {QStringLiteral("İade"), 0.8, true},
                {QStringLiteral("İade Tutarı"), 1.2, true}, {QStringLiteral("Net Tutar"), 1.2, true}});
            for (int i = 0; i < kParts; ++i)
                pdf.row({QStringLiteral("04E-%1").arg(i), QStringLiteral("ÖN FREN BALATASI GOLF %1").arg(i), QStringLiteral("2"),
                    QStringLiteral("100,00"), QString(), QString(), QStringLiteral("100,00")});
            pdf.endTable();
            pdf.finish();
            return out.size();
        };
        // One untimed call of each before timing.
        report();
        plain();
        std::vector<double> served, limit;
        qint64 size = 0;
        // A quarter of the runs, but at least 3. For example, 20 runs give 5 PDF runs.
        for (int i = 0; i < std::max(3, runs / 4); ++i) {
            served.push_back(::bench::milliseconds([&] { size = report(); }));
            limit.push_back(::bench::milliseconds([&] { plain(); }));
        }
        std::printf("purchases and sales table of %d parts (RaporGetir 7, %lld bytes): median %6.1f ms  max %6.1f ms  (limit: "
                    "the PDF writer with the same rows %6.1f ms, ratio %.2f)\n",
            kParts, size, median(served), *std::max_element(served.begin(), served.end()), median(limit),
            median(served) / std::max(0.001, median(limit)));
    }
    // The HTTP front is stopped before QApplication is destroyed.
    front.stop();
    setMessagePresenter(nullptr);
    return 0;
}
