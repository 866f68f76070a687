/*
 * Tests the quick-order list: pasted or file-read text becomes lines, a QuickOrderMatch table
 * answer is spread back onto the lines that were asked, and each line's state decides what is sent
 * and totalled. matchAnswer builds answers in the stock record's own column layout. states
 * flattens a whole list's outcome into one comparable string. The file tests cover text decoding
 * and reading a workbook's first sheet, using workbooks written on the fly with xlsxwriter.
 */
#include "client/quickorder/listfile.h"
#include "client/quickorder/quickorderlist.h"
#include "wire/stockrecord.h"

#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

using namespace dovrek;

namespace {

// One answer row: the SATIR index into the asked lines, plus the four stock fields the tests read.
struct Part {
    int satir;
    int stokno;
    const char *code;
    double net;
    double vatInclusive;
};

// A QuickOrderMatch answer: SATIR, then the stock record's fields, the named ones filled.
TableData matchAnswer(std::initializer_list<Part> parts)
{
    TableData t;
    t.columns.emplace_back(FieldDef{QStringLiteral("SATIR"), FieldType::Int32});
    for (const FieldDef &d : StockRecord::fields())
        t.columns.emplace_back(d);
    for (const Part &p : parts) {
        t.columns[0].appendInt(p.satir);
        for (int f = 0; f < StockRecord::FieldCount; ++f) {
            // Column 0 holds SATIR, so stock field f sits at f + 1; every column gets one value
            // per part, null when unnamed, so all columns stay the same length.
            Column &c = t.columns[size_t(f) + 1];
            if (f == StockRecord::STOK_STOKNO)
                c.appendInt(p.stokno);
            else if (f == StockRecord::BARKOD)
                c.appendString(QString::fromUtf8(p.code));
            else if (f == StockRecord::NETFIYAT)
                c.appendDouble(p.net);
            else if (f == StockRecord::KDVDAHIL)
                c.appendDouble(p.vatInclusive);
            else
                c.appendNull();
        }
    }
    t.rowCount = int(parts.size());
    return t;
}

// Each entry becomes "stokno/state", with an empty stokno when no part is attached; a matched line
// on stock 10 reads "10/4", a codeless problem line "/0".
QString states(const QuickOrderList &list)
{
    QStringList out;
    for (const QuickOrderEntry &e : list.entries())
        out << (e.part() ? QString::number(e.part()->stokno) : QString()) + QLatin1Char('/')
                + QString::number(int(e.state()));
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestQuickOrderList : public QObject {
    Q_OBJECT

private slots:
    void matchesGoToTheirLines()
    {
        QuickOrderList list;
        // The second argument gives one stock number per line; only the last names one (77), and
        // E5's two-part answer resolves to it.
        list.setLines(parsePastedList(QStringLiteral("A1;2\n;4\nB2;0\nC3;1\nD4;3\nE5;1")), {0, 0, 0, 0, 0, 77});
        // The line without a code is not asked for; the others are, in order.
        const std::vector<int> asked = list.entriesToMatch();
        // Asked holds list indexes, not line numbers: index 1, the codeless line, is skipped, so
        // SATIR 3 means asked[3], which is entry 4 (D4).
        QCOMPARE(asked, (std::vector<int>{0, 2, 3, 4, 5}));
        QCOMPARE(codesOf(list, asked), (QStringList{"A1", "B2", "C3", "D4", "E5"}));
        // Row SATIR i answers asked[i]: A1 one part, B2 one part (but quantity 0), C3 none,
        // D4 two parts, E5 two parts of which the order named 77. A row for no asked line is dropped.
        list.applyMatches(asked,
            matchAnswer({{0, 10, "A1", 10, 12}, {1, 20, "B2", 5, 6}, {3, 41, "D4", 1, 1}, {3, 42, "D-4", 1, 1},
                {4, 76, "E5", 1, 1}, {4, 77, "E-5", 1, 1}, {9, 99, "X", 1, 1}}));
        // States: 0 problem, 1 not asked, 2 not found, 3 ambiguous, 4 matched.
        QCOMPARE(states(list), QString("10/4 /0 20/0 /2 /3 77/4"));
        // Entries 3 and 4 are C3 and D4; entry 2, B2, has a part yet stays a problem because its
        // quantity is 0.
        QCOMPARE(entryStateText(list.entries()[3]), QString("Bulunamadı"));
        QCOMPARE(entryStateText(list.entries()[4]), QString("Birden fazla eşleşme"));
        QCOMPARE(entryStateText(list.entries()[2]), QString("Miktar en az 1 olmalı"));

        // Candidate 1 of the ambiguous D4 line is stock 42, the second part in its answer, so the
        // line turns matched.
        list.choose(4, 1);
        QCOMPARE(states(list), QString("10/4 /0 20/0 /2 42/4 77/4"));
        // Only matched lines go: the codeless line, B2 with quantity 0 and the unfound C3 are left
        // out, leaving A1, D4 and E5 in list order.
        const auto sent = list.linesToSend();
        QCOMPARE(sent.size(), size_t(3));
        QCOMPARE(sent[0].stokno, 10);
        QCOMPARE(sent[0].quantity, 2.0);
        QCOMPARE(sent[1].stokno, 42);
        QCOMPARE(sent[2].stokno, 77);
    }

    void editingALine()
    {
        QuickOrderList list;
        list.setLines(parsePastedList(QStringLiteral("A1;0\nB2;1")));
        list.applyMatches({0, 1}, matchAnswer({{0, 10, "A1", 10, 12}, {1, 20, "B2", 5, 6}}));
        // A mended quantity keeps the match; a changed code must be asked again.
        list.edit(0, QStringLiteral("A1"), QStringLiteral("3"));
        // The code is trimmed to "C3", and because it changed the match is dropped and the line
        // returns to not asked.
        list.edit(1, QStringLiteral(" C3 "), QStringLiteral(""));
        QCOMPARE(states(list), QString("10/4 /1"));
        QCOMPARE(list.entries()[1].line.quantity, 1);
        QCOMPARE(list.entriesToMatch(), std::vector<int>{1});
        // A quantity of 10001 turns even a matched line into a problem.
        list.edit(0, QStringLiteral("A1"), QStringLiteral("10001"));
        QCOMPARE(list.entries()[0].state(), EntryState::Problem);
        list.remove(0);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.entries()[0].line.code, QString("C3"));
    }

    void totalsCountOnlyTheLinesThatGo()
    {
        QuickOrderList list;
        list.setLines(parsePastedList(QStringLiteral("A1;3\nB2;2\nC3;0\nD4;1")));
        list.applyMatches({0, 1, 2, 3},
            matchAnswer({{0, 10, "A1", 0.335, 0.40}, {1, 20, "B2", 1000.005, 1200.01}, {2, 30, "C3", 5, 6}}));
        const QuickOrderTotals t = list.totals();
        // All four lines count, but only A1 and B2 are matched: C3 has quantity 0 and D4 no row,
        // so pieces are 3 + 2 = 5.
        QCOMPARE(t.lines, 4);
        QCOMPARE(t.matched, 2);
        QCOMPARE(t.pieces, 5);
        // Each line rounded to kuruş, then summed: 1,01 (3 × 0,335) + 2.000,01.
        QCOMPARE(t.net, 2001.02);
        // With the same per-line rounding, 3 × 0,40 = 1,20 and 2 × 1200,01 = 2400,02, giving
        // 2401,22.
        QCOMPARE(t.vatInclusive, 2401.22);
    }

    void listFilesInTheirEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-8") << QByteArray("KAPAK ŞİŞ;1") << "KAPAK ŞİŞ;1";
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBFKOD;1") << "KOD;1";
        // The UTF-16 bytes contain NULs, so the length 8 is passed explicitly; otherwise the array
        // would end at the first NUL.
        QTest::newRow("UTF-16 of Excel's Unicode text") << QByteArray("\xFF\xFE"
                                                                      "A\0;\0\x1E\x01",
            8) << "A;Ğ";
        QTest::newRow("Turkish Windows code page") << QByteArray("\xDE\xDD\xD0 \xFE\xFD\xF0;2") << "ŞİĞ şığ;2";
    }
    void listFilesInTheirEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(listFileText(bytes), text);
    }

    void readsTheFirstSheetOfAWorkbook()
    {
        QTemporaryDir dir;
        const QByteArray file = dir.filePath("liste.xlsx").toUtf8();
        lxw_workbook *book = workbook_new(file.constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Liste");
        lxw_worksheet *other = workbook_add_worksheet(book, "Başka");
        worksheet_write_string(sheet, 0, 0, "Kod", nullptr);
        worksheet_write_string(sheet, 0, 1, "Adet", nullptr);
        worksheet_write_string(sheet, 1, 0, "04E-115-561", nullptr);
        worksheet_write_number(sheet, 1, 1, 2, nullptr);
        worksheet_write_number(sheet, 2, 0, 8691234567890.0, nullptr); // a barcode typed as a number
        worksheet_write_number(sheet, 2, 2, 4, nullptr);               // a column left empty between
        worksheet_write_string(sheet, 4, 0, "ÇAMURLUK SOL", nullptr);
        worksheet_write_string(other, 0, 0, "YOK", nullptr);
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);

        QString error;
        const auto text = readListFile(dir.filePath("liste.xlsx"), &error);
        QVERIFY2(text, qPrintable(error));
        // Cells are joined by tabs and rows by newlines: the empty fourth row is dropped, the
        // empty third column leaves two tabs, and the number returns without fraction or exponent.
        QCOMPARE(*text, QString("Kod\tAdet\n04E-115-561\t2\n8691234567890\t\t4\nÇAMURLUK SOL"));
        const auto lines = parsePastedList(*text);
        // Four text rows give three lines; the barcode row is lines[1], its quantity read from the
        // column past the empty one.
        QCOMPARE(lines.size(), size_t(3));
        QCOMPARE(lines[1].code, QString("8691234567890"));
        QCOMPARE(lines[1].quantity, 4);
    }

    void unreadableFilesAreToldWhy()
    {
        QTemporaryDir dir;
        const auto write = [&dir](const char *name, const QByteArray &bytes) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            return f.fileName();
        };
        QString error;
        QVERIFY(!readListFile(write("bozuk.xlsx", QByteArray("PK\x03\x04 kesik")), &error));
        QVERIFY(error.contains("Excel dosyası okunamadı"));
        QVERIFY(!readListFile(write("eski.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")), &error));
        QVERIFY(error.contains(".xls"));
        QVERIFY(!readListFile(dir.filePath("yok.csv"), &error));
        QVERIFY(error.contains("yok.csv"));
    }
};

// Builds a main with no GUI application object; the .moc include is needed because the test class
// declares Q_OBJECT in this .cpp file.
QTEST_GUILESS_MAIN(TestQuickOrderList)
#include "tst_quick_order_list.moc"
