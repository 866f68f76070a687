/*
 * Fills a shared TableData whose columns come from the given field definitions, either from every
 * remaining row of a Query or from one QVariant list per call. Each row appends exactly one value
 * or null to every column and then raises rowCount, which keeps all columns the same length.
 * Values are converted according to each column's FieldType.
 */
#include "tablebuilder.h"

#include "storage/db.h"

#include <QDateTime>

namespace dovrek::server {

TableBuilder::TableBuilder(std::vector<FieldDef> fields)
    : m_table(std::make_shared<TableData>())
{
    for (const FieldDef &f : fields)
        m_table->columns.emplace_back(f);
}

TableBuilder &TableBuilder::fromQuery(Query &query)
{
    auto &columns = m_table->columns;
    // Column i is read from result column i, so the SELECT must list its columns in field order.
    while (query.next()) {
        for (size_t i = 0; i < columns.size(); ++i) {
            Column &c = columns[i];
            const int col = int(i);
            if (query.isNull(col)) {
                c.appendNull();
                continue;
            }
            switch (c.type()) {
            case FieldType::Int32:
            case FieldType::Int64:
            case FieldType::Boolean:
                c.appendInt(query.toInt64(col));
                break;
            case FieldType::Double:
                c.appendDouble(query.toDouble(col));
                break;
            case FieldType::Currency:
            case FieldType::Bcd:
                // The real value is stored as an integer scaled by the column's factor; with a
                // factor of 100, 12.345 becomes qRound64(1234.5) = 1235.
                c.appendInt(qRound64(query.toDouble(col) * double(Column::scaleFactor(c.def()))));
                break;
            case FieldType::String:
                c.appendString(query.toString(col));
                break;
            case FieldType::Date: {
                // Only the first ten characters are parsed, so a date text followed by a time
                // still reads as a date, stored as its Julian day.
                const QDate d = QDate::fromString(query.toString(col).left(10), Qt::ISODate);
                d.isValid() ? c.appendInt(d.toJulianDay()) : c.appendNull();
                break;
            }
            case FieldType::DateTime: {
                QDateTime dt = QDateTime::fromString(query.toString(col), Qt::ISODate);
                // Text that fails ISO parsing falls back to its date part at midnight UTC; if that
                // also fails, the value becomes null.
                if (!dt.isValid())
                    dt = QDateTime(QDate::fromString(query.toString(col).left(10), Qt::ISODate), QTime(0, 0), Qt::UTC);
                else
                    dt.setTimeSpec(Qt::UTC); // wall clock: the stored text is taken as it reads
                // Stored as milliseconds since the epoch of the UTC reading.
                dt.isValid() ? c.appendInt(dt.toMSecsSinceEpoch()) : c.appendNull();
                break;
            }
            case FieldType::Bytes:
                c.appendBytes(query.toBlob(col));
                break;
            }
        }
        ++m_table->rowCount;
    }
    return *this;
}

TableBuilder &TableBuilder::addRow(const std::vector<QVariant> &values)
{
    auto &columns = m_table->columns;
    for (size_t i = 0; i < columns.size(); ++i) {
        Column &c = columns[i];
        // Fewer values than fields leaves the trailing columns null.
        const QVariant v = i < values.size() ? values[i] : QVariant();
        if (!v.isValid() || v.isNull()) {
            c.appendNull();
            continue;
        }
        // A null slot is appended first and then overwritten, so the conversion from the variant
        // is left to the Column's setVariant.
        c.appendNull();
        c.setVariant(c.size() - 1, v);
    }
    ++m_table->rowCount;
    return *this;
}

} // namespace dovrek::server
