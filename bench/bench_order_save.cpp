// Sending an order as the server does it: 200 ticked basket lines of one account turned into one
// order with its lines, the basket emptied of them, in one transaction (SiparisKaydet through the
// service, without the network). The basket is refilled, untimed, before every run. Beside it in
// the same run, its limit: the same order, lines and emptied basket written by bare SQL on the
// same database (no session, no checks, no wire).
#include "appserver/auth/authstore.h"
#include "appserver/service.h"
#include "appserver/storage/db.h"
#include "appserver/storage/demodata.h"
#include "appserver/storage/schema.h"
#include "wire/auth.h"
#include "wire/records.h"

#include <QTemporaryDir>

#include "benchmain.h"
#include "beside.h"

#include <benchmark/benchmark.h>

using namespace dovrek;
using namespace dovrek::server;

namespace {

void BM_OrderOf200Lines(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("order.db"));
    {
        Db db(path);
        ensureSchema(db);
        DemoOptions o;
        o.parts = 2000;
        generateDemoData(db, o);
    }
    Service service(path, ServiceOptions{});
    Db db(path);
    TSonucBilgisi dealer;
    dealer.setSirano(1); // BAYI, of account 1001
    dealer.setCARINO(1001);
    dealer.setMusteriTipi(3);
    const QByteArray session = DbAuthStore(db, SessionPolicy{}, systemClock()).openSession(1, QStringLiteral("BENCH"));
    int firm = 0, option = 0;
    {
        auto q = db.query("SELECT firmano, secenekno FROM kargo_firmalari ORDER BY firmano LIMIT 1");
        q.next();
        firm = q.toInt(0);
        option = q.toInt(1);
    }
    const int lines = int(state.range(0));
    const auto refill = [&] {
        db.execScript("DELETE FROM sepet WHERE carino = 1001");
        db.query("INSERT INTO sepet (carino, stokno, barkod, stokadi, miktar, birimfiyat, kdv, sec, verenid, eklenme_zamani) "
                 "SELECT 1001, stokno, barkod, adi, 2, liste_fiyati, kdv, 1, 1, '2026-01-01T10:00:00' FROM stoklar "
                 "WHERE aktif = 1 ORDER BY stokno LIMIT ?")
            .args(lines)
            .exec();
    };
    bench::Samples call, limit;
    for (auto _ : state) {
        state.PauseTiming();
        refill();
        state.ResumeTiming();
        call.measure([&] {
            CallContext context;
            context.authorization = bearerAuthorization(session);
            const auto answer = service.dispatch(
                WireRequest{QStringLiteral("TServerMethods1.SiparisKaydet"),
                    {WireValue::object(dealer.toWire()), WireValue::int32(1001), WireValue::int32(1), WireValue::int32(option),
                        WireValue::string(QStringLiteral("Öğleden önce")), WireValue::int32(1), WireValue::int32(firm)}},
                context);
            if (!answer.at(0).toBool())
                state.SkipWithError("the order was refused");
        });
        state.PauseTiming();
        refill();
        limit.measure([&] {
            db.execScript("BEGIN IMMEDIATE");
            db.query("INSERT INTO siparisler (carino, tarih, teslimno, secenekno, firmano, aciklama, verenid, durum) "
                     "VALUES (1001, '2026-01-01T10:00:00', 1, ?, ?, 'Öğleden önce', 1, 1)")
                .args(option, firm)
                .exec();
            db.query("INSERT INTO siparis_satirlari (siparisno, sepetno, stokno, barkod, stokadi, miktar, birimfiyat, ind1, ind2, "
                     "ind3, ind4, kdv, kampanyali, durum) "
                     "SELECT ?, sepetno, stokno, barkod, stokadi, miktar, birimfiyat, ind1, ind2, ind3, ind4, kdv, kampanyali, 1 "
                     "FROM sepet WHERE carino = 1001 AND sec = 1 ORDER BY sepetno")
                .args(db.lastInsertId())
                .exec();
            db.execScript("DELETE FROM sepet WHERE carino = 1001 AND sec = 1; COMMIT;");
        });
        state.ResumeTiming();
    }
    bench::report(state, "ms", 1e6, call, limit);
}
BENCHMARK(BM_OrderOf200Lines)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return runServerBenchmarks(argc, argv); }
