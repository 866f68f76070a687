/*
 * Qt Test cases for the order history methods and the three balance-change methods. History
 * extends BusinessFixture with a priced order, a cancelled order, another account's order and a
 * salesperson with price rights. Its helpers call methods and read answer columns by name, or read
 * siparis_satirlari and balance_changes directly and print them as strings, so each check compares
 * a whole line or log at once. The free helpers i, d and s wrap ints, doubles and UTF-8 text as
 * WireValue arguments.
 */
#include "businessfixture.h"

#include "wire/orderrecords.h"

#include <QDate>
#include <QTest>

#include <cmath>
#include <set>

using namespace dovrek;
using namespace dovrek::server;
using dovrek::test::BusinessFixture;

namespace {

// Besides the fixture's order 1 (account 10, lines 1 to 3 with partial deliveries and a
// cancellation, no prices): order 5 of account 10, partly delivered, with a 20 % and a 10 % line;
// order 6 of account 10, cancelled; order 7 of account 11. User 6 is a salesperson with price
// rights for both accounts' representative.
struct History : BusinessFixture {
    // Runs after the BusinessFixture constructor, so it adds rows on top of the fixture's data.
    History()
    {
        Db db(path);
        db.execScript(R"SQL(
INSERT INTO kullanicilar (kullanicino, adi, musteritipi, saticino) VALUES (6, 'YETKILI', 2, 7);
INSERT INTO siparisler (siparisno, carino, tarih, teslimno, secenekno, firmano, aciklama, verenid, durum, bizim_mesaj, satici_notu) VALUES
    (5, 10, '2026-03-04T10:15:00', 2, 1, 1, 'Acil', 1, 4, 'Hazırlanıyor', 'Telefonla arandı'),
    (6, 10, '2026-02-01T09:00:00', 1, 2, 3, '', 2, 9, '', ''),
    (7, 11, '2026-03-05T08:00:00', 1, 1, 2, 'başkası', 4, 1, '', '');
INSERT INTO siparis_satirlari (satirno, siparisno, stokno, barkod, stokadi, miktar, teslim_miktari, iptal_miktari,
    birimfiyat, ind1, ind2, kdv) VALUES
    (50, 5, 10, '04E-115-561', 'ÖN FREN BALATASI GOLF', 3, 1, 0, 1000, 15, 5, 20),
    (51, 5, 12, 'X-9', 'YAĞ FİLTRESİ PALIO', 7, 0, 0, 33.33, 10, 0, 10),
    (60, 6, 11, '04E115999', 'YAĞ FİLTRESİ GOLF', 2, 0, 2, 200, 0, 0, 20),
    (70, 7, 10, '04E-115-561', 'ÖN FREN BALATASI GOLF', 5, 0, 0, 1000, 0, 0, 20);
)SQL");
    }

    // The first result of the call, as a table.
    std::shared_ptr<const TableData> table(int user, const char *method, std::vector<WireValue> params)
    {
        return callAs(sessionOf(user), QString::fromLatin1(method), std::move(params)).at(0).toTable();
    }

    // One column of an answer, row by row.
    static QVariantList column(const TableData &t, const char *field)
    {
        // An unknown field gives an empty list, because c is -1 and the loop never runs.
        QVariantList out;
        const int c = t.columnIndex(QLatin1String(field));
        for (int r = 0; c >= 0 && r < t.rowCount; ++r)
            out << t.columns[size_t(c)].variantAt(r);
        return out;
    }

    // The value of a field in the row whose `key` field holds `value`.
    static QVariant at(const TableData &t, const char *key, int value, const char *field)
    {
        const QVariantList keys = column(t, key);
        // The first row whose key matches. No match gives a null QVariant, not an exception.
        const int row = int(keys.indexOf(QVariant(value)));
        return row < 0 ? QVariant() : column(t, field).at(row);
    }

    // A balance change as the client sends it; the record names the user and account 10.
    int change(int user, const char *method, std::vector<WireValue> args)
    {
        // Sirano names the acting user in the record, and the record goes in as the first
        // argument. The first result is the count of changed lines, 1 or 0.
        TSonucBilgisi record;
        record.setSirano(user);
        record.setCARINO(10);
        args.insert(args.begin(), WireValue::object(record.toWire()));
        return callAs(sessionOf(user), QString::fromLatin1(method), std::move(args)).at(0).toInt32();
    }

    // Amounts as a real column prints them ("3.0", "33.33"), whichever engine stored them.
    static QString amount(const Query &q, int column)
    {
        if (q.isNull(column))
            return QStringLiteral("-");
        const double v = q.toDouble(column);
        // Whole numbers print with one decimal and others with up to 15 significant digits, so
        // 33.33 reads "33.33" on both engines. NULL prints as "-".
        return v == std::floor(v) ? QString::number(v, 'f', 1) : QString::number(v, 'g', 15);
    }

    // One line as the store holds it: ordered, delivered, cancelled, price, first rate, first price.
    QString line(int satirno)
    {
        // Prints "ordered/delivered/cancelled/price/rate/first price", for example
        // "3.0/1.0/0.0/1000.0/15.0/-". A missing line gives an empty string.
        Db db(path);
        auto q = db.query("SELECT miktar, teslim_miktari, iptal_miktari, birimfiyat, ind1, ilkfiyat FROM "
                          "siparis_satirlari WHERE satirno = ?");
        q.args(satirno);
        if (!q.next())
            return {};
        QStringList fields;
        for (int c = 0; c < 6; ++c)
            fields << amount(q, c);
        return fields.join(QLatin1Char('/'));
    }

    QStringList log()
    {
        Db db(path);
        // One string per change in change_no order: line, user, kind, then old>new for the
        // balance, price and rate.
        auto q = db.query(
            "SELECT line_no, user_no, kind, old_balance, new_balance, old_price, new_price, old_rate, new_rate "
            "FROM balance_changes ORDER BY change_no");
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4>%5 %6>%7 %8>%9")
                       .arg(q.toInt(0))
                       .arg(q.toInt(1))
                       .arg(q.toString(2), amount(q, 3), amount(q, 4), amount(q, 5), amount(q, 6), amount(q, 7),
                           amount(q, 8));
        return out;
    }
};

WireValue i(int v) { return WireValue::int32(v); }
WireValue d(double v) { return WireValue::dbl(v); }
WireValue s(const char *v) { return WireValue::string(QString::fromUtf8(v)); }

// Compares the values without regard to order or duplicates.
std::set<int> ints(const QVariantList &values)
{
    std::set<int> out;
    for (const QVariant &v : values)
        out.insert(v.toInt());
    return out;
}

} // namespace

class TestOrderMethods : public QObject {
    Q_OBJECT

private slots:
    void ordersNewestFirstWithTheTotalsOfTheirLines()
    {
        History h;
        const auto t = h.table(1, "OncekiSiparisler", {i(10)});
        // The columns follow OrderRecord::fields() in number and name, in the same order.
        QCOMPARE(t->columns.size(), OrderRecord::fields().size());
        for (size_t c = 0; c < t->columns.size(); ++c)
            QCOMPARE(t->columns[c].def().name, OrderRecord::fields()[c].name);
        // Newest first: order 5 (March 4), order 6 (February 1), then the fixture's order 1.
        QCOMPARE(History::column(*t, "IDNO"), (QVariantList{5, 6, 1}));
        // 3 × 1000 at 15 + 5 % (net 2422,50, tax at 20 %: 484,50) and 7 × 30,00 after 10 % (net
        // 210,00, tax at 10 %: 21,00): the sums of the lines' rounded amounts, not 18 % of the net.
        QCOMPARE(History::at(*t, "IDNO", 5, "NETTUTAR").toDouble(), 2632.5);
        // 484.50 + 21.00, while the net is 2422.50 + 210.00 = 2632.50.
        QCOMPARE(History::at(*t, "IDNO", 5, "VERGI").toDouble(), 505.5);
        // 2632.50 + 505.50.
        QCOMPARE(History::at(*t, "IDNO", 5, "TUTAR").toDouble(), 3138.0);
        QCOMPARE(History::at(*t, "IDNO", 5, "TARIH").toDate(), QDate(2026, 3, 4));
        QCOMPARE(History::at(*t, "IDNO", 5, "DURUM").toString(), QString("PARÇALI HAZIRLANDI"));
        QCOMPARE(History::at(*t, "IDNO", 6, "DURUM").toString(), QString("İPTAL EDİLDİ"));
        QCOMPARE(History::at(*t, "IDNO", 5, "KARGO").toString(), QString("KARGO"));
        QCOMPARE(History::at(*t, "IDNO", 5, "TESLIM").toString(), QString("ADRESE TESLİM"));
        QCOMPARE(History::at(*t, "IDNO", 5, "KARGOADI").toString(), QString("HIZLI KARGO"));
        QCOMPARE(History::at(*t, "IDNO", 5, "VEREN").toString(), QString("BAYI"));
        QCOMPARE(History::at(*t, "IDNO", 6, "VEREN").toString(), QString("SATICI"));
        QCOMPARE(History::at(*t, "IDNO", 5, "VERENINNOTU").toString(), QString("Acil"));
        QCOMPARE(History::at(*t, "IDNO", 5, "ALANNOTU").toString(), QString("Hazırlanıyor"));
        QCOMPARE(History::at(*t, "IDNO", 5, "CARIADI").toString(), QString("ÖRNEK OTO"));
        // Order 1's lines have no prices, so its totals are 0.
        QCOMPARE(History::at(*t, "IDNO", 1, "TUTAR").toDouble(), 0.0);
        // The salesperson sees the dealer's orders too; the other account's order is nobody's here.
        QCOMPARE(History::column(*h.table(2, "OncekiSiparisler", {i(10)}), "IDNO"), (QVariantList{5, 6, 1}));
    }

    void linesOfAnOrderWithWhatBecameOfThem()
    {
        History h;
        // The arguments are the account and the order number.
        const auto t = h.table(1, "SiparisAyrintisi2", {i(10), i(5)});
        QCOMPARE(t->columns.size(), OrderLineRecord::fields().size());
        for (size_t c = 0; c < t->columns.size(); ++c) {
            QCOMPARE(t->columns[c].def().name, OrderLineRecord::fields()[c].name);
            // Types are checked too, not just names.
            QCOMPARE(t->columns[c].def().type, OrderLineRecord::fields()[c].type);
        }
        QCOMPARE(History::column(*t, "SIRANO"), (QVariantList{50, 51}));
        const auto of50 = [&](const char *f) { return History::at(*t, "SIRANO", 50, f); };
        QCOMPARE(of50("STOKHAR_NO").toInt(), 50);
        QCOMPARE(of50("IDNO").toInt(), 5);
        QCOMPARE(of50("SIPARISNO").toInt(), 5);
        QCOMPARE(of50("STOK_STOKNO").toInt(), 10);
        QCOMPARE(of50("BARKOD").toString(), QString("04E-115-561"));
        QCOMPARE(of50("MIKTAR").toDouble(), 3.0);
        QCOMPARE(of50("TESLIMEDILEN").toDouble(), 1.0);
        // 3 ordered − 1 delivered − 0 cancelled.
        QCOMPARE(of50("KALAN").toDouble(), 2.0);
        QCOMPARE(of50("BIRIMFIYAT").toDouble(), 1000.0);
        QCOMPARE(of50("ILKFIYAT").toDouble(), 1000.0);
        QCOMPARE(of50("TUTAR").toDouble(), 3000.0);
        // 3000 − 2422.50.
        QCOMPARE(of50("INDIRIMTUTAR").toDouble(), 577.5);
        QCOMPARE(of50("NETBIRIMFIYAT").toDouble(), 807.5);
        QCOMPARE(of50("NETTUTAR").toDouble(), 2422.5);
        QCOMPARE(of50("VERGITUTARI").toDouble(), 484.5);
        QCOMPARE(of50("INDIRIMYAZI").toString(), QString("15+5+0+0"));
        QCOMPARE(of50("KDV").toDouble(), 20.0);
        QCOMPARE(of50("MARKA").toString(), QString("VOLKSWAGEN"));
        QCOMPARE(of50("ANAGRUP").toString(), QString("FREN"));
        QCOMPARE(of50("VEREN").toString(), QString("BAYI"));
        QCOMPARE(of50("ACIKLAMA").toString(), QString("ÖN FREN BALATASI GOLF"));
        QCOMPARE(of50("VERILISTARIHI").toDate(), QDate(2026, 3, 4));
        // The order's time of day, taken from its timestamp.
        QCOMPARE(of50("SAAT").toString(), QString("10:15"));
        QCOMPARE(History::at(*t, "SIRANO", 51, "VERGITUTARI").toDouble(), 21.0);
        QCOMPARE(History::at(*t, "SIRANO", 51, "NETTUTAR").toDouble(), 210.0);

        // Another account's order named with one's own account: nothing.
        QCOMPARE(h.table(1, "SiparisAyrintisi2", {i(10), i(7)})->rowCount, 0);
    }

    void movementsOfEveryPartOrOfOne()
    {
        History h;
        // Part 0 means every part.
        const auto all = h.table(1, "TumSiparislerVer", {i(10), i(0)});
        // Newest order first: 5, then the cancelled 6, then 1.
        QCOMPARE(History::column(*all, "IDNO"), (QVariantList{5, 5, 6, 1, 1, 1}));
        QCOMPARE(History::column(*h.table(1, "TumSiparislerVer", {i(10), i(12)}), "SIRANO"), (QVariantList{51}));
        // Every line of part 3 comes from the fixture's order 1.
        QCOMPARE(ints(History::column(*h.table(1, "TumSiparislerVer", {i(10), i(3)}), "STOK_STOKNO")), (std::set<int>{3}));
        // A part with no lines gives an empty table.
        QCOMPARE(h.table(1, "TumSiparislerVer", {i(10), i(999)})->rowCount, 0);
    }

    void footerOfAnOrderNamedByItsNumberAlone()
    {
        History h;
        // The first argument is 0, so only the order number names the order. The answer is an
        // object, not a table.
        const auto answer = h.callAs(h.sessionOf(1), QStringLiteral("SiparisAytintisiDip"), {i(0), i(5)}).at(0);
        const auto dip = TSiparisDipAyrinti::fromWire(*answer.toObject());
        QCOMPARE(dip->SizinMesaj(), QString("Acil"));
        QCOMPARE(dip->Durumu(), QString("PARÇALI HAZIRLANDI"));
        QCOMPARE(dip->Veren(), QString("BAYI"));
        QCOMPARE(dip->Kargo(), QString("HIZLI KARGO"));
        QCOMPARE(dip->BizimMesaj(), QString("Hazırlanıyor"));
        QCOMPARE(dip->TeslimCinsi(), QString("ADRESE TESLİM"));
        QCOMPARE(dip->KargoCinsi(), QString("KARGO"));
        QCOMPARE(dip->SaticiNotu(), QString("Telefonla arandı"));
        // Another account's order and an order that does not exist: no record.
        QVERIFY(h.callAs(h.sessionOf(1), QStringLiteral("SiparisAytintisiDip"), {i(0), i(7)}).at(0).isNullObject());
        QVERIFY(h.callAs(h.sessionOf(1), QStringLiteral("SiparisAytintisiDip"), {i(0), i(999)}).at(0).isNullObject());
    }

    void balancesAreTheOpenLinesAndTheBadgeCountsThem()
    {
        History h;
        const auto t = h.table(1, "BakiyelerVer2", {i(10)});
        // Order 1's lines 1 (4 − 1,5 delivered) and 3 (3 − 1 cancelled), order 5's both; not the
        // delivered line 2, not the cancelled order 6, not account 11's order 7.
        QCOMPARE(ints(History::column(*t, "SIRANO")), (std::set<int>{1, 3, 50, 51}));
        // 4 ordered less 1.5 delivered.
        QCOMPARE(History::at(*t, "SIRANO", 1, "KALAN").toDouble(), 2.5);
        QCOMPARE(History::at(*t, "SIRANO", 51, "KALAN").toDouble(), 7.0);
        // The fifth badge counts exactly the lines this list shows.
        QCOMPARE(h.badges(1, 10).at(4), double(t->rowCount));
        QCOMPARE(h.change(1, "BakiyeDuzenle", {i(10), i(50), i(50), d(3), d(2), s("04E-115-561")}), 1);
        QCOMPARE(h.badges(1, 10).at(4), double(h.table(1, "BakiyelerVer2", {i(10)})->rowCount));
        // Four open lines less the cancelled one.
        QCOMPARE(h.badges(1, 10).at(4), 3.0);
    }

    void cancellingABalance()
    {
        History h;
        // The arguments are part, line, line again, ordered quantity, balance shown and code. All
        // of them must match the line.
        QCOMPARE(h.change(1, "BakiyeDuzenle", {i(10), i(50), i(50), d(3), d(2), s("04E-115-561")}), 1);
        // The 2 open pieces move to cancelled, leaving 3 − 1 − 2 = 0. The first price stays unset.
        QCOMPARE(h.line(50), QString("3.0/1.0/2.0/1000.0/15.0/-"));
        // A cancellation logs the balance going to 0, with price and rate unchanged.
        QCOMPARE(h.log(), QStringList{"50 1 cancel 2.0>0.0 1000.0>1000.0 15.0>15.0"});
        // Gone from the balances; a second cancellation finds nothing open.
        QCOMPARE(ints(History::column(*h.table(1, "BakiyelerVer2", {i(10)}), "SIRANO")), (std::set<int>{1, 3, 51}));
        QCOMPARE(h.change(1, "BakiyeDuzenle", {i(10), i(50), i(50), d(3), d(0), s("04E-115-561")}), 0);
        QCOMPARE(h.log().size(), 1);
    }

    void changesThatDoNotNameTheLineAsListedChangeNothing_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("stokno");
        QTest::addColumn<int>("sirano");
        QTest::addColumn<int>("stokharNo");
        QTest::addColumn<double>("adet");
        QTest::addColumn<double>("bakiye");
        QTest::addColumn<QString>("barkod");
        const QString cancel = QStringLiteral("BakiyeDuzenle"), set = QStringLiteral("BakiyeDegistir");
        QTest::newRow("cancel: a stale balance") << cancel << 10 << 50 << 50 << 3.0 << 3.0 << "04E-115-561";
        QTest::newRow("cancel: a stale ordered quantity") << cancel << 10 << 50 << 50 << 4.0 << 2.0 << "04E-115-561";
        QTest::newRow("cancel: another code") << cancel << 10 << 50 << 50 << 3.0 << 2.0 << "X-9";
        QTest::newRow("cancel: another part") << cancel << 12 << 50 << 50 << 3.0 << 2.0 << "04E-115-561";
        // The two line numbers must be the same line.
        QTest::newRow("cancel: two line numbers") << cancel << 10 << 51 << 50 << 3.0 << 2.0 << "04E-115-561";
        QTest::newRow("cancel: a cancelled order") << cancel << 11 << 60 << 60 << 2.0 << 2.0 << "04E115999";
        QTest::newRow("cancel: no such line") << cancel << 10 << 999 << 999 << 3.0 << 2.0 << "04E-115-561";
        // For a set, the quantity and the balance both carry the new balance. It must be a whole
        // number of at least 1.
        QTest::newRow("set: no balance") << set << 12 << 51 << 51 << 0.0 << 0.0 << "X-9";
        QTest::newRow("set: a negative one") << set << 12 << 51 << 51 << -3.0 << -3.0 << "X-9";
        QTest::newRow("set: half a piece") << set << 12 << 51 << 51 << 2.5 << 2.5 << "X-9";
        QTest::newRow("set: not a number") << set << 12 << 51 << 51 << std::nan("") << std::nan("") << "X-9";
        QTest::newRow("set: more than ordered") << set << 12 << 51 << 51 << 8.0 << 8.0 << "X-9";
        QTest::newRow("set: more than ordered less delivered") << set << 10 << 50 << 50 << 3.0 << 3.0 << "04E-115-561";
        QTest::newRow("set: two different balances") << set << 12 << 51 << 51 << 3.0 << 4.0 << "X-9";
        QTest::newRow("set: another code") << set << 12 << 51 << 51 << 3.0 << 3.0 << "04E-115-561";
    }
    void changesThatDoNotNameTheLineAsListedChangeNothing()
    {
        QFETCH(QString, method);
        QFETCH(int, stokno);
        QFETCH(int, sirano);
        QFETCH(int, stokharNo);
        QFETCH(double, adet);
        QFETCH(double, bakiye);
        QFETCH(QString, barkod);
        History h;
        // Snapshots every line a wrong call could touch. All must be unchanged afterwards, and
        // nothing logged.
        const QStringList before{h.line(50), h.line(51), h.line(60)};
        QCOMPARE(h.change(1, qPrintable(method), {i(stokno), i(sirano), i(stokharNo), d(adet), d(bakiye), WireValue::string(barkod)}), 0);
        QCOMPARE((QStringList{h.line(50), h.line(51), h.line(60)}), before);
        QVERIFY(h.log().isEmpty());
    }

    void settingABalanceLowersItOrRaisesItBackWithinTheOrder()
    {
        History h;
        const auto set = [&h](double n) { return h.change(1, "BakiyeDegistir", {i(12), i(51), i(51), d(n), d(n), s("X-9")}); };
        // Lowering the balance from 7 to 5 cancels 2 pieces.
        QCOMPARE(set(5), 1);
        QCOMPARE(h.line(51), QString("7.0/0.0/2.0/33.33/10.0/-"));
        QCOMPARE(History::at(*h.table(1, "BakiyelerVer2", {i(10)}), "SIRANO", 51, "KALAN").toDouble(), 5.0);
        // Raising it back to the whole order clears the cancelled quantity.
        QCOMPARE(set(7), 1); // back to the whole order
        QCOMPARE(h.line(51), QString("7.0/0.0/0.0/33.33/10.0/-"));
        // Setting the balance it already has still counts as success, but adds no third log entry.
        QCOMPARE(set(7), 1); // no change: nothing logged
        QCOMPARE(h.log(), (QStringList{"51 1 balance 7.0>5.0 33.33>33.33 10.0>10.0", "51 1 balance 5.0>7.0 33.33>33.33 10.0>10.0"}));
        // The salesperson of the account may too; the part number may be left out.
        QCOMPARE(h.change(2, "BakiyeDegistir", {i(0), i(50), i(50), d(1), d(1), s("04E-115-561")}), 1);
        QCOMPARE(h.line(50), QString("3.0/1.0/1.0/1000.0/15.0/-"));
    }

    void priceChangesNeedPriceRightsAndKeepTheFirstPrice()
    {
        History h;
        // Repricing carries the new price and first rate after the usual line fields. The quantity
        // defaults to the line's 3.
        const auto reprice = [&h](int user, double price, double rate, double adet = 3) {
            return h.change(user, "BakiyeFiyatDegistir",
                {i(0), i(50), i(50), d(adet), d(adet), s("04E-115-561"), d(price), d(rate)});
        };
        QCOMPARE(reprice(1, 900, 12), 0); // the dealer
        QCOMPARE(reprice(2, 900, 12), 0); // a salesperson without price rights
        QCOMPARE(h.line(50), QString("3.0/1.0/0.0/1000.0/15.0/-"));
        QVERIFY(h.log().isEmpty());

        // User 6 has price rights. The first repricing saves the old price 1000 as the first
        // price.
        QCOMPARE(reprice(6, 900, 12), 1);
        QCOMPARE(h.line(50), QString("3.0/1.0/0.0/900.0/12.0/1000.0"));
        QCOMPARE(reprice(6, 950.456, 0), 1);
        // The price is stored rounded to two places. A later change leaves the first price at
        // 1000.
        QCOMPARE(h.line(50), QString("3.0/1.0/0.0/950.46/0.0/1000.0"));
        const auto t = h.table(6, "BakiyelerVer2", {i(10)});
        QCOMPARE(History::at(*t, "SIRANO", 50, "ILKFIYAT").toDouble(), 1000.0);
        QCOMPARE(History::at(*t, "SIRANO", 50, "BIRIMFIYAT").toDouble(), 950.46);
        // Only the first rate changed, so the second rate of 5 remains.
        QCOMPARE(History::at(*t, "SIRANO", 50, "INDIRIMYAZI").toString(), QString("0+5+0+0"));
        QCOMPARE(h.log(), (QStringList{"50 6 price 2.0>2.0 1000.0>900.0 15.0>12.0", "50 6 price 2.0>2.0 900.0>950.46 12.0>0.0"}));

        // Each is refused: a zero, negative, NaN or too-large price, a rate above 100, below 0 or
        // NaN, or a quantity that is not the line's 3.
        for (const auto &[price, rate, adet] : {std::tuple{0.0, 5.0, 3.0}, std::tuple{-5.0, 5.0, 3.0}, std::tuple{std::nan(""), 5.0, 3.0},
                 std::tuple{1e12, 5.0, 3.0}, std::tuple{100.0, 101.0, 3.0}, std::tuple{100.0, -1.0, 3.0},
                 std::tuple{100.0, std::nan(""), 3.0}, std::tuple{100.0, 5.0, 2.0}})
            QCOMPARE(reprice(6, price, rate, adet), 0);
        QCOMPARE(h.line(50), QString("3.0/1.0/0.0/950.46/0.0/1000.0"));
        // Still only the two accepted repricings.
        QCOMPARE(h.log().size(), 2);
    }

    void demoDataHasOrdersInEveryStateAndBothVatRates()
    {
        // Default options with the demo data.
        BusinessFixture demo({}, true);
        Db db(demo.path);
        const auto text = [&db](const char *sql) {
            auto q = db.query(sql);
            return q.next() ? q.toString(0) : QString();
        };
        const auto distinct = [&db](const char *sql) {
            auto q = db.query(sql);
            QStringList values;
            while (q.next())
                values << QString::number(q.toDouble(0));
            return values.join(QLatin1Char(','));
        };
        // The values are read as doubles and joined with commas, so "1,2,3,4,5,6,9" lists account
        // 1001's states in order.
        QCOMPARE(distinct("SELECT DISTINCT durum FROM siparisler WHERE carino = 1001 ORDER BY durum"),
            QString("1,2,3,4,5,6,9"));
        // At least one line is partly delivered.
        QVERIFY(text("SELECT COUNT(*) FROM siparis_satirlari l JOIN siparisler o ON o.siparisno = l.siparisno "
                     "WHERE o.carino = 1001 AND l.teslim_miktari > 0 AND l.teslim_miktari < l.miktar").toInt() > 0);
        QCOMPARE(
            distinct("SELECT DISTINCT l.kdv FROM siparis_satirlari l JOIN siparisler o ON o.siparisno = l.siparisno "
                     "WHERE o.carino = 1001 ORDER BY l.kdv"),
            QString("10,20"));
        // No order of the demo is dated today, so one sent today heads the list.
        auto today = db.query("SELECT COUNT(*) FROM siparisler WHERE tarih >= ?");
        today.args(QDate::currentDate().toString(Qt::ISODate));
        QVERIFY(today.next());
        QCOMPARE(today.toInt(0), 0);
    }
};

// Creates the QCoreApplication and runs the slots. The moc include is needed because the Q_OBJECT
// class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestOrderMethods)
#include "tst_order_methods.moc"
