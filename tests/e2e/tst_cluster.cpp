/*
 * Runs the client and raw RPC connections against a Cluster of server processes behind a
 * TLS-ending balancer. One test has a dealer search, fill the basket and order through the
 * balancer, then checks that parallel clients reach both processes. The other runs eight Dealer
 * objects, each on its own thread, making random basket additions and orders while process 0 is
 * killed and later restarted. Each Dealer keeps its own model of its basket and confirmed orders,
 * updated only from server answers or from rereading the basket after a failed call. Afterwards
 * the database is read directly, and every dealer's orders and basket must equal its model.
 */
#include "clientsession.h"
#include "cluster.h"
#include "testhome.h"
#include "windowtest.h"

#include "appserver/auth/passwords.h"
#include "appserver/storage/db.h"
#include "appserver/storage/workstations.h"
#include "client/shell/tform1.h"
#include "platform/identity.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/proxy.h"
#include "rpc/servercall.h"
#include "wire/records.h"
#include "wire/wireerror.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <thread>

using namespace dovrek;
using dovrek::test::Cluster;
using dovrek::testing::MessageRecorder;

namespace {

using Lines = std::map<int, double>; // part, quantity

// Dealer i gets account kFirstAccount + i; ordersOf and basketOf read those accounts back by this
// number.
constexpr int kFirstAccount = 800000;
const QString kPassword = QStringLiteral("KUME123");

// A dealer per client thread, with an account, a user and a registered workstation of its own.
void addDealers(const QString &database, int count)
{
    server::Db db(database);
    server::Transaction t(db);
    // Hashed once and shared by every generated user, since all of them use kPassword.
    const QByteArray hash = server::hashPassword(kPassword, server::PasswordCost::Minimal);
    for (int i = 0; i < count; ++i) {
        db.query("INSERT INTO cariler (carino, carikod, adi) VALUES (?, ?, ?)")
            .args(kFirstAccount + i, QStringLiteral("KUME.%1").arg(i), QStringLiteral("KÜME BAYİ %1").arg(i))
            .exec();
        // RETURNING hands back the new kullanicino, which is needed to register the workstation.
        auto user = db.query("INSERT INTO kullanicilar (adi, musteritipi, carino, password_hash) VALUES (?, 3, ?, ?) "
                             "RETURNING kullanicino");
        user.args(QStringLiteral("KUME%1").arg(i), kFirstAccount + i, QString::fromLatin1(hash));
        if (!user.next())
            throw server::DbError("no user");
        const int userNo = user.toInt(0);
        user.exec();
        // Registers the workstation KUME-WS-i for that user; Dealer::signIn sends this same name.
        server::registerWorkstation(db, QStringLiteral("KUME-WS-%1").arg(i), userNo, QStringLiteral("test"));
    }
    // One commit for all the dealers, so either all of them exist or none do.
    t.commit();
}

// The orders of an account as the database holds them, each as its lines.
std::vector<Lines> ordersOf(server::Db &db, int carino, int *empty)
{
    std::map<qint64, Lines> orders;
    // The LEFT JOIN keeps orders that have no lines, so that they can be counted as empty.
    auto q = db.query("SELECT o.siparisno, l.stokno, l.miktar FROM siparisler o LEFT JOIN siparis_satirlari l ON "
                      "l.siparisno = o.siparisno "
                      "WHERE o.carino = ? ORDER BY o.siparisno");
    q.args(carino);
    while (q.next()) {
        // The map keys orders by siparisno, and operator[] creates an entry even when no line
        // follows.
        Lines &lines = orders[q.toInt64(0)];
        // A null stokno comes only from an order without lines; its entry stays empty.
        if (!q.isNull(1))
            lines[q.toInt(1)] += q.toDouble(2);
    }
    std::vector<Lines> out;
    for (auto &[no, lines] : orders) {
        // empty is added to through the pointer across dealers, so the caller starts it at zero.
        if (lines.empty())
            ++*empty;
        out.push_back(lines);
    }
    return out;
}

Lines basketOf(server::Db &db, int carino)
{
    Lines lines;
    auto q = db.query("SELECT stokno, miktar FROM sepet WHERE carino = ?");
    q.args(carino);
    // Summed per part as in ordersOf, so the comparison with Dealer::basket does not depend on how
    // lines are split.
    while (q.next())
        lines[q.toInt(0)] += q.toDouble(1);
    return lines;
}

// One dealer's client: adds, looks at the basket and orders, and keeps what the server confirmed.
// A call that fails may or may not have been done, so the client then reads the basket again:
// that it is empty after an order it sent tells that the order was saved.
struct Dealer {
    int index = 0;
    Connection connection;
    // Created only after the connection is open, and used for every call this dealer makes.
    std::unique_ptr<TServerMethods1Client> proxy;
    TSonucBilgisi record;
    int carino = 0;
    Lines basket;              // what the server holds, as far as this client knows
    std::vector<Lines> placed; // every order the server saved, each with its lines
    // Counts the calls that threw during the run and is summed into the log line.
    int failures = 0;
    std::mt19937 rng;

    bool signIn(const Cluster &cluster)
    {
        cluster.configure(connection);
        // A 20 s read timeout makes a call to a killed process fail instead of waiting without
        // end.
        connection.setReadTimeoutMs(20000);
        connection.open();
        proxy = std::make_unique<TServerMethods1Client>(&connection);
        // The credentials are set before the first call, which signs in.
        connection.setCredentials(QStringLiteral("KUME%1").arg(index), kPassword);
        const TSonucBilgisi *me = proxy->BuyukGetir(QStringLiteral("KUME-WS-%1").arg(index));
        // A null answer or a record for which Varmi is false means sign-in was refused.
        if (!me || !me->Varmi())
            return false;
        record.Kopyala(*me);
        carino = record.CARINO();
        // Seeded by index, so each dealer's sequence of rounds is reproducible and differs from
        // the others'.
        rng.seed(unsigned(index) + 1);
        return true;
    }

    // The basket as the server holds it, read until a process answers.
    bool reread(bool afterOrder, const QElapsedTimer &clock, qint64 untilMs)
    {
        // Retries until untilMs; round passes the run's end plus 20 s, so a reread can outlast the
        // run.
        while (clock.elapsed() < untilMs) {
            try {
                if (!connection.connected()) // as the client's every call does, it connects again
                    connection.open();
                const TableData *t = proxy->SepetVer2(carino);
                const int part = t->columnIndex("STOKNO"), quantity = t->columnIndex("MIKTAR");
                Lines now;
                for (int r = 0; r < t->rowCount; ++r)
                    now[int(t->columns[size_t(part)].intAt(r))] += t->columns[size_t(quantity)].doubleAt(r);
                // After a failed order call, a basket that was non-empty and is now empty shows
                // that the order was saved, so it is recorded; with an empty model basket nothing
                // can be told.
                if (afterOrder && !basket.empty() && now.empty())
                    placed.push_back(basket);
                // The model takes the server's basket, whichever way the failed call went.
                basket = now;
                return true;
            } catch (const RpcError &) {
                // Waits 50 ms between attempts while no process answers.
                QThread::msleep(50);
            }
        }
        return false;
    }

    // One round; false once the basket could not be read again in time.
    bool round(const std::vector<int> &parts, const QElapsedTimer &clock, qint64 untilMs)
    {
        const int part = parts[size_t(rng() % parts.size())];
        // The quantity is 1 to 3, and one round in four orders instead of adding.
        const int quantity = 1 + int(rng() % 3);
        const bool ordering = rng() % 4 == 0;
        try {
            if (ordering) {
                // Only a true answer turns the current basket model into a confirmed order.
                if (proxy->SiparisKaydet(record.copy(), carino, 1, 1, QString(), record.Sirano(), 1)) {
                    placed.push_back(basket);
                    basket.clear();
                }
            } else if (proxy->SepetEkle2(record.copy(), carino, part, QString(), QString(), quantity, 20, 0, 0,
                           record.Sirano(), 0, 0, 0, 0)
                > 0) {
                // Only a positive answer adds to the model.
                basket[part] += quantity;
            }
            return true;
        } catch (const RpcError &) {
            ++failures;
            // The failed call may or may not have been done, so the basket is read again to bring
            // the model back in step.
            return reread(ordering, clock, untilMs + 20000);
        }
    }
};

} // namespace

// Several server processes on PostgreSQL behind HAProxy ending TLS: the client works through the
// balancer as against one server, calls spread over the processes, and a process killed in the
// middle of the work loses nothing a client was told was done.
class TestCluster : public QObject {
    Q_OBJECT

    dovrek::test::TestHome home;

private slots:
    void initTestCase()
    {
        // The test is skipped with the reason reported when the cluster cannot be run here.
        if (const QString missing = test::clusterUnavailable(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY(home.setUp());
    }
    void cleanup() { test::endOfWindowTest(30000); }

    void dealerOrdersThroughTheBalancerOverTls()
    {
        Cluster cluster;
        QVERIFY2(cluster.ready(), qPrintable(cluster.log()));
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-BAYI")));
        MessageRecorder messages;
        DeploymentConfig config = test::clientConfig(cluster.port());
        // The host is given as https, the port goes into ipHost, and the cluster's CA file is used
        // to check the balancer's certificate.
        config.serverHost = QStringLiteral("https://127.0.0.1");
        config.ipHost = QStringLiteral("https://127.0.0.1:%1").arg(cluster.port());
        config.caFile = cluster.caFile();
        TForm1 w(config);
        QVERIFY(test::signInAndLoad(w, QStringLiteral("BAYI"), QStringLiteral("BAYI123")));
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('|'))));

        const int carino = w.sbilgi.CARINO();
        // Counts straight from the database, giving -1 when no row comes back.
        const auto orders = [&] {
            server::Db db(cluster.database());
            auto q = db.query("SELECT COUNT(*) FROM siparisler WHERE carino = ?");
            q.args(carino);
            return q.next() ? q.toInt(0) : -1;
        };
        const int before = orders();
        bool ordered = false;
        // Both the result of SunucuCagir and the order answer must be true.
        QVERIFY(SunucuCagir(w.bagc, Via::Clone, 0, [&](TServerMethods1Client &proxy) {
            const TableData *found = proxy.StokAraGetirDovrek(QStringLiteral("filtre"), w.sbilgi.copy());
            QVERIFY(found && found->rowCount > 0);
            const int part = int(found->columns[size_t(found->columnIndex("STOK_STOKNO"))].intAt(0));
            QVERIFY(proxy.SepetEkle2(
                        w.sbilgi.copy(), carino, part, QString(), QString(), 2, 20, 0, 0, w.sbilgi.Sirano(), 0, 0, 0, 0)
                > 0);
            QVERIFY(proxy.SepetVer2(carino)->rowCount > 0);
            ordered = proxy.SiparisKaydet(w.sbilgi.copy(), carino, 1, 1, QStringLiteral("KÜME"), w.sbilgi.Sirano(), 1);
        }));
        QVERIFY(ordered);
        QCOMPARE(orders(), before + 1);

        // Clients at once: the balancer gives both processes calls, each client signed in once.
        std::atomic<int> answered{0};
        std::vector<std::thread> clients;
        // Each of the six threads works on its own clone of the window's connection and opens it
        // once.
        for (int i = 0; i < 6; ++i)
            clients.emplace_back([&] {
                try {
                    auto c = w.bagc.clone();
                    c->open();
                    TServerMethods1Client proxy(c.get());
                    for (int k = 0; k < 10; ++k)
                        if (proxy.SepetVer2(carino))
                            ++answered;
                } catch (const RpcError &e) {
                    qWarning("%s", qPrintable(e.message()));
                }
            });
        for (auto &t : clients)
            t.join();
        // Six threads times ten calls each must give exactly 60 answers.
        QCOMPARE(answered.load(), 60);
        const auto served = cluster.servedPerProcess();
        // Both processes must have served calls; the message shows the two counts.
        QVERIFY2(served[0] > 0 && served[1] > 0, qPrintable(QStringLiteral("%1 / %2").arg(served[0]).arg(served[1])));
    }

    void killedProcessLosesNoConfirmedOrderAndNoBasketLine()
    {
        constexpr int kDealers = 8;
        // The run lasts 9 s; process 0 is killed at 2.5 s and restarted at 4.5 s.
        constexpr qint64 kRunMs = 9000, kKillAtMs = 2500, kRestartAtMs = 4500;
        Cluster cluster;
        QVERIFY2(cluster.ready(), qPrintable(cluster.log()));
        addDealers(cluster.database(), kDealers);
        std::vector<int> parts;
        {
            server::Db db(cluster.database());
            auto q = db.query("SELECT stokno FROM stoklar WHERE aktif = 1 ORDER BY stokno LIMIT 12");
            while (q.next())
                parts.push_back(q.toInt(0));
        }
        // Exactly twelve active parts are needed as the pool for random additions.
        QVERIFY(parts.size() == 12);

        std::vector<std::unique_ptr<Dealer>> dealers;
        for (int i = 0; i < kDealers; ++i) {
            dealers.push_back(std::make_unique<Dealer>());
            dealers.back()->index = i;
            QVERIFY(dealers.back()->signIn(cluster));
        }
        QElapsedTimer clock;
        clock.start();
        std::atomic<int> lost{0}, roundsAfterKill{0};
        std::atomic<bool> killed{false};
        std::vector<std::thread> threads;
        for (auto &d : dealers)
            threads.emplace_back([&, dealer = d.get()] {
                while (clock.elapsed() < kRunMs) {
                    // false means the basket could not be read again in time, which counts as lost
                    // and ends that thread.
                    if (!dealer->round(parts, clock, kRunMs)) {
                        ++lost;
                        return;
                    }
                    if (killed)
                        ++roundsAfterKill;
                }
            });
        // qWait keeps the event loop running while the threads work.
        QTest::qWait(int(kKillAtMs));
        cluster.kill(0);
        killed = true;
        QTest::qWait(int(kRestartAtMs - kKillAtMs));
        // The result is checked only after every thread has been joined.
        const bool restarted = cluster.restart(0);
        for (auto &t : threads)
            t.join();
        QVERIFY(restarted);
        QCOMPARE(lost.load(), 0); // every client went on through the other process
        // On average, more than one round per dealer must complete after the kill.
        QVERIFY(roundsAfterKill.load() > kDealers);

        server::Db db(cluster.database());
        int failures = 0, empty = 0, confirmed = 0;
        for (const auto &d : dealers) {
            failures += d->failures;
            confirmed += int(d->placed.size());
            // Every order saved is there once and whole, and no other.
            std::vector<Lines> saved = ordersOf(db, d->carino, &empty);
            std::vector<Lines> expected = d->placed;
            // Both lists are sorted, so they are compared as collections of orders regardless of
            // sequence.
            std::sort(saved.begin(), saved.end());
            std::sort(expected.begin(), expected.end());
            QCOMPARE(saved, expected);
            // No basket line lost or doubled.
            QCOMPARE(basketOf(db, d->carino), d->basket);
        }
        // No order in the database may be without lines.
        QCOMPARE(empty, 0);
        QVERIFY(confirmed > 0);
        qInfo("%d orders by %d dealers; %d calls failed while a process was killed", confirmed, kDealers, failures);
    }
};

QTEST_MAIN(TestCluster)
#include "tst_cluster.moc"
