/*
 * Tests parsePastedList, which turns pasted text into numbered lines of code and quantity, and
 * lineProblemText, which gives each problem its message. Table rows are checked through describe,
 * which flattens a whole result into one string so that each case is a single QCOMPARE; problems
 * appear as the enum numbers listed in the table's comment. The cases cover tab, semicolon, comma
 * and blank separators, header lines, quoting, a byte order mark, three kinds of line end and the
 * limits on the quantity.
 */
#include "data/pastedlist.h"

#include <QTest>

using namespace dovrek;

namespace {

// A parsed list written compactly: "line:code=quantity" per line, a problem as "!n" instead of the
// quantity (its enum value), lines joined by " | ".
QString describe(const std::vector<PastedLine> &lines)
{
    QStringList out;
    for (const PastedLine &l : lines) {
        const QString what =
            l.problem == LineProblem::None ? QString::number(l.quantity) : QStringLiteral("!%1").arg(int(l.problem));
        // The two-argument arg fills %2 and %3 in one pass, so a code that itself contains "%3" is
        // not substituted a second time.
        out << QStringLiteral("%1:%2=%3").arg(l.lineNumber).arg(l.code, what);
    }
    return out.join(QStringLiteral(" | "));
}

} // namespace

class TestPastedList : public QObject {
    Q_OBJECT

private slots:
    void parsesPastedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lines");
        // Problems: 1 no code, 2 not a number, 3 not whole, 4 below one, 5 above the maximum.
        QTest::newRow("tab, from a spreadsheet") << "04E115561\t2\nX-9\t10\n"
                                                 << "1:04E115561=2 | 2:X-9=10";
        QTest::newRow("semicolon with header") << "Kod;Miktar\r\n04E-115-561;3\r\n"
                                               << "2:04E-115-561=3";
        QTest::newRow("tab header with Turkish letters") << "Parça No\tAdet\n1K0 698 151\t1"
                                                         << "2:1K0 698 151=1";
        QTest::newRow("comma") << "04E115561,4\nA1,1"
                               << "1:04E115561=4 | 2:A1=1";
        // With a comma separator the quantity is the rest of the line: "2,0" is read with a
        // decimal comma as 2, while "2,5" is not whole and gives problem 3.
        QTest::newRow("comma with a decimal comma") << "A1,2,0\nA3,2,5"
                                                    << "1:A1=2 | 2:A3=!3";
        QTest::newRow("semicolon with a decimal comma") << "A1;3,00"
                                                        << "1:A1=3";
        QTest::newRow("blanks: the last word is the quantity") << "1K0 698 151   4\n04E-115-561 2"
                                                               << "1:1K0 698 151=4 | 2:04E-115-561=2";
        // When the last word is not a number, the whole line is taken as the code and the quantity
        // defaults to one.
        QTest::newRow("blanks without a quantity: one piece") << "04E115561\n1K0 698 151 A"
                                                              << "1:04E115561=1 | 2:1K0 698 151 A=1";
        QTest::newRow("empty and blank lines skipped") << "\n  \nA1;1\n\n\t\nA3;2\n"
                                                       << "3:A1=1 | 6:A3=2";
        QTest::newRow("a code with dashes and blanks around") << "  04E-115-561 ;  7 "
                                                              << "1:04E-115-561=7";
        QTest::newRow("quoted cells") << "\"04E-115-561\";\"2\"\n\"A;B\";1"
                                      << "1:04E-115-561=2 | 2:A;B=1";
        // When there are more cells, the last cell is the quantity. For A3 the trailing cells are
        // empty, which gives problem 2, not a default of one piece.
        QTest::newRow("more columns: the quantity is the last") << "A1\tFREN BALATASI\t5\nA3\tHAVA\t\t"
                                                                << "1:A1=5 | 2:A3=!2";
        QTest::newRow("byte order mark of a file") << QString(QChar(0xFEFF)) + "Kod;Adet\nA1;1"
                                                   << "2:A1=1";
        // A header is recognised only on the first line; on a later line it is data, and its
        // quantity "Miktar" is not a number.
        QTest::newRow("a header only on the first line") << "A1;1\nKod;Miktar"
                                                         << "1:A1=1 | 2:Kod=!2";
        QTest::newRow("zero") << "A1;0"
                              << "1:A1=!4";
        QTest::newRow("negative") << "A1;-3"
                                  << "1:A1=!4";
        // The limit is inclusive and holds both plain and with a dot grouping the thousands; the
        // next row shows 10001 rejected in both forms.
        QTest::newRow("10,000 is the most") << "A1;10000\nA3;10.000"
                                            << "1:A1=10000 | 2:A3=10000";
        QTest::newRow("10,001") << "A1;10001\nA3;10.001"
                                << "1:A1=!5 | 2:A3=!5";
        // Twenty digits exceed any 64-bit integer, yet the line must report problem 5 rather than
        // wrap around or read as not a number.
        QTest::newRow("a huge number does not overflow") << "A1;99999999999999999999"
                                                         << "1:A1=!5";
        QTest::newRow("text") << "A1;iki\nA3;2x"
                              << "1:A1=!2 | 2:A3=!2";
        // A dot followed by one digit is a decimal point, unlike "10.000" above: 2.0 is whole and
        // 1.5 is not.
        QTest::newRow("a decimal point") << "A1;2.0\nA3;1.5"
                                         << "1:A1=2 | 2:A3=!3";
        // Dot grouping and a decimal comma together: 1.000,00 reads as 1000.
        QTest::newRow("grouped thousands with decimals") << "A1;1.000,00"
                                                         << "1:A1=1000";
        // An empty code gives problem 1, and describe shows it as "1:=!1".
        QTest::newRow("a quantity without a code") << ";5"
                                                   << "1:=!1";
        QTest::newRow("old Mac line ends") << "A1;1\rA3;2"
                                           << "1:A1=1 | 2:A3=2";
        // Empty input gives no lines, so describe joins nothing into an empty string.
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void parsesPastedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, lines);
        QCOMPARE(describe(parsePastedList(text)), lines);
    }

    void linesKeepWhatWasTyped()
    {
        // quantityText keeps the cell exactly as typed ("2,0") even though quantity is read as 2.
        const auto lines = parsePastedList(QStringLiteral("A1;2,0\nA3"));
        QCOMPARE(lines.size(), size_t(2));
        QCOMPARE(lines[0].quantityText, QStringLiteral("2,0"));
        QCOMPARE(lines[1].quantityText, QString()); // no quantity typed: one piece
        QCOMPARE(lines[1].quantity, 1);
    }

    void everyProblemHasATurkishText()
    {
        // None must have no text, while each of the five real problems must have one.
        QVERIFY(lineProblemText(LineProblem::None).isEmpty());
        for (auto p : {LineProblem::NoCode, LineProblem::NotANumber, LineProblem::NotWhole, LineProblem::BelowOne,
                 LineProblem::AboveMaximum})
            QVERIFY(!lineProblemText(p).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPastedList)
#include "tst_pastedlist.moc"
