/*
 * Unit tests for Dataset, a cursor over a loaded TableData with typed Field access. Most cases
 * load a four-column, three-row sample with one null price. They then move the cursor, locate
 * rows, edit and post, while a Recorder observer counts resets and record changes. Other cases
 * check what emptying or reloading keeps, namely structure and display formats matched by field
 * name. They also check that an inconsistent table is refused without replacing the loaded data,
 * and that each field type round-trips through Column::setVariant and variantAt.
 */
#include "data/dataset.h"

#include <QTest>

using namespace dovrek;

namespace {

// STOKNO is 10/20/30, ADI is BALATA/FILTRE/DISK, FIYAT is 1.5/3.0/4.5 and TARIH holds three
// consecutive days; FIYAT of row 1 is then set null, so its 3.0 is never read.
TableData sample()
{
    TableData t;
    t.columns.emplace_back(FieldDef{QStringLiteral("STOKNO"), FieldType::Int32});
    t.columns.emplace_back(FieldDef{QStringLiteral("ADI"), FieldType::String});
    t.columns.emplace_back(FieldDef{QStringLiteral("FIYAT"), FieldType::Double});
    t.columns.emplace_back(FieldDef{QStringLiteral("TARIH"), FieldType::Date});
    const int nos[] = {10, 20, 30};
    const char *names[] = {"BALATA", "FILTRE", "DISK"};
    for (int i = 0; i < 3; ++i) {
        t.columns[0].appendInt(nos[i]);
        t.columns[1].appendString(QString::fromLatin1(names[i]));
        t.columns[2].appendDouble(1.5 * (i + 1));
        t.columns[3].appendInt(QDate(2026, 1, i + 1).toJulianDay());
    }
    t.columns[2].setNull(1, true);
    t.rowCount = 3;
    return t;
}

// Counts datasetReset calls and records, in order, each row passed to recordChanged.
struct Recorder : DatasetObserver {
    int resets = 0;
    QList<int> records;
    void datasetReset() override { ++resets; }
    void recordChanged(int row) override { records << row; }
};

} // namespace

class TestDataset : public QObject {
    Q_OBJECT

private slots:
    // The cursor sits on record 0 right after load, and the first/eof/next loop visits every row
    // in order.
    void loadAndCursor()
    {
        Dataset ds;
        QVERIFY(!ds.active());
        ds.load(sample());
        QVERIFY(ds.active());
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.recNo(), 0);
        QStringList seen;
        for (ds.first(); !ds.eof(); ds.next())
            seen << ds.fieldByName(QStringLiteral("ADI")).asString();
        QCOMPARE(seen, (QStringList{"BALATA", "FILTRE", "DISK"}));
        QCOMPARE(ds.recNo(), 2); // eof leaves the cursor on the last record
        // value() of a Date field gives a QDate, built from the Julian day stored in the column.
        QCOMPARE(ds.fieldByName(QStringLiteral("TARIH")).value().toDate(), QDate(2026, 1, 3));
    }

    // Row 1's price is null: asFloat gives 0.0, but value() gives an invalid QVariant, so telling
    // null from zero needs isNull or value().
    void nullsReadAsZero()
    {
        Dataset ds;
        ds.load(sample());
        ds.setRecNo(1);
        Field &f = ds.fieldByName(QStringLiteral("FIYAT"));
        QVERIFY(f.isNull());
        QCOMPARE(f.asFloat(), 0.0);
        QVERIFY(!f.value().isValid());
    }

    // Each row gives a field name, the value sought, whether it is found and the cursor expected
    // afterwards; the text "20" matches the integer 20, and a miss leaves the cursor on row 0.
    void locate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("row");
        QTest::newRow("integer") << "STOKNO" << QVariant(30) << true << 2;
        QTest::newRow("integer given as text") << "STOKNO" << QVariant(QStringLiteral("20")) << true << 1;
        QTest::newRow("string") << "ADI" << QVariant(QStringLiteral("FILTRE")) << true << 1;
        QTest::newRow("case of field name ignored") << "adi" << QVariant(QStringLiteral("DISK")) << true << 2;
        QTest::newRow("missing keeps cursor") << "STOKNO" << QVariant(99) << false << 0;
    }
    void locate()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, found);
        QFETCH(int, row);
        Dataset ds;
        ds.load(sample());
        QCOMPARE(ds.locate(field, value), found);
        QCOMPARE(ds.recNo(), row);
    }

    // An unknown field name throws, where an unmatched value only returns false.
    void locateUnknownFieldThrows()
    {
        Dataset ds;
        ds.load(sample());
        QVERIFY_THROWS_EXCEPTION(DatasetError, ds.locate(QStringLiteral("YOK"), 1));
    }

    // Writing outside edit throws; after edit, setAsInteger notifies nothing until post, which
    // reports the current row once.
    void editAndPostNotifiesOnce()
    {
        Dataset ds;
        Recorder r;
        ds.addObserver(&r);
        ds.load(sample());
        QCOMPARE(r.resets, 1);
        ds.setRecNo(2);
        QVERIFY_THROWS_EXCEPTION(DatasetError, ds.fieldByName(QStringLiteral("STOKNO")).setAsInteger(1));
        ds.edit();
        ds.fieldByName(QStringLiteral("STOKNO")).setAsInteger(31);
        QVERIFY(r.records.isEmpty());
        ds.post();
        QCOMPARE(r.records, QList<int>{2});
        QCOMPARE(ds.fieldByName(QStringLiteral("STOKNO")).asInteger(), 31);
        ds.removeObserver(&r);
    }

    // While controls are disabled, loads, edits and posts notify nothing; enableControls then
    // sends a single reset and no record change.
    void disabledControlsDeferToOneReset()
    {
        Dataset ds;
        Recorder r;
        ds.addObserver(&r);
        ds.disableControls();
        ds.load(sample());
        ds.edit();
        ds.fieldByName(QStringLiteral("ADI")).setAsString(QStringLiteral("X"));
        ds.post();
        ds.load(sample());
        QCOMPARE(r.resets, 0);
        QVERIFY(r.records.isEmpty());
        ds.enableControls();
        QCOMPARE(r.resets, 1);
        ds.removeObserver(&r);
    }

    // emptyDataSet removes the rows but keeps the dataset active and its fields defined; with no
    // rows, recNo is -1 and eof is true.
    void emptyKeepsStructureAndFormats()
    {
        Dataset ds;
        ds.load(sample());
        ds.fieldByName(QStringLiteral("FIYAT")).setDisplayFormat(QStringLiteral("#,###,##0.00"));
        ds.emptyDataSet();
        QVERIFY(ds.active());
        QCOMPARE(ds.recordCount(), 0);
        QCOMPARE(ds.recNo(), -1);
        QVERIFY(ds.eof());
        QCOMPARE(ds.fieldByName(QStringLiteral("FIYAT")).displayFormat(), QStringLiteral("#,###,##0.00"));
        // a reload of the same fields keeps their display format
        ds.load(sample());
        QCOMPARE(ds.fieldByName(QStringLiteral("FIYAT")).displayFormat(), QStringLiteral("#,###,##0.00"));
    }

    void reloadWithOtherFieldsKeepsFormatsByName()
    {
        Dataset ds;
        ds.load(sample());
        ds.fieldByName(QStringLiteral("FIYAT")).setDisplayFormat(QStringLiteral("#,###,##0.00"));
        // Fewer fields, in another order: FIYAT keeps its format, the field now at its place does not.
        TableData t;
        t.columns.emplace_back(FieldDef{QStringLiteral("FIYAT"), FieldType::Double});
        t.columns.emplace_back(FieldDef{QStringLiteral("ADI"), FieldType::String});
        t.columns[0].appendDouble(1234.5);
        t.columns[1].appendString(QStringLiteral("DISK"));
        t.rowCount = 1;
        ds.load(t);
        QCOMPARE(ds.fieldByName(QStringLiteral("FIYAT")).displayFormat(), QStringLiteral("#,###,##0.00"));
        QVERIFY(ds.fieldByName(QStringLiteral("ADI")).displayFormat().isEmpty());
        // A reload whose only field is unrelated to the earlier ones keeps no format.
        TableData one;
        one.columns.emplace_back(FieldDef{QStringLiteral("KOD"), FieldType::String});
        ds.load(one);
        QCOMPARE(ds.fieldCount(), 1);
        QVERIFY(ds.fields(0)->displayFormat().isEmpty());
    }

    void inconsistentTableRefusedAndNothingLoaded()
    {
        Dataset ds;
        ds.load(sample());
        TableData bad = sample();
        // A fourth ADI cell makes that column longer than rowCount 3, so load throws and the
        // earlier three rows remain.
        bad.columns[1].appendString(QStringLiteral("EXTRA"));
        QVERIFY_THROWS_EXCEPTION(DatasetError, ds.load(std::move(bad)));
        QCOMPARE(ds.recordCount(), 3);
    }

    void typedValuesRoundTrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("int32") << int(FieldType::Int32) << QVariant(-7);
        QTest::newRow("int64") << int(FieldType::Int64) << QVariant(qlonglong(1) << 40);
        QTest::newRow("double") << int(FieldType::Double) << QVariant(0.1);
        QTest::newRow("currency") << int(FieldType::Currency) << QVariant(12.3456);
        QTest::newRow("string") << int(FieldType::String) << QVariant(QStringLiteral("ŞÇĞ"));
        QTest::newRow("date") << int(FieldType::Date) << QVariant(QDate(1999, 12, 31));
        QTest::newRow("datetime") << int(FieldType::DateTime) << QVariant(QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6, 7), Qt::UTC));
        QTest::newRow("boolean") << int(FieldType::Boolean) << QVariant(true);
        QTest::newRow("bytes") << int(FieldType::Bytes) << QVariant(QByteArray("\x00\xff", 2));
    }
    void typedValuesRoundTrip()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        // The column starts with one null cell; setVariant must fill it, clear the null flag and
        // give back an equal QVariant.
        Column c(FieldDef{QStringLiteral("X"), FieldType(type)});
        c.appendNull();
        QVERIFY(c.setVariant(0, value));
        QVERIFY(!c.isNull(0));
        QCOMPARE(c.variantAt(0), value);
    }
};

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
