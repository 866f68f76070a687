/*
 * Tests the server's basket and order calls: adding, changing, ticking and deleting basket lines,
 * turning ticked lines into one order, and the lookups for shipping, overdue warnings, customer
 * search and part pictures. The Basket fixture sends each call with the argument list the client
 * uses, pairing a session token with a sign-in record that the server must not trust. Results are
 * read back through SepetVer2 as account 10's dealer, or by direct SQL. A refusal is checked by
 * comparing a text snapshot of the sepet table taken before and after the call, so a refused call
 * must leave every line exactly as it was.
 */
#include "businessfixture.h"

#include <QDate>
#include <QTest>

#include <cmath>
#include <thread>

using namespace dovrek;
using namespace dovrek::server;
using dovrek::test::BusinessFixture;

namespace {

// Someone signed in: the session that proves who calls, and the sign-in record the client sends
// (which proves nothing).
struct Who {
    // The session from sessionOf; the tests expect the server to decide who is calling from this
    // alone.
    QByteArray token;
    // Built by the test with only Sirano and CARINO set, and sent as the client's claim.
    TSonucBilgisi record;
};

// add, change and remove return the first answer value as an int, which the tests read as 1 for
// done and 0 for refused; SepetHepsiniSil instead answers a count.
struct Basket : BusinessFixture {
    // Users of the fixture: 1 dealer of account 10, 2 salesperson of both accounts' representative.
    Who as(int user, int carino)
    {
        // The record's user number follows the session's user, but its account is whatever the
        // test passes, so a record can claim an account the user does not own.
        Who w{sessionOf(user), {}};
        w.record.setSirano(user);
        w.record.setCARINO(carino);
        return w;
    }

    // The sent price (0.01 unless given) and the other client-sent rates must not reach the stored
    // line, as addedLineIsPricedByTheServer checks.
    int add(const Who &who, int carino, int stokno, double quantity, double price = 0.01)
    {
        return callAs(who.token, QStringLiteral("SepetEkle2"),
            {WireValue::object(who.record.toWire()), WireValue::int32(carino), WireValue::int32(stokno),
                WireValue::string(QStringLiteral("B")), WireValue::string(QStringLiteral("A")), WireValue::dbl(quantity),
                WireValue::dbl(20), WireValue::dbl(price), WireValue::dbl(99), WireValue::int32(who.record.Sirano()),
                WireValue::int32(0), WireValue::dbl(0), WireValue::dbl(0), WireValue::dbl(0)})
            .at(0)
            .toInt32();
    }

    // The basket of account 10 as its dealer reads it.
    std::shared_ptr<const TableData> lines() { return callAs(sessionOf(1), QStringLiteral("SepetVer2"), {WireValue::int32(10)}).at(0).toTable(); }

    // One field of the line of a part in account 10's basket, as the client reads it.
    QVariant field(int stokno, const char *name)
    {
        // Reads the whole basket again on every call and finds the row by STOKNO. A part without a
        // line gives an invalid QVariant, which converts to 0 or an empty value.
        const auto t = lines();
        const int stok = t->columnIndex("STOKNO");
        for (int row = 0; row < t->rowCount; ++row)
            if (t->columns[size_t(stok)].intAt(row) == stokno)
                return t->columns[size_t(t->columnIndex(name))].variantAt(row);
        return {};
    }

    // Gives 0 when the part has no line in account 10's basket.
    int lineOf(int stokno) { return field(stokno, "SIRANO").toInt(); }

    // SepetGuncelle2 as the client sends it: part number 0, the line's code.
    int change(const Who &who, int carino, int line, double quantity, const QString &barkod, int stokno = 0)
    {
        // The quantity sent is the line's new total, not an increment: changingALine sets 4 on a
        // line that held 1 and then reads 4.
        return callAs(who.token, QStringLiteral("SepetGuncelle2"),
            {WireValue::object(who.record.toWire()), WireValue::int32(carino), WireValue::int32(stokno), WireValue::string(barkod),
                WireValue::string("A"), WireValue::dbl(quantity), WireValue::dbl(20), WireValue::dbl(1), WireValue::dbl(0),
                WireValue::int32(who.record.Sirano()), WireValue::int32(line), WireValue::dbl(0), WireValue::dbl(0),
                WireValue::dbl(0)})
            .at(0)
            .toInt32();
    }

    // text is the line's code and name joined by a dash, and it must match that line for the
    // delete to go through.
    int remove(const Who &who, int line, const QString &text)
    {
        return callAs(who.token, QStringLiteral("SepetSatirSil"),
            {WireValue::object(who.record.toWire()), WireValue::int32(line), WireValue::string(text)})
            .at(0)
            .toInt32();
    }

    // Only a line number and a flag are sent, with no record or account, so the server has only
    // the session to check the line against. The answer is ignored and the effect is read back
    // through SEC.
    void tick(const Who &who, int line, int sec)
    {
        callAs(who.token, QStringLiteral("SepetSecimGuncelle"), {WireValue::int32(line), WireValue::int32(sec)});
    }

    // Turns the account's ticked lines into one order. The delivery, shipping and firm numbers are
    // stored as teslimno, secenekno and firmano, and the answer is a bool.
    bool order(const Who &who, int carino, int delivery, int shipping, int firm, const QString &note = {})
    {
        return callAs(who.token, QStringLiteral("SiparisKaydet"),
            {WireValue::object(who.record.toWire()), WireValue::int32(carino), WireValue::int32(delivery),
                WireValue::int32(shipping), WireValue::string(note), WireValue::int32(who.record.Sirano()), WireValue::int32(firm)})
            .at(0)
            .toBool();
    }

    // Reads the number through text, so NULL or no row gives 0 and a fractional value is cut down
    // to an int.
    int count(const char *sql) { return int(text(sql).toDouble()); }

    QString text(const char *sql)
    {
        Db db(path);
        auto q = db.query(sql);
        return q.next() ? q.toString(0) : QString();
    }
};

// One text listing every sepet row as line:account:part:quantity:tick, so any change to the
// number, account, part, quantity or tick of any line changes the snapshot.
const char *const kBasketState = "SELECT group_concat(sepetno || ':' || carino || ':' || stokno || ':' || miktar || ':' || sec, ' ') FROM sepet";

} // namespace

class TestBasketOrders : public QObject {
    Q_OBJECT

private slots:
    void addedLineIsPricedByTheServer()
    {
        Basket b;
        // Part 11 costs 200 and carries the account's rates 25+5+2,5. The net unit is 200 × 0,75 ×
        // 0,95 × 0,975 = 138,94. Three pieces give 600 gross, 416,82 net and a discount of 183,18,
        // and the tax of 83,36 is 20% of the net.
        QCOMPARE(b.add(b.as(1, 10), 10, 11, 3, 0.01), 1);
        // Make-and-group rates of the account, whatever price and rate the client sent.
        QCOMPARE(b.field(11, "BIRIMFIYAT").toDouble(), 200.0);
        QCOMPARE(b.field(11, "INDIRIMYAZI").toString(), QString("25+5+2,5+0"));
        QCOMPARE(b.field(11, "INDIRIMORANI3").toDouble(), 2.5);
        QCOMPARE(b.field(11, "NETBIRIMFIYAT").toDouble(), 138.94);
        QCOMPARE(b.field(11, "TUTAR").toDouble(), 600.0);
        QCOMPARE(b.field(11, "NETTUTAR").toDouble(), 416.82);
        QCOMPARE(b.field(11, "INDIRIMTUTAR").toDouble(), 183.18);
        QCOMPARE(b.field(11, "VERGITUTARI").toDouble(), 83.36);
        QCOMPARE(b.field(11, "SEC").toInt(), 1);
        QCOMPARE(b.field(11, "VEREN").toString(), QString("BAYI"));
        QCOMPARE(b.field(11, "MARKA").toString(), QString("VOLKSWAGEN"));
        QCOMPARE(b.field(11, "VERILISTARIHI").toDate(), QDate::currentDate());
        // The campaign price is the line's price, without the account's rates on top.
        QCOMPARE(b.add(b.as(1, 10), 10, 12, 1), 1);
        QCOMPARE(b.field(12, "BIRIMFIYAT").toDouble(), 80.0);
        QCOMPARE(b.field(12, "NETTUTAR").toDouble(), 80.0);
    }

    // Each row must answer 0 and leave the snapshot unchanged. Together the rows require a whole,
    // positive, finite quantity of at most 10000 for the line that would result, on a known,
    // active part of the caller's own account.
    void refusedAdditionsChangeNothing_data()
    {
        QTest::addColumn<int>("carino");
        QTest::addColumn<int>("stokno");
        QTest::addColumn<double>("quantity");
        QTest::newRow("unknown part") << 10 << 999 << 1.0;
        QTest::newRow("inactive part") << 10 << 13 << 1.0;
        QTest::newRow("no quantity") << 10 << 11 << 0.0;
        QTest::newRow("negative quantity") << 10 << 11 << -2.0;
        QTest::newRow("not a number") << 10 << 11 << std::nan("");
        QTest::newRow("half a piece") << 10 << 11 << 0.5;
        QTest::newRow("a tiny fraction") << 10 << 11 << 1e-9;
        QTest::newRow("a fraction above one") << 10 << 11 << 1.5;
        QTest::newRow("over the cap") << 10 << 11 << 10001.0;
        QTest::newRow("a million") << 10 << 11 << 1e6;
        QTest::newRow("to an existing line, over the cap") << 10 << 1 << 9999.0; // the line holds 2
        QTest::newRow("another account") << 11 << 11 << 1.0;
    }
    void refusedAdditionsChangeNothing()
    {
        QFETCH(int, carino);
        QFETCH(int, stokno);
        QFETCH(double, quantity);
        Basket b;
        const QString before = b.text(kBasketState);
        QCOMPARE(b.add(b.as(1, carino), carino, stokno, quantity), 0);
        QCOMPARE(b.text(kBasketState), before);
    }

    // 10000 is accepted and one more is refused. For part 15, 6000 + 5000 is refused but 6000 +
    // 4000 reaches exactly 10000. A change to 10001, or to a fraction, is refused as well and
    // leaves 10000.
    void theCapHoldsForTheResultingLine()
    {
        Basket b;
        const Who dealer = b.as(1, 10);
        QCOMPARE(b.add(dealer, 10, 11, 10000), 1);
        QCOMPARE(b.add(dealer, 10, 11, 1), 0);
        QCOMPARE(b.add(dealer, 10, 15, 6000), 1);
        QCOMPARE(b.add(dealer, 10, 15, 5000), 0); // two adds may not make 11,000
        QCOMPARE(b.add(dealer, 10, 15, 4000), 1);
        QCOMPARE(b.field(15, "MIKTAR").toDouble(), 10000.0);
        const int line = b.lineOf(15);
        QCOMPARE(b.change(dealer, 10, line, 10001, "115-561"), 0);
        QCOMPARE(b.change(dealer, 10, line, 2.5, "115-561"), 0);
        QCOMPARE(b.field(15, "MIKTAR").toDouble(), 10000.0);
    }

    void salespersonActsForTheCustomersOfTheirRepresentative()
    {
        Basket b;
        // User 2 is a salesperson adding to account 10's basket, and the line records the giver as
        // SATICI where the dealer's line says BAYI.
        QCOMPARE(b.add(b.as(2, 10), 10, 11, 1), 1);
        QCOMPARE(b.field(11, "VEREN").toString(), QString("SATICI"));
        QCOMPARE(b.field(11, "VERENIDNO").toInt(), 2); // the session's user, whatever verenid said
    }

    void samePartTwiceIsOneLineEvenFromTwoClientsAtOnce()
    {
        Basket b;
        const Who dealer = b.as(1, 10);
        // Adding a part already in the basket raises the quantity of its existing line (2 + 3 = 5)
        // instead of opening a second line.
        QCOMPARE(b.add(dealer, 10, 11, 2), 1);
        QCOMPARE(b.add(dealer, 10, 11, 3), 1);
        QCOMPARE(b.field(11, "MIKTAR").toDouble(), 5.0);

        // Two clients of the account adding at once: nothing lost, nothing doubled.
        const Who other = b.as(1, 10);
        // Each thread adds part 15 forty times through its own Who. Exactly one line holding 80
        // must result, so concurrent adds may neither insert duplicate lines nor lose an
        // increment.
        const auto client = [&](const Who &who) {
            for (int i = 0; i < 40; ++i)
                QCOMPARE(b.add(who, 10, 15, 1), 1);
        };
        std::thread first(client, dealer), second(client, other);
        first.join();
        second.join();
        QCOMPARE(b.count("SELECT COUNT(*) FROM sepet WHERE carino = 10 AND stokno = 15"), 1);
        QCOMPARE(b.field(15, "MIKTAR").toDouble(), 80.0);
    }

    void changingALine()
    {
        Basket b;
        const Who dealer = b.as(1, 10);
        b.add(dealer, 10, 11, 1);
        const int line = b.lineOf(11);
        // The quantity goes from 1 to 4 with the stored price and rates kept. A quantity of 0 is
        // refused rather than deleting the line, so 6 stays.
        QCOMPARE(b.change(dealer, 10, line, 4, "04E115999"), 1);
        QCOMPARE(b.field(11, "MIKTAR").toDouble(), 4.0);
        QCOMPARE(b.field(11, "NETTUTAR").toDouble(), 555.76); // 138,94 × 4; price and rates kept
        QCOMPARE(b.change(dealer, 10, line, 6, "04E115999", 11), 1); // a part number, when sent, must fit too
        QCOMPARE(b.change(dealer, 10, line, 0, "04E115999"), 0);
        QCOMPARE(b.field(11, "MIKTAR").toDouble(), 6.0);
    }

    // A line is changed, ticked or deleted only when line, account and part belong together, so a
    // stale line number never reaches another part or another dealer.
    void lineAccountAndPartMustMatch_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("line");   // 0: the dealer's line of part 1, -1: account 11's line
        QTest::addColumn<int>("carino");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("stokno");
        // Each row breaks one link with the dealer's line of part 1, whose code is A1: the code,
        // the part number, the line or the account belongs elsewhere.
        QTest::newRow("change: another part's code") << "change" << 0 << 10 << "A3" << 0;
        QTest::newRow("change: another part's number") << "change" << 0 << 10 << "A1" << 3;
        QTest::newRow("change: another account's line") << "change" << -1 << 10 << "A1" << 0;
        QTest::newRow("change: the line under another account") << "change" << 0 << 11 << "A1" << 0;
        QTest::newRow("delete: another part's text") << "delete" << 0 << 10 << "A3-HAVA FİLTRESİ" << 0;
        QTest::newRow("delete: another account's line") << "delete" << -1 << 10 << "A1-FREN BALATASI" << 0;
        QTest::newRow("tick: another account's line") << "tick" << -1 << 10 << "" << 0;
    }
    void lineAccountAndPartMustMatch()
    {
        QFETCH(QString, what);
        QFETCH(int, line);
        QFETCH(int, carino);
        QFETCH(QString, code);
        QFETCH(int, stokno);
        Basket b;
        {
            Db db(b.path); // the fixture's lines hold no code or name yet
            db.execScript("UPDATE sepet SET barkod = (SELECT barkod FROM stoklar s WHERE s.stokno = sepet.stokno), "
                          "stokadi = (SELECT adi FROM stoklar s WHERE s.stokno = sepet.stokno)");
        }
        // With -1 the row picks account 11's single seeded line by SQL; count returns that line's
        // number.
        const int number = line == 0 ? b.lineOf(1) : b.count("SELECT sepetno FROM sepet WHERE carino = 11");
        // For the "under another account" row, both the record and the account sent say 11 while
        // the line belongs to account 10.
        const Who dealer = b.as(1, carino);
        const QString before = b.text(kBasketState);
        if (what == "change")
            QCOMPARE(b.change(dealer, carino, number, 7, code, stokno), 0);
        else if (what == "delete")
            QCOMPARE(b.remove(dealer, number, code), 0);
        else
            b.tick(dealer, number, 0);
        QCOMPARE(b.text(kBasketState), before);

        // The matching call goes through.
        if (line == 0 && what == "change")
            QCOMPARE(b.change(b.as(1, 10), 10, number, 7, "A1", 1), 1);
        if (line == 0 && what == "delete")
            QCOMPARE(b.remove(b.as(1, 10), number, "A1-FREN BALATASI"), 1);
    }

    // Line numbers keep rising after a delete, and also after an order has moved lines out of
    // sepet. siparis_satirlari keeps the sepetno values of the ordered lines, so a new line must
    // be above their maximum.
    void lineNumbersAreNeverHandedOutTwice()
    {
        Basket b;
        const Who dealer = b.as(1, 10);
        QCOMPARE(b.add(dealer, 10, 11, 1), 1);
        const int removed = b.lineOf(11);
        QCOMPARE(b.remove(dealer, removed, "04E115999-YAĞ FİLTRESİ GOLF"), 1);
        QCOMPARE(b.add(dealer, 10, 12, 1), 1);
        QVERIFY(b.lineOf(12) > removed);
        // Nor after an order took the newest lines.
        QVERIFY(b.order(dealer, 10, 2, 1, 1));
        const int ordered = b.count("SELECT MAX(sepetno) FROM siparis_satirlari");
        QCOMPARE(b.add(dealer, 10, 11, 1), 1);
        QVERIFY(b.lineOf(11) > ordered);
    }

    void deletingLines()
    {
        Basket b;
        const Who dealer = b.as(1, 10);
        QCOMPARE(b.add(dealer, 10, 11, 1), 1);
        QCOMPARE(b.remove(dealer, b.lineOf(11), "04E115999-YAĞ FİLTRESİ GOLF"), 1);
        // After the added line is deleted, account 10's two seeded lines remain.
        QCOMPARE(b.lines()->rowCount, 2);

        // The answer is the number of lines deleted (2), and account 11's line is left in place.
        QCOMPARE(b.callAs(dealer.token, QStringLiteral("SepetHepsiniSil"), {WireValue::object(dealer.record.toWire())}).at(0).toInt32(), 2);
        QCOMPARE(b.lines()->rowCount, 0);
        QCOMPARE(b.count("SELECT COUNT(*) FROM sepet WHERE carino = 11"), 1);
    }

    void tickIsStoredAndReturned()
    {
        Basket b;
        // The salesperson ticks account 10's line of part 3 off, on and off again, and each time
        // SEC reads back the value just sent.
        const int line = b.lineOf(3);
        for (int tick : {0, 1, 0}) {
            b.tick(b.as(2, 10), line, tick);
            QCOMPARE(b.field(3, "SEC").toInt(), tick);
        }
    }

    void orderTakesTheTickedLinesAllOrNothing()
    {
        Basket b;
        const Who dealer = b.as(1, 10);
        // With part 3 unticked, only part 1's line (quantity 2) can be ordered.
        b.tick(dealer, b.lineOf(3), 0);
        const int ordersBefore = b.count("SELECT COUNT(*) FROM siparisler");

        // A firm that does not carry the chosen shipping option: refused, nothing moves.
        QVERIFY(!b.order(dealer, 10, 2, 2, 1));
        QVERIFY(!b.order(dealer, 10, 9, 1, 1));
        QVERIFY(!b.order(b.as(1, 11), 11, 2, 1, 1)); // not the user's account
        QCOMPARE(b.count("SELECT COUNT(*) FROM siparisler"), ordersBefore);
        QCOMPARE(b.lines()->rowCount, 2);

        QVERIFY(b.order(dealer, 10, 2, 1, 1, QStringLiteral("Öğleden önce lütfen")));
        QCOMPARE(b.count("SELECT COUNT(*) FROM siparisler"), ordersBefore + 1);
        QCOMPARE(b.lines()->rowCount, 1); // the unticked line stays
        QCOMPARE(b.field(3, "SEC").toInt(), 0);
        Db db(b.path);
        // The new order has exactly one line. It stores the sent delivery, shipping, firm and
        // note, and takes verenid 1 from the session's user.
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
        QVERIFY(!b.order(dealer, 10, 2, 1, 1));
        QCOMPARE(b.count("SELECT COUNT(*) FROM siparisler"), ordersBefore + 1);
        QCOMPARE(b.lines()->rowCount, 1);
    }

    void orderRefusesALineOutsideTheCap_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::newRow("two million, from before the cap") << 2e6;
        QTest::newRow("half a piece") << 0.5;
    }
    // The line is given its quantity straight through SQL, past the add checks, so SiparisKaydet
    // must check it again. Any such line blocks the whole order: no order row, and an unchanged
    // basket.
    void orderRefusesALineOutsideTheCap()
    {
        QFETCH(double, quantity);
        Basket b;
        {
            Db db(b.path);
            db.query("UPDATE sepet SET miktar = ? WHERE carino = 10 AND stokno = 3").args(quantity).exec();
        }
        const QString before = b.text(kBasketState);
        const int orders = b.count("SELECT COUNT(*) FROM siparisler");
        QVERIFY(!b.order(b.as(1, 10), 10, 2, 1, 1));
        QCOMPARE(b.text(kBasketState), before);
        QCOMPARE(b.count("SELECT COUNT(*) FROM siparisler"), orders);
    }

    void failureHalfWayLeavesBasketAndOrdersAsTheyWere()
    {
        Basket b;
        // One text joins the line numbers with their ticks and the counts of both order tables, so
        // a half-written order or a moved line would change it.
        const char *state = "SELECT (SELECT group_concat(sepetno || ':' || sec, ' ') FROM sepet) || ' / ' || "
                            "(SELECT COUNT(*) FROM siparisler) || ' / ' || (SELECT COUNT(*) FROM siparis_satirlari)";
        const QString before = b.text(state);
        {
            // The order row is written, then its lines fail.
            Db db(b.path);
            // Every insert into siparis_satirlari is made to fail. PostgreSQL needs a trigger
            // function for this, while SQLite raises inside the trigger body.
            db.execScript(db.engine() == Engine::PostgreSQL
                    ? "CREATE FUNCTION kir() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'disk dolu'; "
                      "END$$;"
                      "CREATE TRIGGER kir BEFORE INSERT ON siparis_satirlari FOR EACH ROW EXECUTE FUNCTION kir();"
                    : "CREATE TRIGGER kir BEFORE INSERT ON siparis_satirlari BEGIN SELECT RAISE(ABORT, 'disk dolu'); "
                      "END;");
        }
        QVERIFY_THROWS_EXCEPTION(std::exception, b.order(b.as(1, 10), 10, 2, 1, 1));
        // The failure reaches the caller as an exception, and the ticks, lines and both order
        // tables must read as before.
        QCOMPARE(b.text(state), before);
        {
            Db db(b.path);
            db.execScript(
                db.engine() == Engine::PostgreSQL ? "DROP TRIGGER kir ON siparis_satirlari" : "DROP TRIGGER kir");
        }
        QVERIFY(b.order(b.as(1, 10), 10, 2, 1, 1)); // and the next try goes through
    }

    void shippingChoices()
    {
        Basket b;
        // Each table row is joined column by column with '/', so a row reads as number/name, or
        // for firms as name/number/note.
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
        // Shipping option 5 has no firms and gives an empty table.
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
            // Each movement is dated today with its due date moved by the given number of days; a
            // payment is a single credit due today.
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
            // vadekontrolgun holds the grace days that a late debt is allowed before the warning
            // appears.
            db.query("UPDATE cariler SET vadekontrolgun = ? WHERE carino = 10").args(grace).exec();
        }
        const QByteArray dealer = b.sessionOf(1);
        QCOMPARE(b.callAs(dealer, QStringLiteral("CariVadeGunGecmismiBul"), {WireValue::int32(10)}).at(0).toString(), text);
        // An unknown account, 404, gives an empty text rather than an error.
        QCOMPARE(b.callAs(dealer, QStringLiteral("CariVadeGunGecmismiBul"), {WireValue::int32(404)}).at(0).toString(), QString());
    }

    // The demo has one dealer with overdue invoices, so the warning can be seen; BAYI has none.
    void demoDealerWithOverdueInvoices()
    {
        // BusinessFixture built with the demo data. Each demo user signs in with the name and
        // password listed in kDemoUsers, and the warning is read for the account its sign-in
        // record names.
        BusinessFixture demo({}, true);
        const auto warning = [&demo](const char *user) {
            const QString name = QString::fromUtf8(user);
            for (const DemoUser &u : kDemoUsers) {
                if (name != QLatin1String(u.name))
                    continue;
                QByteArray session;
                const auto r = demo.signIn(QStringLiteral("DEMO-") + name,
                    Credentials{name, QString::fromUtf8(u.password)}, &session);
                return demo.callAs(session, QStringLiteral("CariVadeGunGecmismiBul"), {WireValue::int32(r->CARINO())})
                    .at(0)
                    .toString();
            }
            // Returned only when the name is missing from kDemoUsers, so the check that follows
            // fails with a clear text.
            return QStringLiteral("no such demo user");
        };
        QVERIFY(warning(kOverdueDemoDealer).startsWith(QStringLiteral("Vadesi geçmiş bakiyeniz ")));
        QCOMPARE(warning(kDemoDealer), QString());
    }

    void salespersonFindsTheCustomersOfTheirRepresentative_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // Folded letters let "ornek" find the accented name, "c10" matches by code, and user 1, a
        // customer, finds no one.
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
        TSonucBilgisi record;
        record.setMusteriTipi(1); // claims nothing: the session's user decides
        const auto t = b.callAs(b.sessionOf(user), QStringLiteral("CariAra"), {WireValue::object(record.toWire()), WireValue::string(text)})
                           .at(0)
                           .toTable();
        QStringList names;
        for (int r = 0; r < t->rowCount; ++r)
            names << t->columns[size_t(t->columnIndex("CARIADI"))].stringAt(r);
        QCOMPARE(names, found);
        // A found row carries 37 columns. SEPET 2 matches account 10's two seeded basket lines.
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
        // Part 10 answers 10 with a non-empty stream. Part 11 has no picture and answers 0 with an
        // empty stream.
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
