/*
 * Keeps each table column as one typed vector inside a variant, held by a shared pointer and
 * copied on the first write while shared. A byte vector created on demand marks null rows; an
 * empty one means no row is null. The append, read and setVariant methods convert between the
 * caller's type and the storage chosen by storageFor, scaling Currency and Bcd values by
 * scaleFactor. TableData looks up columns by name and checks that every column matches its row
 * count.
 */
#include "tabledata.h"

#include <QTimeZone>

#include <cmath>

namespace dovrek {

namespace {
// Overloaded merges lambdas into one visitor, so std::visit picks the lambda that matches the
// vector type held.
template<class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template<class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Date and Boolean share int32 storage with Int32, while Currency, Bcd and DateTime share int64
// storage with Int64.
Column::Storage storageFor(FieldType t)
{
    switch (t) {
    case FieldType::Int32:
    case FieldType::Date:
    case FieldType::Boolean:
        return std::vector<int32_t>{};
    case FieldType::Int64:
    case FieldType::Currency:
    case FieldType::Bcd:
    case FieldType::DateTime:
        return std::vector<int64_t>{};
    case FieldType::Double:
        return std::vector<double>{};
    case FieldType::String:
        return std::vector<QString>{};
    case FieldType::Bytes:
        return std::vector<QByteArray>{};
    }
    // Reached only for a value outside the enumerators; string storage is the fallback.
    return std::vector<QString>{};
}

constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
} // namespace

Column::Column(const FieldDef &def)
    : m_def(def)
    , m_data(std::make_shared<Storage>(storageFor(def.type)))
{
}

Column::Column(const FieldDef &def, Storage values, std::vector<uint8_t> nulls)
    : m_def(def)
    , m_data(std::make_shared<Storage>(std::move(values)))
    , m_nulls(std::move(nulls))
{
    // In debug builds the values must have the storage kind of the type, and the null flags must
    // be absent or one per row.
    Q_ASSERT(m_data->index() == storageFor(def.type).index());
    Q_ASSERT(m_nulls.empty() || int(m_nulls.size()) == size());
}

Column::Storage &Column::data()
{
    // Copy-on-write: while another Column shares the storage, a private copy is made first. Every
    // method that changes values reaches the vector through here, while readers use *m_data
    // directly.
    if (m_data.use_count() > 1)
        m_data = std::make_shared<Storage>(*m_data);
    return *m_data;
}

int64_t Column::scaleFactor(const FieldDef &def)
{
    if (def.type == FieldType::Currency)
        return 10000;
    // A scale outside 0 to 8 is clamped: scale 2 gives 100, and scale 12 gives 10^8.
    if (def.type == FieldType::Bcd)
        return kPow10[qBound(0, def.scale, 8)];
    return 1;
}

int Column::size() const
{
    return std::visit([](const auto &v) { return int(v.size()); }, *m_data);
}

void Column::reserve(int n)
{
    std::visit([n](auto &v) { v.reserve(size_t(n)); }, data());
}

void Column::setNull(int row, bool null)
{
    // Clearing a flag when none exist does nothing; the first null creates zero flags for every
    // row, then marks this one.
    if (!null && m_nulls.empty())
        return;
    if (m_nulls.empty())
        m_nulls.assign(size_t(size()), 0);
    m_nulls[size_t(row)] = null ? 1 : 0;
}

void Column::appendNull()
{
    const int row = size();
    // A null row still gets a default element, so every vector keeps one element per row.
    std::visit([](auto &v) { v.emplace_back(); }, data());
    if (m_nulls.empty())
        m_nulls.assign(size_t(row), 0);
    m_nulls.push_back(1);
}

void Column::appendInt(int64_t x)
{
    // x goes in unscaled, so for Currency and Bcd it is taken as the stored fixed-point count.
    std::visit(Overloaded{
                   [x](std::vector<int32_t> &v) { v.push_back(int32_t(x)); },
                   [x](std::vector<int64_t> &v) { v.push_back(x); },
                   [x](std::vector<double> &v) { v.push_back(double(x)); },
                   [x](std::vector<QString> &v) { v.push_back(QString::number(x)); },
                   [x](std::vector<QByteArray> &v) { v.push_back(QByteArray::number(qlonglong(x))); },
               },
               data());
    // A flag is pushed only once the null vector exists, keeping one flag per row.
    if (!m_nulls.empty())
        m_nulls.push_back(0);
}

void Column::appendDouble(double x)
{
    // Currency 12.345 is stored as llround(12.345 * 10000) = 123450, while Int64 and DateTime have
    // factor 1.
    const int64_t f = scaleFactor(m_def);
    std::visit(Overloaded{
                   [x](std::vector<int32_t> &v) { v.push_back(int32_t(std::llround(x))); },
                   [x, f](std::vector<int64_t> &v) { v.push_back(std::llround(x * double(f))); },
                   [x](std::vector<double> &v) { v.push_back(x); },
                   [x](std::vector<QString> &v) { v.push_back(QString::number(x, 'g', 15)); },
                   [](std::vector<QByteArray> &v) { v.emplace_back(); },
               },
               data());
    if (!m_nulls.empty())
        m_nulls.push_back(0);
}

void Column::appendString(const QString &x)
{
    std::visit(Overloaded{
                   [&x](std::vector<int32_t> &v) { v.push_back(x.toInt()); },
                   [&x](std::vector<int64_t> &v) { v.push_back(x.toLongLong()); },
                   [&x](std::vector<double> &v) { v.push_back(x.toDouble()); },
                   [&x](std::vector<QString> &v) { v.push_back(x); },
                   [&x](std::vector<QByteArray> &v) { v.push_back(x.toUtf8()); },
               },
               data());
    if (!m_nulls.empty())
        m_nulls.push_back(0);
}

void Column::appendString(QString &&x)
{
    // A string column takes the moved text without copying it; other storage goes through the
    // converting overload.
    if (auto *v = std::get_if<std::vector<QString>>(&data())) {
        v->push_back(std::move(x));
        if (!m_nulls.empty())
            m_nulls.push_back(0);
        return;
    }
    appendString(static_cast<const QString &>(x));
}

void Column::appendBytes(const QByteArray &x)
{
    // Non-byte columns get the bytes as UTF-8 text; that path pushes its own null flag, hence the
    // early return.
    if (auto *v = std::get_if<std::vector<QByteArray>>(&data()))
        v->push_back(x);
    else
        return appendString(QString::fromUtf8(x));
    if (!m_nulls.empty())
        m_nulls.push_back(0);
}

int64_t Column::intAt(int row) const
{
    // Null rows read 0, doubles round to nearest, text that fails to parse reads 0, and byte
    // columns always read 0.
    if (isNull(row))
        return 0;
    return std::visit(Overloaded{
                          [row](const std::vector<int32_t> &v) -> int64_t { return v[size_t(row)]; },
                          [row](const std::vector<int64_t> &v) -> int64_t { return v[size_t(row)]; },
                          [row](const std::vector<double> &v) -> int64_t { return std::llround(v[size_t(row)]); },
                          [row](const std::vector<QString> &v) -> int64_t { return v[size_t(row)].toLongLong(); },
                          [](const std::vector<QByteArray> &) -> int64_t { return 0; },
                      },
                      *m_data);
}

double Column::doubleAt(int row) const
{
    if (isNull(row))
        return 0.0;
    switch (m_def.type) {
    case FieldType::Currency:
    case FieldType::Bcd:
        // Fixed point is turned back to decimal: 123450 / 10000 = 12.345.
        return double(std::get<std::vector<int64_t>>(*m_data)[size_t(row)]) / double(scaleFactor(m_def));
    case FieldType::Double:
        return std::get<std::vector<double>>(*m_data)[size_t(row)];
    case FieldType::String: {
        bool ok = false;
        const double d = std::get<std::vector<QString>>(*m_data)[size_t(row)].toDouble(&ok);
        return ok ? d : 0.0;
    }
    default:
        // Int32, Int64, Date, DateTime and Boolean read their stored integer, and Bytes reads 0.
        return double(intAt(row));
    }
}

QString Column::stringAt(int row) const
{
    if (isNull(row))
        return {};
    switch (m_def.type) {
    case FieldType::String:
        return std::get<std::vector<QString>>(*m_data)[size_t(row)];
    case FieldType::Bytes:
        return QString::fromUtf8(std::get<std::vector<QByteArray>>(*m_data)[size_t(row)]);
    case FieldType::Double:
        return QString::number(doubleAt(row), 'g', 15);
    case FieldType::Currency:
    case FieldType::Bcd:
        // Currency keeps four decimals and Bcd its own scale, so a Bcd column of scale 2 holding
        // 1250 reads "12.50".
        return QString::number(doubleAt(row), 'f', m_def.type == FieldType::Currency ? 4 : m_def.scale);
    case FieldType::Boolean:
        return intAt(row) ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return QDate::fromJulianDay(intAt(row)).toString(QStringLiteral("dd.MM.yyyy"));
    case FieldType::DateTime:
        // The milliseconds are read as UTC, so the stored wall-clock time comes back unshifted.
        return QDateTime::fromMSecsSinceEpoch(intAt(row), Qt::UTC).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    default:
        return QString::number(intAt(row));
    }
}

QByteArray Column::bytesAt(int row) const
{
    if (isNull(row))
        return {};
    if (const auto *v = std::get_if<std::vector<QByteArray>>(&*m_data))
        return (*v)[size_t(row)];
    return stringAt(row).toUtf8();
}

QVariant Column::variantAt(int row) const
{
    // Null rows give an invalid QVariant; Currency and Bcd values come back as double.
    if (isNull(row))
        return {};
    switch (m_def.type) {
    case FieldType::Int32:
        return int(intAt(row));
    case FieldType::Int64:
        return qlonglong(intAt(row));
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Bcd:
        return doubleAt(row);
    case FieldType::String:
        return stringAt(row);
    case FieldType::Date:
        return QDate::fromJulianDay(intAt(row));
    case FieldType::DateTime:
        return QDateTime::fromMSecsSinceEpoch(intAt(row), Qt::UTC);
    case FieldType::Boolean:
        return intAt(row) != 0;
    case FieldType::Bytes:
        return bytesAt(row);
    }
    return {};
}

bool Column::setVariant(int row, const QVariant &v)
{
    const size_t r = size_t(row);
    // An invalid or null variant sets the null flag and counts as success.
    if (!v.isValid() || v.isNull()) {
        setNull(row, true);
        return true;
    }
    // On a failed conversion the old value and its null flag stay and false is returned; String
    // and Bytes writes never fail.
    bool ok = true;
    switch (m_def.type) {
    case FieldType::Int32:
    case FieldType::Boolean: {
        const int x = v.toInt(&ok);
        if (ok)
            std::get<std::vector<int32_t>>(data())[r] = x;
        break;
    }
    case FieldType::Date: {
        const QDate d = v.toDate();
        ok = d.isValid();
        if (ok)
            std::get<std::vector<int32_t>>(data())[r] = int32_t(d.toJulianDay());
        break;
    }
    case FieldType::DateTime: {
        const QDateTime d = v.toDateTime();
        ok = d.isValid();
        if (ok)
            std::get<std::vector<int64_t>>(data())[r] = QDateTime(d.date(), d.time(), Qt::UTC).toMSecsSinceEpoch();
        break;
    }
    case FieldType::Int64: {
        const qlonglong x = v.toLongLong(&ok);
        if (ok)
            std::get<std::vector<int64_t>>(data())[r] = x;
        break;
    }
    case FieldType::Currency:
    case FieldType::Bcd: {
        const double x = v.toDouble(&ok);
        if (ok)
            std::get<std::vector<int64_t>>(data())[r] = std::llround(x * double(scaleFactor(m_def)));
        break;
    }
    case FieldType::Double: {
        const double x = v.toDouble(&ok);
        if (ok)
            std::get<std::vector<double>>(data())[r] = x;
        break;
    }
    case FieldType::String:
        std::get<std::vector<QString>>(data())[r] = v.toString();
        break;
    case FieldType::Bytes:
        std::get<std::vector<QByteArray>>(data())[r] = v.toByteArray();
        break;
    }
    if (ok)
        setNull(row, false);
    return ok;
}

int TableData::columnIndex(const QString &name) const
{
    // Names compare case-insensitively and the first match wins; the result is -1 when none
    // matches.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].def().name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool TableData::isConsistent() const
{
    // Each column must hold rowCount values and carry either no null flags or one flag per row.
    for (const auto &c : columns)
        if (c.size() != rowCount || (!c.nulls().empty() && int(c.nulls().size()) != rowCount))
            return false;
    return true;
}

} // namespace dovrek
