/*
 * Runs 50 threads at once, each a separate client signed in as the same dealer from its own
 * registered workstation. Each client adds to the basket of account 1001, calls SepetVer2 between
 * adds, and some clients save an order. Setup writes the workstations and reads parts and delivery
 * choices directly from the server's database file. Afterwards the same file is queried to prove
 * three things: basket plus ordered quantity grew by exactly what the clients reported adding, no
 * basket row is duplicated, and no order is left without lines. Counters shared between threads
 * are atomics; the vectors and ids captured by reference are only read inside the threads.
 */
#include "appserverprocess.h"

#include "appserver/storage/db.h"
#include "appserver/storage/workstations.h"
#include "rpc/proxy.h"
#include "wire/records.h"
#include "wire/wireerror.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace dovrek;
using dovrek::test::AppServerProcess;

namespace {

constexpr int kClients = 50;
constexpr int kAddsPerClient = 10;
constexpr int kDealerAccount = 1001;

// Returns the first column of the first row as a double, or -1 when the query yields no row; TOTAL
// gives 0.0 rather than NULL over no rows, so the sums below start from zero.
double scalar(const QString &path, const char *sql)
{
    server::Db db(path);
    auto q = db.query(sql);
    return q.next() ? q.toDouble(0) : -1;
}

} // namespace

// Many clients of one dealer at once against a real dovrek-appserver, each signed in from its own
// workstation: adds, reads and orders interleave, and nothing is lost, doubled or half-saved.
class TestServerConcurrency : public QObject {
    Q_OBJECT

private slots:
    void clientsOfOneDealerAtOnce()
    {
        AppServerProcess server(DOVREK_APPSERVER);
        QVERIFY2(server.isListening(), server.errorOutput().constData());
        std::vector<int> parts;
        int delivery = 0, shipping = 0, firm = 0;
        {
            server::Db db(server.databasePath());
            // One workstation per client, named YUK-0 to YUK-49, matching the names each thread
            // passes to BuyukGetir.
            for (int i = 0; i < kClients; ++i)
                server::registerWorkstation(db, QStringLiteral("YUK-%1").arg(i), 1, QStringLiteral("test"));
            auto q = db.query("SELECT stokno FROM stoklar WHERE aktif = 1 ORDER BY stokno LIMIT 5");
            while (q.next())
                parts.push_back(q.toInt(0));
            auto c = db.query("SELECT t.teslimno, k.secenekno, k.firmano FROM teslim_sekilleri t, kargo_firmalari k LIMIT 1");
            QVERIFY(c.next());
            delivery = c.toInt(0);
            shipping = c.toInt(1);
            firm = c.toInt(2);
        }
        const QString path = server.databasePath();
        // Both sums hard-code 1001, the same account as kDealerAccount.
        const char *basket = "SELECT TOTAL(miktar) FROM sepet WHERE carino = 1001";
        const char *ordered = "SELECT TOTAL(l.miktar) FROM siparis_satirlari l JOIN siparisler o USING (siparisno) WHERE o.carino = 1001";
        const double before = scalar(path, basket) + scalar(path, ordered);

        std::atomic<int> added{0}, signedIn{0}, orders{0}, failures{0};
        std::vector<std::thread> clients;
        for (int i = 0; i < kClients; ++i)
            clients.emplace_back([&, i] {
                try {
                    Connection c;
                    server.configure(c);
                    c.setCredentials(QStringLiteral("BAYI"), QStringLiteral("BAYI123"));
                    c.open();
                    TServerMethods1Client proxy(&c);
                    const TSonucBilgisi *me = proxy.BuyukGetir(QStringLiteral("YUK-%1").arg(i));
                    // A missing or inactive record leaves the thread without counting it, and the
                    // signedIn check below then fails.
                    if (!me || me->AKTIF() != 1)
                        return;
                    ++signedIn;
                    const auto record = me->copy();
                    for (int k = 0; k < kAddsPerClient; ++k) {
                        // Parts are spread by (i + k) modulo their count, so with 5 parts client 3
                        // adds parts[3], parts[4], parts[0], and so on. The return values are
                        // summed, and the checks below expect a total of 500.
                        added += proxy.SepetEkle2(record->copy(), kDealerAccount, parts[size_t((i + k) % int(parts.size()))],
                            QString(), QString(), 1, 20, 0, 0, record->Sirano(), 0, 0, 0, 0);
                        // k of 0, 3, 6 and 9 call SepetVer2 between adds, four times per client.
                        if (k % 3 == 0)
                            proxy.SepetVer2(kDealerAccount);
                    }
                    // Clients 0, 5, …, 45, ten in all, each try to save an order, so orders and
                    // adds overlap.
                    if (i % 5 == 0 && proxy.SiparisKaydet(record->copy(), kDealerAccount, delivery, shipping, QStringLiteral("yük"),
                            record->Sirano(), firm))
                        ++orders;
                    c.close();
                } catch (const RpcError &) {
                    // Any RpcError from connecting or calling is counted, and a single one fails
                    // the test.
                    ++failures;
                }
            });
        for (auto &t : clients)
            t.join();

        QCOMPARE(failures.load(), 0);
        QCOMPARE(signedIn.load(), kClients);
        QCOMPARE(added.load(), kClients * kAddsPerClient);
        QVERIFY(orders.load() > 0);
        // Every piece added is in the basket or in an order, once.
        QCOMPARE(scalar(path, basket) + scalar(path, ordered), before + added.load());
        // Concurrent adds of the same part must never leave two basket rows with the same carino
        // and stokno.
        QCOMPARE(scalar(path, "SELECT COUNT(*) FROM (SELECT 1 FROM sepet GROUP BY carino, stokno HAVING COUNT(*) > 1)"), 0.0);
        // An order header with no lines would be a half-saved order.
        QCOMPARE(scalar(path, "SELECT COUNT(*) FROM siparisler o WHERE NOT EXISTS (SELECT 1 FROM siparis_satirlari l WHERE l.siparisno = o.siparisno)"), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestServerConcurrency)
#include "tst_server_concurrency.moc"
