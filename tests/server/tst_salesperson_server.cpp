/*
 * Exercises the server's salesperson methods against the business fixture, with an SQL script
 * adding accounts, baskets, orders, invoices and account movements. SalesDay runs that script and
 * then opens three sessions (users 1, 2 and 6). Its helpers wrap callAs to return one column of
 * account names, a report table, or a checked PDF stream. Every test builds a fresh SalesDay, so
 * rows one test inserts never reach another. The checks cover what representative 7's salesperson
 * is shown, and that a dealer or representative 8's salesperson gets nothing outside their own
 * accounts.
 */
#include "businessfixture.h"
#include "pdftext.h"

#include "wire/wiredate.h"

#include <QTest>

using namespace dovrek;
using namespace dovrek::server;
using dovrek::test::BusinessFixture;

namespace {

// Representative 7 (user 2) has the accounts 10, 12 and 13 (11 is closed); representative 8
// (user 6) has 20. Baskets: 10 (fixture), 13, the closed 11 and 20. Orders in every state;
// invoices and debts for the PDF reports.
constexpr const char *kSalesDay = R"SQL(
INSERT INTO saticilar (saticino, adi) VALUES (8, 'BAŞKA SATICI');
INSERT INTO cariler (carino, carikod, adi, saticino, aktif) VALUES
    (12, 'C12', 'ÇINAR MOTOR', 7, 1), (13, 'C13', 'ILGAZ OTO', 7, 1), (20, 'C20', 'UZAK OTO', 8, 1);
INSERT INTO kullanicilar (kullanicino, adi, musteritipi, saticino) VALUES (6, 'BASKASATICI', 1, 8);
INSERT INTO sepet (carino, stokno, miktar, eklenme_zamani) VALUES (13, 3, 1, 'x'), (20, 1, 1, 'x');
INSERT INTO siparisler (siparisno, carino, tarih, durum) VALUES
    (2, 12, '2026-01-03T10:00:00', 3), (3, 12, '2026-01-04T10:00:00', 3), (4, 13, '2026-01-05T10:00:00', 2),
    (5, 10, '2026-01-06T10:00:00', 6), (6, 13, '2026-01-07T10:00:00', 4), (7, 13, '2026-01-08T10:00:00', 5),
    (8, 20, '2026-01-09T10:00:00', 1), (9, 11, '2026-01-10T10:00:00', 1), (10, 12, '2026-01-11T10:00:00', 9);
INSERT INTO faturalar (faturano, carino, belgeno, tarih, vade) VALUES
    (1, 10, 'F1', '2026-02-10', '2026-02-10'), (2, 10, 'F2', '2026-02-20', '2026-02-20'), (3, 10, 'F3', '2026-05-01', '2026-05-01');
INSERT INTO fatura_satirlari (faturano, stokno, barkod, stokadi, miktar, birimfiyat, tutar) VALUES
    (1, 1, 'A1', 'FREN BALATASI', 3, 100, 300), (2, 1, 'A1', 'FREN BALATASI', 1, 100, 100),
    (3, 3, 'A3', 'HAVA FİLTRESİ GEÇ', 1, 70, 70);
INSERT INTO cari_hareketler (carino, tarih, vade, tur, belgeno, borc, alacak, faturano) VALUES
    (10, '2026-02-10', '2026-02-10', 'FATURA', 'F1', 360, 0, 1), (10, '2026-02-20', '2026-02-20', 'İADE', 'F2', 0, 120, 2),
    (12, '2026-01-01', '2026-01-01', 'FATURA', 'X1', 500, 0, NULL), (12, '2026-02-15', '2026-03-01', 'FATURA', 'X2', 250, 0, NULL),
    (13, '2026-01-01', '2026-01-01', 'FATURA', 'X3', 80, 0, NULL), (13, '2026-01-05', '2026-01-05', 'TAHSİLAT', 'T3', 0, 80, NULL),
    (20, '2026-01-01', '2026-01-01', 'FATURA', 'X4', 999, 0, NULL);
)SQL";

// Construction order matters: the script must run before sessionOf(6), because user 6 exists only
// once kSalesDay has inserted it.
struct SalesDay : BusinessFixture {
    // Session tokens for callAs: user 1 (a dealer), user 2 (representative 7) and user 6
    // (representative 8).
    QByteArray dealer, salesperson, otherSalesperson;
    SalesDay()
    {
        Db db(path);
        db.execScript(kSalesDay);
        dealer = sessionOf(1);
        salesperson = sessionOf(2);
        otherSalesperson = sessionOf(6);
    }

    // The sign-in record is a default TSonucBilgisi for every caller, so the differing answers
    // below come from the session token alone, not from what the record claims.
    static WireValue record() { return WireValue::object(TSonucBilgisi().toWire()); }
    // Dates travel as wire doubles, so each QDateTime goes through toWireDate before it is sent.
    static WireValue day(const QDateTime &t) { return WireValue::dbl(toWireDate(t)); }

    // Lists the CARIADI column of the first returned table in the server's row order; comparing
    // against an expected list therefore also checks that order.
    QStringList names(const QByteArray &token, const QString &method, std::vector<WireValue> params)
    {
        const auto t = callAs(token, method, std::move(params)).at(0).toTable();
        QStringList out;
        const int c = t->columnIndex("CARIADI");
        for (int r = 0; r < t->rowCount; ++r)
            out << t->columns[size_t(c)].stringAt(r);
        return out;
    }
    // Report methods take the sign-in record and a from/to pair of wire dates, and the first
    // answer value is the report table.
    std::shared_ptr<const TableData> report(const QByteArray &token, const QString &method, const QDateTime &from, const QDateTime &to)
    {
        return callAs(token, method, {record(), day(from), day(to)}).at(0).toTable();
    }
    // Builds a RaporGetir request: the report number in the first two slots, 0 in the third, the
    // account (0 asks for all of the caller's accounts, as the receivables row uses), a "." string
    // and the two dates.
    QByteArray pdf(const QByteArray &token, int report, int carino, const QDate &from, const QDate &to)
    {
        const auto a = callAs(token, QStringLiteral("RaporGetir"), {WireValue::int32(report), WireValue::int32(report),
            WireValue::int32(0), WireValue::int32(carino), WireValue::string(QStringLiteral(".")),
            WireValue::dbl(toWireDate(from)), WireValue::dbl(toWireDate(to))});
        // The answer holds a declared length first and the byte stream second. On a mismatch a
        // marker text is returned instead, which then fails the %PDF- check and is printed by it.
        const QByteArray bytes = a.at(1).toStream();
        if (a.at(0).toInt64() != bytes.size())
            return "announced length differs";
        return bytes;
    }
};

// Looks a cell up by field name, so the assertions do not depend on the position of columns in the
// report.
QVariant cell(const TableData &t, const char *field, int row)
{
    return t.columns[size_t(t.columnIndex(field))].variantAt(row);
}

} // namespace

// Each slot constructs its own SalesDay, so tests never see each other's inserted orders or
// changed rows.
class TestSalespersonServer : public QObject {
    Q_OBJECT

private slots:
    // List numbers 1 to 7 with the account names representative 7's salesperson must see. List 3
    // holds orders 2 and 3 of account 12, yet names it once.
    void statusListsShowTheAccountsInThatState_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QStringList>("accounts");
        QTest::newRow("1 basket") << 1 << QStringList{"ILGAZ OTO", "ÖRNEK OTO"};
        QTest::newRow("2 received") << 2 << QStringList{"ÖRNEK OTO"};
        QTest::newRow("3 approved") << 3 << QStringList{"ÇINAR MOTOR"};
        QTest::newRow("4 seen") << 4 << QStringList{"ILGAZ OTO"};
        QTest::newRow("5 partly prepared") << 5 << QStringList{"ILGAZ OTO"};
        QTest::newRow("6 prepared") << 6 << QStringList{"ILGAZ OTO"};
        QTest::newRow("7 shipped") << 7 << QStringList{"ÖRNEK OTO"};
    }
    void statusListsShowTheAccountsInThatState()
    {
        QFETCH(int, list);
        QFETCH(QStringList, accounts);
        SalesDay s;
        // Exact list comparison: besides membership it checks order, and that the closed account
        // 11 and representative 8's account 20 are left out.
        QCOMPARE(s.names(s.salesperson, QStringLiteral("CariSepetVer"), {SalesDay::record(), WireValue::int32(list)}), accounts);
        // the other representative's salesperson sees only its own account
        const QStringList other = s.names(s.otherSalesperson, QStringLiteral("CariSepetVer"), {SalesDay::record(), WireValue::int32(list)});
        // For user 6 each list is either empty or holds only account 20, the single account of
        // representative 8.
        QVERIFY(other.isEmpty() || other == QStringList{"UZAK OTO"});
    }

    void theButtonsCountWhatTheListsHold()
    {
        SalesDay s;
        // Two baskets count for user 2: those of accounts 10 and 13. The closed 11 and
        // representative 8's 20 are excluded.
        QCOMPARE(s.callAs(s.salesperson, QStringLiteral("SepetSayisi"), {SalesDay::record()}).at(0).toInt32(), 2);
        // The counts come back as one wire object decoded into TTusSonuclari. Each count equals
        // the length of the matching list above, except Onaylandi, which counts orders rather than
        // accounts.
        const auto counts = TTusSonuclari::fromWire(*s.callAs(s.salesperson, QStringLiteral("TusSonuclariVer"), {SalesDay::record()}).at(0).toObject());
        QCOMPARE(counts->Alindi(), 1);
        QCOMPARE(counts->Goruldu(), 1);
        // Orders 2 and 3 both belong to account 12, which list 3 names only once.
        QCOMPARE(counts->Onaylandi(), 2); // two orders of one account
        QCOMPARE(counts->ParcaliHazirlandi(), 1);
        QCOMPARE(counts->Hazirlandi(), 1);
        QCOMPARE(counts->SevkEdildi(), 1);
        // The customer list's own counts agree with the buttons.
        const auto list = s.callAs(s.salesperson, QStringLiteral("CariAra"), {SalesDay::record(), WireValue::string({})}).at(0).toTable();
        int approved = 0;
        for (int r = 0; r < list->rowCount; ++r)
            approved += cell(*list, "ONAYLANDI", r).toInt();
        QCOMPARE(approved, counts->Onaylandi());

        // User 6 sees only account 20: one received order (order 8), no approved orders and one
        // basket.
        const auto other = TTusSonuclari::fromWire(*s.callAs(s.otherSalesperson, QStringLiteral("TusSonuclariVer"), {SalesDay::record()}).at(0).toObject());
        QCOMPARE(other->Alindi(), 1);
        QCOMPARE(other->Onaylandi(), 0);
        QCOMPARE(s.callAs(s.otherSalesperson, QStringLiteral("SepetSayisi"), {SalesDay::record()}).at(0).toInt32(), 1);
    }

    void unknownStatusListIsRefused()
    {
        SalesDay s;
        // 0 and 8 sit just outside the seven lists of the data table, and -1 checks a negative
        // number. Each must raise a MethodError whose message contains "Bilinmeyen".
        for (int n : {0, 8, -1}) {
            try {
                s.callAs(s.salesperson, QStringLiteral("CariSepetVer"), {SalesDay::record(), WireValue::int32(n)});
                // Reached only if the call returned normally instead of throwing.
                QFAIL("answered");
            } catch (const MethodError &e) {
                QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("Bilinmeyen")));
            }
        }
    }

    // A dealer has no customers to choose and no reports: every one of these answers empty.
    void aDealerGetsNothing()
    {
        SalesDay s;
        const QDateTime now = QDateTime::currentDateTime();
        // Method and parameter pairs; the two RaporGetir rows ask for report 6 of account 10 and
        // of all accounts (0).
        const std::vector<std::pair<QString, std::vector<WireValue>>> calls{
            {"CariAra", {SalesDay::record(), WireValue::string({})}},
            {"CariSepetVer", {SalesDay::record(), WireValue::int32(1)}},
            {"SepetSayisi", {SalesDay::record()}},
            {"TusSonuclariVer", {SalesDay::record()}},
            {"RaporAlinanSiparisler", {SalesDay::record(), SalesDay::day(now.addYears(-5)), SalesDay::day(now)}},
            {"RaporEnCokSatilanStoklar", {SalesDay::record(), SalesDay::day(now.addYears(-5)), SalesDay::day(now)}},
            {"RaporGetir", {WireValue::int32(6), WireValue::int32(6), WireValue::int32(1), WireValue::int32(10),
                WireValue::string({}), SalesDay::day(now), SalesDay::day(now)}},
            {"RaporGetir", {WireValue::int32(6), WireValue::int32(6), WireValue::int32(1), WireValue::int32(0),
                WireValue::string({}), SalesDay::day(now), SalesDay::day(now)}},
        };
        for (const auto &[method, params] : calls) {
            const auto answer = s.callAs(s.dealer, method, params);
            for (const WireValue &v : answer) {
                // Each wire type has its own empty form: a table with neither rows nor columns, a
                // null object, zero integers, an empty stream. Any other type returned fails the
                // test with the method name.
                switch (v.type()) {
                case WireType::Table: QVERIFY2(v.toTable()->rowCount == 0 && v.toTable()->columns.empty(), qPrintable(method)); break;
                case WireType::Object: QVERIFY2(v.isNullObject(), qPrintable(method)); break;
                case WireType::Int32: QCOMPARE(v.toInt32(), 0); break;
                case WireType::Int64: QCOMPARE(v.toInt64(), 0); break;
                case WireType::Stream: QVERIFY(v.toStream().isEmpty()); break;
                default: QFAIL(qPrintable(method));
                }
            }
        }
    }

    // An order sent at 23:59 on the last day is inside; one sent a minute before the first day
    // starts is not, nor one at midnight after the last day; the times the range carries do not
    // matter, only its days.
    void reportRangeIsWholeDays()
    {
        SalesDay s;
        const QDate today = QDate::currentDate();
        {
            // Times are relative to the current day so the test does not age: 30 at 23:59 today,
            // 31 one second before today starts, 32 at midnight after today, 33 at 09:00 today in
            // state 9.
            Db db(s.path);
            db.query("INSERT INTO siparisler (siparisno, carino, tarih, durum) VALUES (30, 12, ?, 1), (31, 12, ?, 1), (32, 13, ?, 2), "
                     "(33, 13, ?, 9)")
                .args(QDateTime(today, QTime(23, 59)).toString(Qt::ISODate), QDateTime(today.addDays(-1), QTime(23, 59, 59)).toString(Qt::ISODate),
                    QDateTime(today.addDays(1), QTime(0, 0)).toString(Qt::ISODate), QDateTime(today, QTime(9, 0)).toString(Qt::ISODate))
                .exec();
            // Order 30 holds 2 of stock 1 at 100 with ind1 10, and 5 of stock 3 at 70, both with
            // kdv 20. The others carry quantities of 50 or 100, so counting any of them would
            // visibly change the totals.
            db.execScript("INSERT INTO siparis_satirlari (siparisno, stokno, barkod, stokadi, miktar, birimfiyat, ind1, kdv) VALUES "
                          "(30, 1, 'A1', 'FREN BALATASI', 2, 100, 10, 20), (30, 3, 'A3', 'HAVA FİLTRESİ', 5, 70, 0, 20), "
                          "(31, 3, 'A3', 'HAVA FİLTRESİ', 50, 70, 0, 20), (32, 3, 'A3', 'HAVA FİLTRESİ', 50, 70, 0, 20), "
                          "(33, 3, 'A3', 'HAVA FİLTRESİ', 100, 70, 0, 20);");
        }
        // noon to 08:00 of the same day: still the whole day
        const auto orders = s.report(s.salesperson, QStringLiteral("RaporAlinanSiparisler"), QDateTime(today, QTime(12, 0)),
            QDateTime(today, QTime(8, 0)));
        // Although the range runs backwards from noon to 08:00, both ends are taken as whole days.
        // Only 30 and 33 fall inside, while 31 and 32 lie outside.
        QCOMPARE(orders->rowCount, 2); // 30, and the cancelled 33 is still an order taken
        // Order 30 is expected in row 1, with the cancelled 33 in row 0.
        QCOMPARE(cell(*orders, "IDNO", 1).toDouble(), 30.0);
        QCOMPARE(cell(*orders, "TARIH", 1).toDate(), today);
        QCOMPARE(cell(*orders, "SATICIADI", 1).toString(), QString("AYŞE KAYA"));
        QCOMPARE(cell(*orders, "CARIADI", 1).toString(), QString("ÇINAR MOTOR"));
        QCOMPARE(cell(*orders, "DURUM", 1).toString(), QString("ALINDI"));
        QCOMPARE(cell(*orders, "NETTUTAR", 1).toDouble(), 530.0); // 2 × 90 + 5 × 70
        // VERGI is 20% of the net, 530 × 0.20 = 106, and TUTAR is the net plus tax: 530 + 106 =
        // 636.
        QCOMPARE(cell(*orders, "VERGI", 1).toDouble(), 106.0);
        QCOMPARE(cell(*orders, "TUTAR", 1).toDouble(), 636.0);

        const auto stock = s.report(s.salesperson, QStringLiteral("RaporEnCokSatilanStoklar"), QDateTime(today, QTime(12, 0)),
            QDateTime(today, QTime(8, 0)));
        QCOMPARE(stock->rowCount, 2); // the cancelled order sold nothing
        // Stock A3 is expected ahead of A1 in the ranking.
        QCOMPARE(cell(*stock, "BARKOD", 0).toString(), QString("A3"));
        // Only order 30's 5 pieces of A3 count: 31 and 32 fall outside the day and 33 is
        // cancelled. TUTAR 420 is 5 × 70 = 350 plus 20% tax.
        QCOMPARE(cell(*stock, "MIKTAR", 0).toDouble(), 5.0);
        QCOMPARE(cell(*stock, "TUTAR", 0).toDouble(), 420.0);
        QCOMPARE(cell(*stock, "BARKOD", 1).toString(), QString("A1"));

        // the other representative's salesperson took none of these
        QCOMPARE(s.report(s.otherSalesperson, QStringLiteral("RaporAlinanSiparisler"), QDateTime(today, QTime(0, 0)),
                     QDateTime(today, QTime(0, 0)))->rowCount, 0);
    }

    // Renders every report column as name:type(size) and compares the joined text, so renaming,
    // retyping, resizing or reordering a field fails here.
    void reportsDeclareTheirFieldTypes()
    {
        SalesDay s;
        const QDateTime now = QDateTime::currentDateTime();
        const auto types = [&](const char *method) {
            QStringList out;
            // A one-day range at the current moment is enough, since only the column definitions
            // are inspected, not the rows.
            const auto table = s.report(s.salesperson, QString::fromLatin1(method), now, now);
            for (const Column &c : table->columns) {
                const FieldDef f = c.def();
                // A size is appended only when it is non-zero, which is why double, int32 and date
                // fields show no parentheses.
                out << QString(f.name + QLatin1Char(':') + fieldTypeName(f.type) + (f.size ? QStringLiteral("(%1)").arg(f.size) : QString()));
            }
            return out.join(QLatin1Char(' '));
        };
        QCOMPARE(types("RaporAlinanSiparisler"),
            QString("SATICIADI:string(50) IDNO:double CARINO:int32 TARIH:date KUR:string(5) KURTL:double VERENIDNO:int32 "
                    "KARGO:string(50) TESLIM:string(50) VEREN:string(50) CARIKOD:string(25) CARIADI:string(100) "
                    "DURUM:string(100) KARGOADI:string(50) VERGI:double NETTUTAR:double TUTAR:double"));
        QCOMPARE(types("RaporEnCokSatilanStoklar"),
            QString("BARKOD:string(50) KOD:string(50) ADI:string(100) DEPARTMAN:string(50) MIKTAR:double NETTUTAR:double "
                    "TLVERGI:double TUTAR:double"));
    }

    // Values are raw wire doubles, bypassing toWireDate: today + 1 against today + 0.99 puts the
    // start after the end, and 1e9 is beyond the calendar.
    void badRangesAreRefused_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("message");
        const double today = toWireDate(QDate::currentDate());
        QTest::newRow("start after end") << today + 1 << today + 0.99 << "Başlangıç tarihi bitiş tarihinden sonra olamaz.";
        QTest::newRow("beyond the calendar") << 1e9 << 1e9 << "Geçersiz tarih.";
    }
    void badRangesAreRefused()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QString, message);
        SalesDay s;
        // Both report methods must refuse the same range with exactly the same message text.
        for (const char *method : {"RaporAlinanSiparisler", "RaporEnCokSatilanStoklar"}) {
            try {
                s.callAs(s.salesperson, QString::fromLatin1(method), {SalesDay::record(), WireValue::dbl(from), WireValue::dbl(to)});
                QFAIL("answered");
            } catch (const MethodError &e) {
                QCOMPARE(QString::fromUtf8(e.what()), message);
            }
        }
    }

    void pdfReportsNameWhatTheyAreAbout_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<int>("account");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // Report 6 for account 10 after both movements: the 360 debit less the 120 credit leaves
        // 240 owed, and no other account's name may appear.
        QTest::newRow("6: the account's summary") << 6 << 10 << QDate(2026, 3, 1) << QDate(2026, 3, 1)
                                                  << QStringList{"CARİ ÖZETİ", "ÖRNEK OTO", "C10", "AYŞE KAYA", "240,00 BORÇLU"}
                                                  << QStringList{"ÇINAR MOTOR"};
        // A day between the invoice and the return: only the 360 debit counts, so 240 must not
        // appear.
        QTest::newRow("6: the summary on an earlier day") << 6 << 10 << QDate(2026, 2, 15) << QDate(2026, 2, 15)
                                                          << QStringList{"360,00 BORÇLU"} << QStringList{"240,00"};
        // Report 7 over the month of invoices 1 and 2: 300 bought, 100 returned, 200 net. Invoice
        // 3 falls outside the month, so its stock name must be absent.
        QTest::newRow("7: purchases and returns") << 7 << 10 << QDate(2026, 2, 1) << QDate(2026, 2, 28)
                                                  << QStringList{"CARİ ALIŞ SATIŞ TABLOSU", "ÖRNEK OTO", "FREN BALATASI", "300,00", "100,00", "200,00"}
                                                  << QStringList{"HAVA FİLTRESİ GEÇ"};
        // 12 owes 500 due 59 days before 2026-03-01 and 250 due that day; 13 owes nothing;
        // 20 is another representative's.
        QTest::newRow("6 for all: receivables by due date") << 6 << 0 << QDate(2026, 3, 1) << QDate(2026, 3, 1)
                                                             << QStringList{"CARİ TOPLU ALACAK VADELERİ", "ÇINAR MOTOR", "ÖRNEK OTO", "750,00"}
                                                             << QStringList{"ILGAZ OTO", "UZAK OTO"};
    }
    void pdfReportsNameWhatTheyAreAbout()
    {
        // Text is extracted by an external tool through test::pdfText. Without it the test fails
        // with an install hint rather than passing with nothing checked.
        QVERIFY2(test::pdfTextAvailable(), "pdftotext (poppler-utils) is missing: scripts/install-deps.sh");
        QFETCH(int, report);
        QFETCH(int, account);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        SalesDay s;
        const QByteArray pdf = s.pdf(s.salesperson, report, account, from, to);
        // On failure the first 40 bytes are printed, which shows the marker text pdf() returns on
        // a length mismatch.
        QVERIFY2(pdf.startsWith("%PDF-"), pdf.left(40).constData());
        const QString text = test::pdfText(pdf);
        // Matching is by substring on the extracted text, so amounts are written with the comma
        // decimal separator the PDF uses.
        for (const QString &p : present)
            QVERIFY2(text.contains(p), qPrintable(p + " not in:\n" + text));
        for (const QString &a : absent)
            QVERIFY2(!text.contains(a), qPrintable(a + " in:\n" + text));
    }

    void pdfReportsStayInScope()
    {
        SalesDay s;
        const QDate d(2026, 3, 1);
        // Out-of-scope requests answer an empty stream: user 6 asking about account 10, and user 2
        // asking about the closed 11 or about 20.
        QVERIFY(s.pdf(s.otherSalesperson, 6, 10, d, d).isEmpty());
        QVERIFY(s.pdf(s.otherSalesperson, 7, 10, d, d).isEmpty());
        QVERIFY(s.pdf(s.salesperson, 6, 11, d, d).isEmpty()); // closed
        QVERIFY(s.pdf(s.salesperson, 6, 20, d, d).isEmpty());
        // the other salesperson's receivables name only its own account
        if (test::pdfTextAvailable()) {
            const QString text = test::pdfText(s.pdf(s.otherSalesperson, 6, 0, d, d));
            QVERIFY(text.contains(QStringLiteral("UZAK OTO")));
            QVERIFY(!text.contains(QStringLiteral("ÖRNEK OTO")));
        }
    }
};

// Reports are rendered with fonts, which need the application object of a GUI.
QTEST_MAIN(TestSalespersonServer)
#include "tst_salesperson_server.moc"
