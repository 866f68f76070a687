/*
 * Tests the quick-order server methods: QuickOrderMatch, which maps each asked code to the parts
 * it names, and QuickOrderAdd, which puts quantities into account 10's basket. The QuickOrder
 * fixture adds extra producer, OE and barcode codes to the business fixture's database, holds the
 * dealer session used for calls, and reads the basket back as text so a test can compare it before
 * and after. Matching is checked as exact after case and separators are folded, and as following
 * edits made straight in the database. Adding is checked for merging, pricing and all-or-nothing
 * refusal, including an injected database failure.
 */
#include "businessfixture.h"

#include "wire/catalogue.h"
#include "wire/quickorder.h"
#include "wire/stockrecord.h"

#include <QTest>

#include <functional>
#include <map>
#include <set>

using namespace dovrek;
using namespace dovrek::server;
using dovrek::test::BusinessFixture;

namespace {

// Codes beside the fixture's own: a producer code shared with another part's OE number (so one
// code names two parts), an EAN barcode, a further barcode.
const char *const kCodes = R"SQL(
UPDATE stoklar SET uretici_kodu = 'HF 300' WHERE stokno = 3;
UPDATE stoklar SET oem1 = 'HF300' WHERE stokno = 1;
UPDATE stoklar SET barkod_barkodno = '8691234567890' WHERE stokno = 12;
INSERT INTO stok_barkodlari (barkod, stokno) VALUES ('8690000000011', 11);
)SQL";

// Rows come in sepetno order, so basket() shows lines in the order they were created.
const char *const kBasketState = "SELECT carino, stokno, miktar, birimfiyat FROM sepet ORDER BY sepetno";

// Every quick-order test starts from the business fixture plus kCodes, which run once the base
// fixture is built.
struct QuickOrder : BusinessFixture {
    QuickOrder()
    {
        Db db(path);
        db.execScript(kCodes);
    }

    // The dealer of account 10.
    QByteArray dealer = sessionOf(1);

    // Sends the account and the codes as a table, one row per code in the given order. The
    // answer's SATIR column numbers the asked codes from 0 in that order.
    std::shared_ptr<const TableData> match(const QStringList &codes, int carino = 10)
    {
        return callAs(dealer, QStringLiteral("QuickOrderMatch"),
            {WireValue::int32(carino), WireValue::table(quickOrderCodes(codes))})
            .at(0)
            .toTable();
    }

    // Returns the count the server reports, which counts lines sent: two lines for the same part
    // give 2.
    int add(const std::vector<QuickOrderLine> &lines, int carino = 10)
    {
        return callAs(dealer, QStringLiteral("QuickOrderAdd"),
            {WireValue::int32(carino), WireValue::table(quickOrderLines(lines))})
            .at(0)
            .toInt32();
    }

    // Renders every basket row as account:part:quantity:unit price, with blanks between rows, for
    // before-and-after comparisons of the whole basket.
    QString basket()
    {
        Db db(path);
        auto q = db.query(kBasketState);
        QStringList lines;
        while (q.next())
            lines << QStringLiteral("%1:%2:%3:%4").arg(q.toInt64(0)).arg(q.toInt64(1)).arg(q.toDouble(2)).arg(q.toDouble(3));
        return lines.join(QLatin1Char(' '));
    }
};

// Each asked line's matched parts, from a QuickOrderMatch answer.
std::map<int, std::set<int>> partsByLine(const TableData &t)
{
    // A code that matches nothing has no row, so its index is absent from the map. An ambiguous
    // code puts several parts under one index.
    std::map<int, std::set<int>> out;
    const int line = t.columnIndex(QStringLiteral("SATIR"));
    // The part column is found by the name of StockRecord's STOK_STOKNO field.
    const int part = t.columnIndex(StockRecord::name(StockRecord::STOK_STOKNO));
    for (int row = 0; row < t.rowCount; ++row)
        out[int(t.columns[size_t(line)].intAt(row))].insert(int(t.columns[size_t(part)].intAt(row)));
    return out;
}

// Parts come out in ascending order, since std::set is ordered, joined by commas. An empty set
// gives an empty string.
QString describe(const std::set<int> &parts)
{
    QStringList out;
    for (int p : parts)
        out << QString::number(p);
    return out.join(QLatin1Char(','));
}

} // namespace

// Lets a vector of lines serve as a QTest data column.
Q_DECLARE_METATYPE(std::vector<dovrek::QuickOrderLine>)

class TestQuickOrder : public QObject {
    Q_OBJECT

private slots:
    void matchesCodesExactly_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("parts");
        // Codes are compared after folding, so case, blanks and hyphens do not matter: 04e115561
        // and ' 04E 115 561 ' both find part 10.
        QTest::newRow("main code as stored") << "04E-115-561"
                                             << "10";
        QTest::newRow("main code without separators, lower case") << "04e115561"
                                                                  << "10";
        QTest::newRow("main code with blanks") << " 04E 115 561 "
                                               << "10";
        QTest::newRow("OE number with blanks") << "1K0 698 151"
                                               << "10";
        QTest::newRow("OE number without them") << "1K0698151"
                                                << "10";
        // 115-561 is the tail of part 10's main code, yet it finds only part 15, whose own code
        // folds to that value.
        QTest::newRow("a code inside a longer code is no match") << "115-561"
                                                                 << "15";
        // Part 3's producer code HF 300 and part 1's OE number HF300 fold alike, so both parts
        // answer.
        QTest::newRow("producer code") << "hf-300"
                                       << "1,3"; // also part 1's OE number: ambiguous
        QTest::newRow("EAN barcode") << "8691234567890"
                                     << "12";
        QTest::newRow("further barcode") << "8690000000011"
                                         << "11";
        QTest::newRow("short code") << "A1"
                                    << "1";
        QTest::newRow("short code folded") << "a-1"
                                           << "1";
        // Z-1 belongs to an inactive part, so it finds nothing.
        QTest::newRow("inactive part") << "Z-1"
                                       << "";
        // Names are never searched, whether whole or in part.
        QTest::newRow("a name is not a code") << "TAKOZ"
                                              << "";
        QTest::newRow("part of a name is not a code") << "FREN"
                                                      << "";
        QTest::newRow("unknown") << "YOK-999"
                                 << "";
        // An empty code and one made only of separators fold to nothing and match no part.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only separators") << " -/- "
                                         << "";
    }
    void matchesCodesExactly()
    {
        QFETCH(QString, code);
        QFETCH(QString, parts);
        QuickOrder q;
        // Asked among other lines, so each answer row must carry its own line.
        const auto answer = q.match({QStringLiteral("X-9"), code, QStringLiteral("A3")});
        const auto byLine = partsByLine(*answer);
        // The asked code sits at index 1 and is looked up with count, since an unmatched code
        // leaves no entry. Its neighbours at 0 and 2 must keep their own parts.
        QCOMPARE(describe(byLine.count(1) ? byLine.at(1) : std::set<int>{}), parts);
        QCOMPARE(describe(byLine.at(0)), QString("12"));
        QCOMPARE(describe(byLine.at(2)), QString("3"));
    }

    // The folded codes follow every change of a part's codes, its further barcodes and whether it is sold.
    void matchingFollowsChangesOfTheCodes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("parts");
        // Changing part 10's main code drops the old folded code and answers to the new one.
        QTest::newRow("main code changed: the old one is gone")
            << "UPDATE stoklar SET barkod = '04E-115-562' WHERE stokno = 10" << "04E115561" << "";
        QTest::newRow("main code changed: the new one answers")
            << "UPDATE stoklar SET barkod = '04E-115-562' WHERE stokno = 10" << "04e 115 562" << "10";
        QTest::newRow("OE number removed") << "UPDATE stoklar SET oem1 = '' WHERE stokno = 1" << "HF300" << "3";
        // hf.300 also folds to HF300, so part 12 joins parts 1 and 3.
        QTest::newRow("OE number added") << "UPDATE stoklar SET oem4 = 'hf.300' WHERE stokno = 12" << "HF300" << "1,3,12";
        // Renaming part 15 to HF300 adds no match, since names are not codes.
        QTest::newRow("a changed name leaves the codes") << "UPDATE stoklar SET adi = 'HF300' WHERE stokno = 15" << "HF300"
                                                         << "1,3";
        QTest::newRow("further barcode removed") << "DELETE FROM stok_barkodlari WHERE barkod = '8690000000011'"
                                                 << "8690000000011" << "";
        QTest::newRow("further barcode moved to another part")
            << "UPDATE stok_barkodlari SET stokno = 12 WHERE barkod = '8690000000011'" << "8690000000011" << "12";
        // The EAN 869-0000000011 folds to the same digits, so part 11 still answers after its
        // further barcode is gone.
        QTest::newRow("further barcode removed, the EAN still has that code")
            << "UPDATE stoklar SET barkod_barkodno = '869-0000000011' WHERE stokno = 11;"
               "DELETE FROM stok_barkodlari WHERE barkod = '8690000000011'"
            << "8690000000011" << "11";
        // Part 1 still answers through oem2 after oem1 is cleared, so removing one of two alike
        // codes must not drop the other.
        QTest::newRow("one of two alike codes removed")
            << "UPDATE stoklar SET oem2 = 'HF-300' WHERE stokno = 1; UPDATE stoklar SET oem1 = '' WHERE stokno = 1"
            << "HF300" << "1,3";
        QTest::newRow("part deactivated") << "UPDATE stoklar SET aktif = 0 WHERE stokno = 10" << "1K0698151" << "";
        // Reactivating part 13 brings its code Z1 back.
        QTest::newRow("part sold again") << "UPDATE stoklar SET aktif = 1 WHERE stokno = 13" << "Z1" << "13";
        QTest::newRow("part deleted") << "DELETE FROM kampanya_fiyatlari WHERE stokno = 15; DELETE FROM stoklar WHERE stokno = 15"
                                      << "115561" << "";
        // A part inserted directly is found by its finish_kod, 7 700 123 folded to 7700123.
        QTest::newRow("new part") << "INSERT INTO stoklar (stokno, barkod, finish_kod, adi, eklenme_tarihi) VALUES "
                                     "(20, 'Y-20', '7 700 123', 'YENİ', '2026-01-01')"
                                  << "7700123" << "20";
    }
    void matchingFollowsChangesOfTheCodes()
    {
        QFETCH(QString, change);
        QFETCH(QString, code);
        QFETCH(QString, parts);
        QuickOrder q;
        {
            Db db(q.path);
            // The change runs on its own connection, which is closed before QuickOrderMatch is
            // called.
            db.execScript(change.toUtf8().constData());
        }
        const auto byLine = partsByLine(*q.match({code}));
        QCOMPARE(describe(byLine.count(0) ? byLine.at(0) : std::set<int>{}), parts);
    }

    void matchedPartsArePricedAsTheBasketPricesThem()
    {
        QuickOrder q;
        const auto answer = q.match({QStringLiteral("04E115999"), QStringLiteral("X-9")});
        QCOMPARE(answer->rowCount, 2);
        // The answer's stock fields sit one column after their StockRecord index, behind a leading
        // column, so the lambda adds 1.
        const auto value = [&](int row, StockRecord::Field f) { return answer->columns[size_t(f) + 1].variantAt(row); };
        // Account 10's make-and-group rates on the list price, as SepetEkle2 prices part 11.
        QCOMPARE(value(0, StockRecord::FIYAT).toDouble(), 200.0);
        QCOMPARE(value(0, StockRecord::INDIRIMYAZI).toString(), QString("25+5+2,5+0"));
        QCOMPARE(value(0, StockRecord::NETFIYAT).toDouble(), 138.94);
        // The campaign price, for a dealer with campaigns; a dealer without them gets the list price.
        QCOMPARE(value(1, StockRecord::FIYAT).toDouble(), 80.0);
        // dealer is switched to user 5's session for the later calls.
        q.dealer = q.sessionOf(5);
        const auto withoutCampaigns = q.match({QStringLiteral("X-9")});
        QCOMPARE(withoutCampaigns->columns[size_t(StockRecord::FIYAT) + 1].doubleAt(0), 100.0);
    }

    void addsLinesAsSepetEkle2Does()
    {
        QuickOrder q;
        // Part 1 is in the basket with 2: its line grows; 11 and 12 get lines of their own.
        QCOMPARE(q.add({{11, 3}, {1, 4}, {12, 1}}), 3);
        // Rows keep sepetno order. Part 1 grows from 2 to 6 in place, account 11's line is
        // untouched, and the new lines for parts 11 and 12 come last, with unit prices 200 and 80.
        QCOMPARE(q.basket(), QString("10:1:6:0 10:3:1:0 11:1:5:0 10:11:3:200 10:12:1:80"));
        // The same part twice in one list: both quantities go to its one line.
        QCOMPARE(q.add({{15, 2}, {15, 5}}), 2);
        Db db(q.path);
        auto line = db.query("SELECT miktar, verenid, sec FROM sepet WHERE carino = 10 AND stokno = 15");
        QVERIFY(line.next());
        QCOMPARE(line.toDouble(0), 7.0);
        QCOMPARE(line.toInt(1), 1);
        QCOMPARE(line.toInt(2), 1);
    }

    void addsAllOrNothing_data()
    {
        QTest::addColumn<std::vector<QuickOrderLine>>("lines");
        QTest::addColumn<QString>("injected");
        QTest::addColumn<QString>("message");
        // Four lines that all go in on a fresh basket. Each refusal row inserts one bad line among
        // them.
        const std::vector<QuickOrderLine> good{{11, 1}, {12, 1}, {15, 1}, {10, 1}};
        // with(at, l) returns a copy of good with l inserted before index at, so at 2 it becomes
        // the third line, reported as "3." in the message.
        auto with = [&](size_t at, QuickOrderLine l) {
            auto v = good;
            v.insert(v.begin() + qsizetype(at), l);
            return v;
        };
        // This row has no bad line. The trigger below fails part 15's insert, and the message may
        // be any text.
        QTest::newRow("the database fails half-way")
            << good
            << "fail at 15"
            << "";
        QTest::newRow("an inactive part half-way") << with(2, {13, 1}) << ""
                                                   << "3. satırdaki parça";
        QTest::newRow("an unknown part half-way") << with(2, {999, 1}) << ""
                                                  << "3. satırdaki parça";
        // Part 1 already holds 2, so 9999 more makes 10 001, over the 10 000 limit.
        QTest::newRow("a line past 10,000 half-way") << with(2, {1, 9999}) << ""
                                                     << "3. satır eklenince";
        // Part 11 already gets 1 from the first line, so 10 000 more on the fifth line makes 10
        // 001.
        QTest::newRow("the same part twice past 10,000") << with(4, {11, 10000}) << ""
                                                         << "5. satır eklenince";
        // The quantity check refuses 0, 1,5 and 10 001, so a quantity must be whole and from 1 to
        // 10 000.
        QTest::newRow("a quantity of 0") << with(2, {3, 0}) << ""
                                         << "3. satırın miktarı";
        QTest::newRow("half a piece") << with(2, {3, 1.5}) << ""
                                      << "3. satırın miktarı";
        QTest::newRow("10,001") << with(2, {3, 10001}) << ""
                                << "3. satırın miktarı";
    }
    void addsAllOrNothing()
    {
        QFETCH(std::vector<QuickOrderLine>, lines);
        QFETCH(QString, injected);
        QFETCH(QString, message);
        QuickOrder q;
        if (!injected.isEmpty()) {
            Db db(q.path);
            // The fourth line's insert fails, after three went in.
            db.execScript(db.engine() == Engine::PostgreSQL
                    ? "CREATE FUNCTION fail_at_15() RETURNS trigger LANGUAGE plpgsql AS "
                      "$$BEGIN IF NEW.stokno = 15 THEN RAISE EXCEPTION 'disk'; END IF; RETURN NEW; END$$; "
                      "CREATE TRIGGER fail BEFORE INSERT ON sepet FOR EACH ROW EXECUTE FUNCTION fail_at_15();"
                    : "CREATE TRIGGER fail BEFORE INSERT ON sepet WHEN new.stokno = 15 BEGIN SELECT RAISE(ABORT, 'disk'); END;");
        }
        // The basket is captured before the call, so any partial insert would show in the
        // comparison at the end.
        const QString before = q.basket();
        try {
            q.add(lines);
            // Reaching this point means the bad list was accepted.
            QFAIL("added");
        } catch (const MethodError &e) {
            // An injected failure may come back in any words; a refusal says which line and that none went in.
            QVERIFY2(message.isEmpty()
                    || (e.message().startsWith(message) && e.message().contains("hiçbir satır eklenmedi")),
                qPrintable(e.message()));
        } catch (const std::exception &) {
            // A failure other than MethodError is accepted only for the injected database error.
            QVERIFY2(message.isEmpty(), "a database failure where a refusal was expected");
        }
        // Whatever the failure, no line from the list may remain.
        QCOMPARE(q.basket(), before);
    }

    void longListsAreRefusedWithAMessage()
    {
        QuickOrder q;
        const QString before = q.basket();
        QStringList codes;
        std::vector<QuickOrderLine> lines;
        // Builds kQuickOrderMaxLines copies of the same code and line, exactly the maximum.
        for (int i = 0; i < kQuickOrderMaxLines; ++i) {
            codes << QStringLiteral("A3");
            lines.push_back({3, 1});
        }
        QCOMPARE(q.match(codes)->rowCount, kQuickOrderMaxLines); // the most is served
        codes << QStringLiteral("A3");
        lines.push_back({3, 1});
        // Both methods get the list one longer than the maximum and must refuse it with the limit
        // message, adding nothing.
        for (const auto &call : std::vector<std::function<void()>>{[&] { q.match(codes); }, [&] { q.add(lines); }}) {
            try {
                call();
                QFAIL("served");
            } catch (const MethodError &e) {
                QVERIFY2(e.message().contains("en fazla 1000 satır"), qPrintable(e.message()));
            }
        }
        QCOMPARE(q.basket(), before);
    }

    void malformedListsAreRefused()
    {
        QuickOrder q;
        auto wrong = std::make_shared<TableData>();
        // A table whose only column is an Int32 KOD, which both methods must refuse to read.
        wrong->columns.emplace_back(FieldDef{QStringLiteral("KOD"), FieldType::Int32});
        wrong->columns.back().appendInt(3);
        wrong->rowCount = 1;
        for (const char *method : {"QuickOrderMatch", "QuickOrderAdd"}) {
            try {
                q.callAs(q.dealer, QString::fromLatin1(method), {WireValue::int32(10), WireValue::table(wrong)});
                QFAIL("served");
            } catch (const MethodError &e) {
                // The refusal text is compared in full.
                QCOMPARE(e.message(), QString("Satır listesi okunamadı."));
            }
        }
    }
};

// No GUI is needed, so QTEST_GUILESS_MAIN creates a core application.
QTEST_GUILESS_MAIN(TestQuickOrder)
#include "tst_quick_order.moc"
