/*
 * Unit tests for money formatting, rounding, the display-format pass over a dataset and two
 * dataset checks. Every expected string assumes the Turkish default locale set once in
 * initTestCase, so the decimal sign is a comma and groups are split by dots unless a locale is
 * passed in. Each data-driven slot pairs a _data table with a body that fetches one row and
 * compares a single call's result. The table helper builds in-memory TableData that the dataset
 * tests fill and hand to Dataset::load.
 */
#include "data/checks.h"
#include "data/dataset.h"
#include "data/money.h"

#include <QLocale>
#include <QTest>

using namespace dovrek;

namespace {
// Builds a TableData with one column per FieldDef, in the given order, and no rows; callers append
// values to each column and set rowCount themselves.
TableData table(std::initializer_list<FieldDef> defs)
{
    TableData t;
    for (const auto &d : defs)
        t.columns.emplace_back(d);
    return t;
}
} // namespace

class TestMoney : public QObject {
    Q_OBJECT

private slots:
    // Runs before every other slot, so every expected text below uses the Turkish separators.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void formatFloat_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("money zero") << kMoneyFormat << 0.0 << "0,00";
        QTest::newRow("money grouping") << kMoneyFormat << 1234567.891 << "1.234.567,89";
        // 2.125 is exact in binary, so this row checks half-away-from-zero rounding itself, for
        // the positive value and for the negative one on the next row.
        QTest::newRow("money half away") << kMoneyFormat << 2.125 << "2,13";
        QTest::newRow("money negative half") << kMoneyFormat << -2.125 << "-2,13";
        // As a double, 1.005 is stored slightly below 1.005, yet "1,01" is expected, so
        // formatFloat must not simply round the raw binary value.
        QTest::newRow("money decimal noise") << kMoneyFormat << 1.005 << "1,01";
        // The rounding carry adds a digit and a new group: 999.999 becomes 1000.00, shown as
        // "1.000,00".
        QTest::newRow("money carry") << kMoneyFormat << 999.999 << "1.000,00";
        // -0.001 rounds to zero and is expected without a minus sign.
        QTest::newRow("money small negative to zero") << kMoneyFormat << -0.001 << "0,00";
        QTest::newRow("money below one") << kMoneyFormat << 0.5 << "0,50";
        // Under this mask 0.5 has no leading zero (",50"), unlike the "0,50" that kMoneyFormat
        // gives on the row above.
        QTest::newRow("rounding mask below one") << QStringLiteral("#,###,##.00") << 0.5 << ",50";
        QTest::newRow("rounding mask thousands") << QStringLiteral("#,###,##.00") << 12345.678 << "12.345,68";
    }
    void formatFloat()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(dovrek::formatFloat(mask, value), text);
    }

    void formatFloatFollowsLocale()
    {
        // The explicit locale wins over the Turkish default, which swaps both separators.
        QCOMPARE(dovrek::formatFloat(kMoneyFormat, 1234.5, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("1,234.50"));
    }

    void generalFormat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 3.0 << "3";
        QTest::newRow("fraction") << 2.5 << "2,5";
        QTest::newRow("no grouping") << 1234567.0 << "1234567";
        QTest::newRow("negative") << -0.25 << "-0,25";
        // 0.1 + 0.2 is 0.30000000000000004 as a double, so "0,3" is expected only if the digits
        // beyond the fifteenth are dropped.
        QTest::newRow("fifteen digits") << 0.1 + 0.2 << "0,3";
    }
    void generalFormat()
    {
        QFETCH(double, value);
        // QTEST fetches the "text" column by name, so it needs no QFETCH of its own.
        QTEST(dovrek::FloatToStr(value), "text");
    }

    void rounding_data()
    {
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::newRow("exact half up") << 2.125 << 2.13;
        QTest::newRow("negative half away") << -2.125 << -2.13;
        QTest::newRow("below half") << 2.124 << 2.12;
        QTest::newRow("four times 12,5") << 4 * 12.5 << 50.0;
        // The sum 2.008 is rounded as a whole and goes up to 2.01.
        QTest::newRow("sum of two 1,004 kept") << 1.004 + 1.004 << 2.01;
        QTest::newRow("below one") << 0.5 << 0.5;
        QTest::newRow("thousands") << 12345.675 << 12345.68;
        QTest::newRow("zero") << 0.0 << 0.0;
    }
    void rounding()
    {
        QFETCH(double, in);
        QFETCH(double, out);
        // QCOMPARE on doubles is fuzzy in Qt, so each result must match the expected value only to
        // about twelve significant digits.
        QCOMPARE(SATIRTUTARCEVIR(in), out);
    }

    void paraDuzenleTouchesOnlyPlainDoubles()
    {
        Dataset ds;
        // Four columns of different types each hold one value. Only the plain Double column D is
        // expected to get kMoneyFormat; the Currency, Bcd and Int32 columns keep an empty display
        // format.
        TableData t = table({{QStringLiteral("D"), FieldType::Double},
                             {QStringLiteral("C"), FieldType::Currency},
                             {QStringLiteral("B"), FieldType::Bcd, 2},
                             {QStringLiteral("I"), FieldType::Int32}});
        t.columns[0].appendDouble(1234.5);
        t.columns[1].appendDouble(1234.5);
        t.columns[2].appendDouble(1234.5);
        t.columns[3].appendInt(1234);
        // rowCount is not derived from the columns, so it must be set to match the number of
        // values appended.
        t.rowCount = 1;
        ds.load(std::move(t));
        ParaDuzenle(ds);
        QCOMPARE(ds.fieldByName(QStringLiteral("D")).displayFormat(), kMoneyFormat);
        // displayText applies the new format under the Turkish default, so 1234.5 is shown as
        // "1.234,50".
        QCOMPARE(ds.fieldByName(QStringLiteral("D")).displayText(), QStringLiteral("1.234,50"));
        QVERIFY(ds.fieldByName(QStringLiteral("C")).displayFormat().isEmpty());
        QVERIFY(ds.fieldByName(QStringLiteral("B")).displayFormat().isEmpty());
        QVERIFY(ds.fieldByName(QStringLiteral("I")).displayFormat().isEmpty());
    }

    void checks_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QList<int>>("sec");
        QTest::addColumn<bool>("uygun");
        QTest::addColumn<bool>("gonderilecek");
        QTest::addColumn<int>("cursor");
        // Expected results per row: with no table or no rows both checks are false and the cursor
        // is -1; with SEC 0,0,2 the table counts as fit, nothing is to be sent and the cursor ends
        // on row 2; with SEC 0,1,1 something is to be sent and the cursor rests on row 1.
        QTest::newRow("closed") << false << QList<int>{} << false << false << -1;
        QTest::newRow("open, empty") << true << QList<int>{} << false << false << -1;
        QTest::newRow("none ticked") << true << QList<int>{0, 0, 2} << true << false << 2;
        QTest::newRow("second ticked") << true << QList<int>{0, 1, 1} << true << true << 1;
    }
    void checks()
    {
        QFETCH(bool, open);
        QFETCH(QList<int>, sec);
        QFETCH(bool, uygun);
        QFETCH(bool, gonderilecek);
        QFETCH(int, cursor);
        Dataset ds;
        // When open is false no table is loaded, so both checks run on an unopened Dataset.
        if (open) {
            TableData t = table({{QStringLiteral("SEC"), FieldType::Int32}});
            for (int s : sec)
                t.columns[0].appendInt(s);
            t.rowCount = int(sec.size());
            ds.load(std::move(t));
        }
        QCOMPARE(TableUygunmu(ds), uygun);
        QCOMPARE(GonderilecekVarmi(ds), gonderilecek);
        // The cursor is read after both checks, so it shows where they left it.
        QCOMPARE(ds.recNo(), cursor);
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
