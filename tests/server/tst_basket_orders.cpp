#include "businessfixture.h"

#include <QDate>
#include <QTest>

#include <cmath>
#include <thread>

using namespace dovrek;
using namespace dovrek::server;
using dovrek::test::BusinessFixture;

namespace {

// Users of the fixture: 1 dealer of account 10, 2 salesperson of both accounts' representative,
// 3 inactive dealer of account 10.
TSonucBilgisi signedIn(int user, int carino, int type = 3)
{
    TSonucBilgisi r;
    r.setSirano(user);
    r.setCARINO(carino);
    r.setMusteriTipi(type);
    return r;
}

struct Basket : BusinessFixture {
    int add(const TSonucBilgisi &who, int carino, int stokno, double quantity, double price = 0.01)
    {
        return call(QStringLiteral("SepetEkle2"),
            {WireValue::object(who.toWire()), WireValue::int32(carino), WireValue::int32(stokno),
                WireValue::string(QStringLiteral("B")), WireValue::string(QStringLiteral("A")), WireValue::dbl(quantity),
                WireValue::dbl(20), WireValue::dbl(price), WireValue::dbl(99), WireValue::int32(who.Sirano()),
                WireValue::int32(0), WireValue::dbl(0), WireValue::dbl(0), WireValue::dbl(0)})
            .at(0)
            .toInt32();
    }

    std::shared_ptr<const TableData> lines(int carino)
    {
        return call(QStringLiteral("SepetVer2"), {WireValue::int32(carino)}).at(0).toTable();
    }

    // One field of the line of a part, as the client reads it.
    QVariant field(int carino, int stokno, const char *name)
    {
        const auto t = lines(carino);
        const int stok = t->columnIndex("STOKNO");
        for (int row = 0; row < t->rowCount; ++row)
            if (t->columns[size_t(stok)].intAt(row) == stokno)
                return t->columns[size_t(t->columnIndex(name))].variantAt(row);
        return {};
    }

    int lineOf(int carino, int stokno) { return field(carino, stokno, "SIRANO").toInt(); }

    int change(const TSonucBilgisi &who, int carino, int line, double quantity)
    {
        return call(QStringLiteral("SepetGuncelle2"),
            {WireValue::object(who.toWire()), WireValue::int32(carino), WireValue::int32(0), WireValue::string("B"),
                WireValue::string("A"), WireValue::dbl(quantity), WireValue::dbl(20), WireValue::dbl(1), WireValue::dbl(0),
                WireValue::int32(who.Sirano()), WireValue::int32(line), WireValue::dbl(0), WireValue::dbl(0),
                WireValue::dbl(0)})
            .at(0)
            .toInt32();
    }

    bool order(const TSonucBilgisi &who, int carino, int delivery, int shipping, int firm, const QString &note = {})
    {
        return call(QStringLiteral("SiparisKaydet"),
            {WireValue::object(who.toWire()), WireValue::int32(carino), WireValue::int32(delivery),
                WireValue::int32(shipping), WireValue::string(note), WireValue::int32(who.Sirano()), WireValue::int32(firm)})
            .at(0)
            .toBool();
    }

    int count(const char *sql) { return int(text(sql).toDouble()); }

    QString text(const char *sql)
    {
        Db db(path);
        auto q = db.query(sql);
        return q.next() ? q.toString(0) : QString();
    }
};

} // namespace

class TestBasketOrders : public QObject {
    Q_OBJECT

private slots:
    void addedLineIsPricedByTheServer()
    {
        Basket b;
        QCOMPARE(b.add(signedIn(1, 10), 10, 11, 3, 0.01), 1);
        // Make-and-group rates of the account, whatever price and rate the client sent.
        QCOMPARE(b.field(10, 11, "BIRIMFIYAT").toDouble(), 200.0);
        QCOMPARE(b.field(10, 11, "INDIRIMYAZI").toString(), QString("25+5+2,5+0"));
        QCOMPARE(b.field(10, 11, "INDIRIMORANI3").toDouble(), 2.5);
        QCOMPARE(b.field(10, 11, "NETBIRIMFIYAT").toDouble(), 138.94);
        QCOMPARE(b.field(10, 11, "TUTAR").toDouble(), 600.0);
        QCOMPARE(b.field(10, 11, "NETTUTAR").toDouble(), 416.82);
        QCOMPARE(b.field(10, 11, "INDIRIMTUTAR").toDouble(), 183.18);
        QCOMPARE(b.field(10, 11, "VERGITUTARI").toDouble(), 83.36);
        QCOMPARE(b.field(10, 11, "SEC").toInt(), 1);
        QCOMPARE(b.field(10, 11, "VEREN").toString(), QString("BAYI"));
        QCOMPARE(b.field(10, 11, "MARKA").toString(), QString("VOLKSWAGEN"));
        QCOMPARE(b.field(10, 11, "VERILISTARIHI").toDate(), QDate::currentDate());
        // The campaign price is the line's price, without the account's rates on top.
        QCOMPARE(b.add(signedIn(1, 10), 10, 12, 1), 1);
        QCOMPARE(b.field(10, 12, "BIRIMFIYAT").toDouble(), 80.0);
        QCOMPARE(b.field(10, 12, "NETTUTAR").toDouble(), 80.0);
    }

    void refusedAdditionsChangeNothing_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("carino");
        QTest::addColumn<int>("stokno");
        QTest::addColumn<double>("quantity");
        QTest::newRow("unknown part") << 1 << 10 << 999 << 1.0;
        QTest::newRow("inactive part") << 1 << 10 << 13 << 1.0;
        QTest::newRow("no quantity") << 1 << 10 << 11 << 0.0;
        QTest::newRow("negative quantity") << 1 << 10 << 11 << -2.0;
        QTest::newRow("not a number") << 1 << 10 << 11 << std::nan("");
        QTest::newRow("another account") << 1 << 11 << 11 << 1.0;
        QTest::newRow("inactive user") << 3 << 10 << 11 << 1.0;
        QTest::newRow("unknown user") << 77 << 10 << 11 << 1.0;
    }
    void refusedAdditionsChangeNothing()
    {
        QFETCH(int, user);
        QFETCH(int, carino);
        QFETCH(int, stokno);
        QFETCH(double, quantity);
        Basket b;
        const char *state = "SELECT group_concat(carino || ':' || stokno || ':' || miktar, ' ') FROM sepet";
        const QString before = b.text(state);
        QCOMPARE(b.add(signedIn(user, carino), carino, stokno, quantity), 0);
        QCOMPARE(b.text(state), before);
    }

    void salespersonActsForTheCustomersOfTheirRepresentative()
    {
        Basket b;
        QCOMPARE(b.add(signedIn(2, 10, 1), 10, 11, 1), 1);
        QCOMPARE(b.field(10, 11, "VEREN").toString(), QString("SATICI"));
    }

    void samePartTwiceIsOneLineEvenFromTwoClientsAtOnce()
    {
        Basket b;
        QCOMPARE(b.add(signedIn(1, 10), 10, 11, 2), 1);
        QCOMPARE(b.add(signedIn(1, 10), 10, 11, 3), 1);
        QCOMPARE(b.field(10, 11, "MIKTAR").toDouble(), 5.0);

        // Two clients of the account adding at once: nothing lost, nothing doubled.
        const auto client = [&] {
            for (int i = 0; i < 40; ++i)
                QCOMPARE(b.add(signedIn(1, 10), 10, 15, 1), 1);
        };
        std::thread first(client), second(client);
        first.join();
        second.join();
        QCOMPARE(b.count("SELECT COUNT(*) FROM sepet WHERE carino = 10 AND stokno = 15"), 1);
        QCOMPARE(b.field(10, 15, "MIKTAR").toDouble(), 80.0);
    }

    void changingALine()
    {
        Basket b;
        b.add(signedIn(1, 10), 10, 11, 1);
        const int line = b.lineOf(10, 11);
        QCOMPARE(b.change(signedIn(1, 10), 10, line, 4), 1);
        QCOMPARE(b.field(10, 11, "MIKTAR").toDouble(), 4.0);
        QCOMPARE(b.field(10, 11, "NETTUTAR").toDouble(), 555.76); // 138,94 × 4; price and rates kept
        QCOMPARE(b.change(signedIn(1, 10), 10, line, 0), 0);
        const int otherLine = b.count("SELECT sepetno FROM sepet WHERE carino = 11");
        QCOMPARE(b.change(signedIn(1, 10), 10, otherLine, 9), 0); // not the account's line
        QCOMPARE(b.count("SELECT miktar FROM sepet WHERE carino = 11"), 5);
    }

    void deletingLinesOfTheOwnAccountOnly()
    {
        Basket b;
        const int otherLine = b.count("SELECT sepetno FROM sepet WHERE carino = 11");
        const auto remove = [&](int line) {
            return b.call(QStringLiteral("SepetSatirSil"),
                        {WireValue::object(signedIn(1, 10).toWire()), WireValue::int32(line), WireValue::string("x")})
                .at(0)
                .toInt32();
        };
        QCOMPARE(remove(otherLine), 0);
        QCOMPARE(b.count("SELECT COUNT(*) FROM sepet WHERE carino = 11"), 1);
        QCOMPARE(remove(b.lineOf(10, 1)), 1);
        QCOMPARE(b.lines(10)->rowCount, 1);

        QCOMPARE(b.call(QStringLiteral("SepetHepsiniSil"), {WireValue::object(signedIn(1, 10).toWire())}).at(0).toInt32(), 1);
        QCOMPARE(b.lines(10)->rowCount, 0);
        QCOMPARE(b.lines(11)->rowCount, 1);
    }

    void tickIsStoredAndReturned()
    {
        Basket b;
        const int line = b.lineOf(10, 3);
        for (int tick : {0, 1, 0}) {
            b.call(QStringLiteral("SepetSecimGuncelle"), {WireValue::int32(line), WireValue::int32(tick)});
            QCOMPARE(b.field(10, 3, "SEC").toInt(), tick);
        }
    }

    void orderTakesTheTickedLinesAllOrNothing()
    {
        Basket b;
        b.call(QStringLiteral("SepetSecimGuncelle"), {WireValue::int32(b.lineOf(10, 3)), WireValue::int32(0)});
        const int ordersBefore = b.count("SELECT COUNT(*) FROM siparisler");

        // A firm that does not carry the chosen shipping option: refused, nothing moves.
        QVERIFY(!b.order(signedIn(1, 10), 10, 2, 2, 1));
        QVERIFY(!b.order(signedIn(1, 10), 10, 9, 1, 1));
        QVERIFY(!b.order(signedIn(1, 11), 11, 2, 1, 1)); // not the user's account
        QCOMPARE(b.count("SELECT COUNT(*) FROM siparisler"), ordersBefore);
        QCOMPARE(b.lines(10)->rowCount, 2);

        QVERIFY(b.order(signedIn(1, 10), 10, 2, 1, 1, QStringLiteral("Öğleden önce lütfen")));
        QCOMPARE(b.count("SELECT COUNT(*) FROM siparisler"), ordersBefore + 1);
        QCOMPARE(b.lines(10)->rowCount, 1); // the unticked line stays
        QCOMPARE(b.field(10, 3, "SEC").toInt(), 0);
        Db db(b.path);
        auto q = db.query("SELECT o.carino, o.teslimno, o.secenekno, o.firmano, o.aciklama, o.verenid, l.stokno, l.miktar "
                          "FROM siparisler o JOIN siparis_satirlari l ON l.siparisno = o.siparisno "
                          "WHERE o.siparisno = (SELECT MAX(siparisno) FROM siparisler)");
        QVERIFY(q.next());
        QCOMPARE(q.toInt(0), 10);
        QCOMPARE(q.toInt(1), 2);
        QCOMPARE(q.toInt(2), 1);
        QCOMPARE(q.toInt(3), 1);
        QCOMPARE(q.toString(4), QString("Öğleden önce lütfen"));
        QCOMPARE(q.toInt(5), 1);
        QCOMPARE(q.toInt(6), 1);
        QCOMPARE(q.toDouble(7), 2.0);
        QVERIFY(!q.next());

        // Nothing ticked any more: false, and nothing changes.
        QVERIFY(!b.order(signedIn(1, 10), 10, 2, 1, 1));
        QCOMPARE(b.count("SELECT COUNT(*) FROM siparisler"), ordersBefore + 1);
        QCOMPARE(b.lines(10)->rowCount, 1);
    }

    void failureHalfWayLeavesBasketAndOrdersAsTheyWere()
    {
        Basket b;
        const char *state = "SELECT (SELECT group_concat(sepetno || ':' || sec, ' ') FROM sepet) || ' / ' || "
                            "(SELECT COUNT(*) FROM siparisler) || ' / ' || (SELECT COUNT(*) FROM siparis_satirlari)";
        const QString before = b.text(state);
        {
            // The order row is written, then its lines fail.
            Db db(b.path);
            db.execScript("CREATE TRIGGER kir BEFORE INSERT ON siparis_satirlari BEGIN SELECT RAISE(ABORT, 'disk dolu'); END;");
        }
        QVERIFY_THROWS_EXCEPTION(std::exception, b.order(signedIn(1, 10), 10, 2, 1, 1));
        QCOMPARE(b.text(state), before);
        {
            Db db(b.path);
            db.execScript("DROP TRIGGER kir");
        }
        QVERIFY(b.order(signedIn(1, 10), 10, 2, 1, 1)); // and the next try goes through
    }

    void shippingChoices()
    {
        Basket b;
        const auto rows = [&](const QString &method, std::vector<WireValue> params = {}) {
            const auto t = b.call(method, std::move(params)).at(0).toTable();
            QStringList out;
            for (int r = 0; r < t->rowCount; ++r) {
                QStringList cells;
                for (const Column &c : t->columns)
                    cells << c.stringAt(r);
                out << cells.join('/');
            }
            return out;
        };
        QCOMPARE(rows("TeslimVer"), (QStringList{"1/MAĞAZADAN TESLİM", "2/ADRESE TESLİM"}));
        QCOMPARE(rows("KargoVer"), (QStringList{"1/KARGO", "2/AMBAR"}));
        QCOMPARE(rows("KargolarVer", {WireValue::int32(1)}), (QStringList{"ANADOLU KARGO/2/", "HIZLI KARGO/1/Saat 16:00'ya kadar"}));
        QCOMPARE(rows("KargolarVer", {WireValue::int32(5)}), QStringList{});
    }

    void overdueWarning_data()
    {
        QTest::addColumn<int>("grace");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("text");
        // Debts of 1000 due 100 days ago, 500 due 10 days ago, 300 due in 30 days.
        QTest::newRow("oldest settled first") << 0 << 1200.0
                                              << "Vadesi geçmiş bakiyeniz 300,00 TL, en eskisi 10 gün gecikmede. Lütfen ödemenizi yapınız.";
        QTest::newRow("both overdue") << 0 << 0.0
                                      << "Vadesi geçmiş bakiyeniz 1.500,00 TL, en eskisi 100 gün gecikmede. Lütfen ödemenizi yapınız.";
        QTest::newRow("within the grace days") << 15 << 1200.0 << "";
        QTest::newRow("all due debts paid") << 0 << 1500.0 << "";
    }
    void overdueWarning()
    {
        QFETCH(int, grace);
        QFETCH(double, paid);
        QFETCH(QString, text);
        Basket b;
        {
            Db db(b.path);
            const QDate today = QDate::currentDate();
            const auto move = [&](int days, double debt, double credit) {
                db.query("INSERT INTO cari_hareketler (carino, tarih, vade, tur, borc, alacak) VALUES (10, ?, ?, 'X', ?, ?)")
                    .args(today.toString(Qt::ISODate), today.addDays(days).toString(Qt::ISODate), debt, credit)
                    .exec();
            };
            move(-100, 1000, 0);
            move(-10, 500, 0);
            move(30, 300, 0);
            if (paid > 0)
                move(0, 0, paid);
            db.query("UPDATE cariler SET vadekontrolgun = ? WHERE carino = 10").args(grace).exec();
        }
        QCOMPARE(b.call(QStringLiteral("CariVadeGunGecmismiBul"), {WireValue::int32(10)}).at(0).toString(), text);
        QCOMPARE(b.call(QStringLiteral("CariVadeGunGecmismiBul"), {WireValue::int32(404)}).at(0).toString(), QString());
    }

    // The demo has one dealer with overdue invoices, so the warning can be seen; BAYI has none.
    void demoDealerWithOverdueInvoices()
    {
        BusinessFixture demo({}, true);
        const auto warning = [&demo](const char *user) {
            const auto r = demo.signIn(QStringLiteral("DEMO-") + QString::fromUtf8(user));
            return demo.call(QStringLiteral("CariVadeGunGecmismiBul"), {WireValue::int32(r->CARINO())}).at(0).toString();
        };
        QVERIFY(warning(kOverdueDemoDealer).startsWith(QStringLiteral("Vadesi geçmiş bakiyeniz ")));
        QCOMPARE(warning(kDemoDealer), QString());
    }

    void salespersonFindsTheCustomersOfTheirRepresentative_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("all of them") << 2 << "" << QStringList{"ÖRNEK OTO"};
        QTest::newRow("folded part of the name") << 2 << "ornek" << QStringList{"ÖRNEK OTO"};
        QTest::newRow("by code") << 2 << "c10" << QStringList{"ÖRNEK OTO"};
        QTest::newRow("no match") << 2 << "zzz" << QStringList{};
        QTest::newRow("a customer chooses no one") << 1 << "" << QStringList{};
    }
    void salespersonFindsTheCustomersOfTheirRepresentative()
    {
        QFETCH(int, user);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        Basket b; // the closed account 11 of the same representative is never offered
        const auto t = b.call(QStringLiteral("CariAra"), {WireValue::object(signedIn(user, 0, user == 2 ? 1 : 3).toWire()),
                                                          WireValue::string(text)}).at(0).toTable();
        QStringList names;
        for (int r = 0; r < t->rowCount; ++r)
            names << t->columns[size_t(t->columnIndex("CARIADI"))].stringAt(r);
        QCOMPARE(names, found);
        if (t->rowCount) {
            QCOMPARE(t->columns[size_t(t->columnIndex("SATICISI"))].stringAt(0), QString("AYŞE KAYA"));
            QCOMPARE(t->columns[size_t(t->columnIndex("SEPET"))].intAt(0), 2);
            QCOMPARE(t->columns[size_t(t->columnIndex("ALINDI"))].intAt(0), 1);
            QCOMPARE(t->columns.size(), size_t(37));
        }
    }

    void partPictures()
    {
        Basket b;
        const auto picture = b.call(QStringLiteral("ResimVer5"), {WireValue::int32(10)});
        QCOMPARE(picture.at(0).toInt64(), 10);
        QVERIFY(picture.at(1).toStream().startsWith("\xFF\xD8"));
        const auto none = b.call(QStringLiteral("ResimVer5"), {WireValue::int32(11)});
        QCOMPARE(none.at(0).toInt64(), 0);
        QVERIFY(none.at(1).toStream().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBasketOrders)
#include "tst_basket_orders.moc"
