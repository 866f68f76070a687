/*
 * Implements an in-memory table dataset with a record cursor and a Field accessor per column.
 * Field reads go through the owning Dataset's current row, m_recNo, which is -1 when there are no
 * rows, so accessors yield empty or zero values then. load replaces the contents and rebuilds the
 * fields, while emptyDataSet drops the rows and keeps the columns. Navigation keeps m_recNo
 * clamped and maintains eof and bof. Changes are announced to observers, except while controls are
 * disabled; they then collapse into one reset sent at the last enableControls.
 */
#include "dataset.h"

#include "money.h"

#include <algorithm>

namespace dovrek {

const QString &Field::fieldName() const { return m_ds->column(m_index).def().name; }
FieldType Field::dataType() const { return m_ds->column(m_index).type(); }

bool Field::isNull() const
{
    return m_ds->m_recNo < 0 || m_ds->column(m_index).isNull(m_ds->m_recNo);
}

QVariant Field::value() const
{
    return m_ds->m_recNo < 0 ? QVariant() : m_ds->column(m_index).variantAt(m_ds->m_recNo);
}

// This truncates the 64-bit value to int.
int Field::asInteger() const { return int(asLargeInt()); }

qint64 Field::asLargeInt() const
{
    if (m_ds->m_recNo < 0)
        return 0;
    const Column &c = m_ds->column(m_index);
    if (c.type() == FieldType::String) {
        bool ok = false;
        const qint64 v = c.stringAt(m_ds->m_recNo).trimmed().toLongLong(&ok);
        // A blank string reads as 0, while non-numeric text throws. For example, " 42 " gives 42
        // and "abc" throws.
        if (!ok && !c.stringAt(m_ds->m_recNo).trimmed().isEmpty())
            throw DatasetError(QStringLiteral("'%1' is not a valid integer value").arg(c.stringAt(m_ds->m_recNo)).toStdString());
        return v;
    }
    return c.intAt(m_ds->m_recNo);
}

double Field::asFloat() const
{
    return m_ds->m_recNo < 0 ? 0.0 : m_ds->column(m_index).doubleAt(m_ds->m_recNo);
}

QString Field::asString() const
{
    return m_ds->m_recNo < 0 ? QString() : m_ds->column(m_index).stringAt(m_ds->m_recNo);
}

QString Field::displayText() const
{
    return m_ds->m_recNo < 0 ? QString() : m_ds->displayTextAt(m_ds->m_recNo, m_index);
}

void Field::setValue(const QVariant &v)
{
    // Writes go to the current row only after edit(); post() then sends the record notice.
    if (!m_ds->m_editing)
        throw DatasetError("Dataset not in edit or insert mode");
    if (!m_ds->m_table.columns[size_t(m_index)].setVariant(m_ds->m_recNo, v))
        throw DatasetError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(v.toString(), fieldName()).toStdString());
}

Dataset::Dataset() = default;
Dataset::~Dataset() = default;

void Dataset::load(const TableData &table)
{
    // The table is copied so that the moving overload does the consistency check and the swap.
    TableData copy = table;
    load(std::move(copy));
}

void Dataset::load(TableData &&table)
{
    if (!table.isConsistent())
        throw DatasetError("Columns of the table do not match its row count");
    // Display formats survive a reload of the same field, as they do on a persistent field. They
    // are taken by name while the old columns still name them: a field reads its name from the table.
    const auto formats = displayFormats();
    m_table = std::move(table);
    m_active = true;
    m_editing = false;
    rebuildFields(formats);
    first();
    notifyReset();
}

void Dataset::close()
{
    m_table = TableData{};
    m_fields.clear();
    m_active = false;
    m_editing = false;
    m_recNo = -1;
    m_eof = m_bof = true;
    notifyReset();
}

void Dataset::emptyDataSet()
{
    // Each column is replaced by an empty one of the same definition, so fields, names and display
    // formats stay while the rows go.
    for (auto &c : m_table.columns)
        c = Column(c.def());
    m_table.rowCount = 0;
    m_editing = false;
    first();
    notifyReset();
}

std::vector<std::pair<QString, QString>> Dataset::displayFormats() const
{
    std::vector<std::pair<QString, QString>> formats;
    for (const auto &f : m_fields)
        if (!f->displayFormat().isEmpty())
            formats.emplace_back(f->fieldName(), f->displayFormat());
    return formats;
}

void Dataset::rebuildFields(const std::vector<std::pair<QString, QString>> &formats)
{
    m_fields.clear();
    for (int i = 0; i < int(m_table.columns.size()); ++i)
        m_fields.push_back(std::make_unique<Field>(this, i));
    for (const auto &[name, fmt] : formats)
        if (Field *f = findField(name))
            f->setDisplayFormat(fmt);
}

Field *Dataset::findField(const QString &name)
{
    const int i = m_table.columnIndex(name);
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

Field &Dataset::fieldByName(const QString &name)
{
    if (Field *f = findField(name))
        return *f;
    throw DatasetError(QStringLiteral("Field '%1' not found").arg(name).toStdString());
}

void Dataset::setRecNo(int row)
{
    // With no rows the cursor is -1 and both flags are set. Otherwise the row is clamped, so
    // setRecNo(99) on 5 rows lands on row 4.
    if (m_table.rowCount == 0) {
        m_recNo = -1;
        m_eof = m_bof = true;
        return;
    }
    m_recNo = std::clamp(row, 0, m_table.rowCount - 1);
    m_eof = m_bof = false;
}

void Dataset::first()
{
    setRecNo(0);
    // first sets bof even on a non-empty table, which setRecNo alone does not.
    m_bof = true;
    m_eof = m_table.rowCount == 0;
}

void Dataset::last()
{
    setRecNo(m_table.rowCount - 1);
    m_eof = m_table.rowCount == 0;
}

void Dataset::next()
{
    // Stepping past the last row leaves the cursor on that row and only raises eof. A loop of
    // first(), !eof(), next() therefore visits each row once.
    if (m_recNo + 1 >= m_table.rowCount) {
        m_eof = true;
        return;
    }
    ++m_recNo;
    m_bof = false;
}

void Dataset::prior()
{
    // At the start the cursor stays on row 0 and only bof is raised.
    if (m_recNo <= 0) {
        m_bof = true;
        return;
    }
    --m_recNo;
    m_eof = false;
}

bool Dataset::locate(const QString &fieldName, const QVariant &value)
{
    const int col = m_table.columnIndex(fieldName);
    if (col < 0)
        throw DatasetError(QStringLiteral("Field '%1' not found").arg(fieldName).toStdString());
    const Column &c = m_table.columns[size_t(col)];
    // Any type other than String or Bytes is compared as a double. A value that does not convert
    // never matches, and neither does a null cell.
    const bool numeric = c.type() != FieldType::String && c.type() != FieldType::Bytes;
    for (int r = 0; r < m_table.rowCount; ++r) {
        bool match = false;
        if (numeric) {
            bool ok = false;
            const double want = value.toDouble(&ok);
            match = ok && !c.isNull(r) && c.doubleAt(r) == want;
        } else {
            match = c.stringAt(r) == value.toString();
        }
        if (match) {
            setRecNo(r);
            return true;
        }
    }
    return false;
}

void Dataset::edit()
{
    if (m_recNo < 0)
        throw DatasetError("Cannot perform this operation on an empty dataset");
    m_editing = true;
}

void Dataset::post()
{
    if (!m_editing)
        return;
    m_editing = false;
    notifyRecord(m_recNo);
}

void Dataset::disableControls() { ++m_disableCount; }

void Dataset::enableControls()
{
    // Unbalanced calls are ignored rather than letting the counter wrap.
    if (m_disableCount == 0)
        return;
    // Only the outermost enable flushes, and only if a change arrived meanwhile. For example, two
    // disables and one load notify nothing until the second enable.
    if (--m_disableCount == 0 && m_resetPending) {
        m_resetPending = false;
        notifyReset();
    }
}

void Dataset::addObserver(DatasetObserver *o)
{
    if (std::find(m_observers.begin(), m_observers.end(), o) == m_observers.end())
        m_observers.push_back(o);
}

void Dataset::removeObserver(DatasetObserver *o)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), o), m_observers.end());
}

QString Dataset::displayTextAt(int row, int col) const
{
    const Column &c = column(col);
    if (c.isNull(row))
        return {};
    const QString &fmt = m_fields[size_t(col)]->displayFormat();
    // A non-empty display format makes the cell format as a number, whatever the column type.
    if (!fmt.isEmpty())
        return formatFloat(fmt, c.doubleAt(row));
    return c.stringAt(row);
}

bool Dataset::setValueAt(int row, int col, const QVariant &v)
{
    if (!m_table.columns[size_t(col)].setVariant(row, v))
        return false;
    notifyRecord(row);
    return true;
}

void Dataset::notifyReset()
{
    if (m_disableCount > 0) {
        m_resetPending = true;
        return;
    }
    // The loop iterates over a copy, so an observer may add or remove observers during the call.
    const auto observers = m_observers;
    for (auto *o : observers)
        o->datasetReset();
}

void Dataset::notifyRecord(int row)
{
    if (m_disableCount > 0) {
        // A single-record change made while disabled becomes a full reset, since the pending flag
        // cannot tell which row changed.
        m_resetPending = true;
        return;
    }
    const auto observers = m_observers;
    for (auto *o : observers)
        o->recordChanged(row);
}

} // namespace dovrek
