/*
 * Encodes and decodes the protocol's JSON messages: a request names a method and a list of typed
 * values, and an answer holds a result list or an error object. Each message is one JSON line
 * ended by '\n'. A stream value carries only its length there; its bytes follow the newline in the
 * order the streams appear. The decoders therefore walk a position through that tail and refuse a
 * body that does not end exactly where the last stream does. Tables and packets travel by column:
 * definitions, a row count, then one cell array per column.
 */
#include "codec.h"

#include "jsonreader.h"
#include "jsonwriter.h"
#include "wireerror.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <limits>
#include <string_view>

namespace dovrek {

namespace {

const QString kType = QStringLiteral("type");
const QString kValue = QStringLiteral("value");

// Every decoding failure comes through here, so all of them throw ProtocolError with one prefix;
// writeValue also uses it for a double that JSON cannot hold.
[[noreturn]] void malformed(const QString &what) { throw ProtocolError(QStringLiteral("Malformed message: ") + what); }

// ---- writing -------------------------------------------------------------------------------

void writeObject(JsonWriter &w, const WireObject &o)
{
    // Written as {"type":class,"id":1,"fields":{...}}, with the fields in their stored order.
    // readObject ignores id and reads the fields through QJsonObject, which yields them sorted by
    // key, so their order need not survive a round trip.
    w.raw("{\"type\":");
    w.string(o.className);
    w.raw(",\"id\":1,\"fields\":{");
    bool first = true;
    for (const auto &[name, value] : o.fields) {
        if (!first)
            w.raw(',');
        first = false;
        w.string(name);
        w.raw(':');
        w.value(value);
    }
    w.raw("}}");
}

void writeCell(JsonWriter &w, const Column &c, int row)
{
    // A null cell is JSON null, whatever the column type.
    if (c.isNull(row)) {
        w.null();
        return;
    }
    switch (c.type()) {
    case FieldType::Int32:
    case FieldType::Currency:
    case FieldType::Bcd:
        // Currency and Bcd go out as the stored integer, like Int32; readCell reads them back as
        // 64-bit integers without a 32-bit range check.
        w.number(qint64(c.intAt(row)));
        break;
    case FieldType::Int64:
        // Int64 is quoted, so a JSON reader that holds numbers as doubles does not round it;
        // readInt64Value accepts both the quoted and the bare form.
        w.raw('"');
        w.number(qint64(c.intAt(row)));
        w.raw('"');
        break;
    case FieldType::Double:
        w.number(c.doubleAt(row));
        break;
    case FieldType::String:
        w.string(c.stringAt(row));
        break;
    case FieldType::Date:
        // A date is stored as a Julian day: 2451545 is written as "2000-01-01".
        w.string(QDate::fromJulianDay(c.intAt(row)).toString(Qt::ISODate));
        break;
    case FieldType::DateTime:
        // A date-time is stored as UTC milliseconds since 1970 and written with milliseconds and
        // no zone: 0 becomes "1970-01-01T00:00:00.000".
        w.string(QDateTime::fromMSecsSinceEpoch(c.intAt(row), Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        break;
    case FieldType::Boolean:
        w.boolean(c.intAt(row) != 0);
        break;
    case FieldType::Bytes:
        w.string(QString::fromLatin1(c.bytesAt(row).toBase64()));
        break;
    }
}

// One column's cells. Texts, integers and doubles, nearly all of a table, are written from their
// vector in a loop of their own; the rest cell by cell.
void writeCells(JsonWriter &w, const Column &c, int rowCount)
{
    // An empty nulls vector means the column has no null, which is how readCells builds it.
    const std::vector<uint8_t> &nulls = c.nulls();
    const auto each = [&](const auto &values, auto write) {
        for (int r = 0; r < rowCount; ++r) {
            if (r)
                w.raw(',');
            if (!nulls.empty() && nulls[size_t(r)])
                w.null();
            else
                write(values[size_t(r)]);
        }
    };
    // The fast paths take the cell vector straight out of the storage variant, so String, Int32
    // and Double columns must hold a vector of exactly that type; std::get throws otherwise.
    const Column::Storage &storage = c.storage();
    if (c.type() == FieldType::String)
        each(std::get<std::vector<QString>>(storage), [&](const QString &v) { w.string(v); });
    else if (c.type() == FieldType::Int32)
        each(std::get<std::vector<int32_t>>(storage), [&](int32_t v) { w.number(qint64(v)); });
    else if (c.type() == FieldType::Double)
        each(std::get<std::vector<double>>(storage), [&](double v) { w.number(v); });
    else
        for (int r = 0; r < rowCount; ++r) {
            if (r)
                w.raw(',');
            writeCell(w, c, r);
        }
}

void writeTableMembers(JsonWriter &w, const TableData &table)
{
    // The leading comma is there because the caller has already written the type member. Scale is
    // written only for Bcd and size only when it is positive; readColumnDefs reads a missing one
    // as 0.
    w.raw(",\"columns\":[");
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const FieldDef &d = table.columns[i].def();
        if (i)
            w.raw(',');
        w.raw("{\"name\":");
        w.string(d.name);
        w.raw(",\"type\":");
        w.latin1(qPrintable(fieldTypeName(d.type)));
        if (d.type == FieldType::Bcd) {
            w.raw(",\"scale\":");
            w.number(qint64(d.scale));
        }
        if (d.size > 0) {
            w.raw(",\"size\":");
            w.number(qint64(d.size));
        }
        w.raw('}');
    }
    // rowCount comes between the definitions and the data, which is the order readValue decodes in
    // a single pass.
    w.raw("],\"rowCount\":");
    w.number(qint64(table.rowCount));
    w.raw(",\"data\":[");
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (i)
            w.raw(',');
        w.raw('[');
        writeCells(w, table.columns[i], table.rowCount);
        w.raw(']');
    }
    w.raw(']');
}

// A file stream's bytes follow everything else, so it may only be the last stream of an answer.
void writeValue(JsonWriter &w, QByteArray &tail, const WireValue &v, std::shared_ptr<const FileStream> *file = nullptr)
{
    // Every value starts with its type. Scalars and objects add value, a stream adds length, a
    // table or packet adds its columns, row count and data directly, and None adds nothing.
    w.raw("{\"type\":");
    w.latin1(qPrintable(wireTypeName(v.type())));
    switch (v.type()) {
    case WireType::Int32:
        w.raw(",\"value\":");
        w.number(qint64(v.toInt32()));
        break;
    case WireType::Int64:
        w.raw(",\"value\":\"");
        w.number(v.toInt64());
        w.raw('"');
        break;
    case WireType::Double:
        // NaN and infinities have no JSON form, so they are refused before the value member is
        // written.
        if (!std::isfinite(v.toDouble()))
            malformed(QStringLiteral("a double must be finite"));
        w.raw(",\"value\":");
        w.number(v.toDouble());
        break;
    case WireType::String:
        w.raw(",\"value\":");
        w.string(v.toString());
        break;
    case WireType::Boolean:
        w.raw(",\"value\":");
        w.boolean(v.toBool());
        break;
    case WireType::Object:
        w.raw(",\"value\":");
        if (auto o = v.toObject())
            writeObject(w, *o);
        else
            w.null();
        break;
    case WireType::Stream:
        // If *file is already set, an earlier stream of this answer was a file; a later stream's
        // bytes would have to follow the file's, so it is refused.
        if (file && *file)
            throw std::logic_error("a file stream must be the last stream of an answer");
        w.raw(",\"length\":");
        w.number(v.streamLength());
        // The bytes of a memory stream join tail in parameter order, which is the order in which
        // the reader's position walks them. A file stream is handed to the caller through *file;
        // without that pointer, as for a request, it is refused.
        if (auto f = v.toFileStream()) {
            if (!file)
                throw std::logic_error("a file stream can only be sent in an answer");
            *file = std::move(f);
        } else {
            tail.append(v.toStream());
        }
        break;
    case WireType::Table:
    case WireType::Packet:
        writeTableMembers(w, *v.toTable());
        break;
    case WireType::None:
        break;
    }
    w.raw('}');
}

// ---- reading -------------------------------------------------------------------------------

bool keyIs(std::string_view key, const char *name) { return key == std::string_view(name); }

qint64 readInt64Value(JsonReader &r, const char *what)
{
    // Example: the string "9007199254740993" and the number 12 both pass; a string that toLongLong
    // cannot read, or any other kind of value, ends in malformed.
    if (r.peek() == JsonReader::Kind::String) {
        bool ok = false;
        const qint64 v = r.readString().toLongLong(&ok);
        if (ok)
            return v;
    } else if (r.peek() == JsonReader::Kind::Number) {
        return r.readInt64();
    }
    malformed(QLatin1String(what) + QStringLiteral(" is not a 64-bit integer"));
}

qint32 readInt32Value(JsonReader &r, const QString &what)
{
    if (r.peek() != JsonReader::Kind::Number)
        malformed(what + QStringLiteral(" is not a 32-bit integer"));
    const int64_t v = r.readInt64();
    // A value out of 32-bit range, such as 2147483648, is refused rather than cut.
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        malformed(what + QStringLiteral(" is not a 32-bit integer"));
    return qint32(v);
}

std::shared_ptr<const WireObject> readObject(JsonReader &r)
{
    // null gives a null object. Otherwise the whole object is read as a QJsonObject; it needs a
    // string type and an object of fields, and any id is ignored.
    if (r.readNullIf())
        return nullptr;
    if (r.peek() != JsonReader::Kind::Object)
        malformed(QStringLiteral("an object value is neither an object nor null"));
    const QJsonObject o = r.readValue().toObject();
    const QJsonValue fields = o.value(QStringLiteral("fields"));
    if (!o.value(kType).isString() || !fields.isObject())
        malformed(QStringLiteral("an object lacks its class or its fields"));
    auto w = std::make_shared<WireObject>();
    w->className = o.value(kType).toString();
    const QJsonObject f = fields.toObject();
    for (auto it = f.begin(); it != f.end(); ++it)
        w->fields.append({it.key(), it.value()});
    return w;
}

void readCell(JsonReader &r, Column &c, int row)
{
    // Each call appends exactly one cell, null or value, so the column stays aligned with the row
    // index.
    if (r.readNullIf()) {
        c.appendNull();
        return;
    }
    const auto bad = [&]() { malformed(QStringLiteral("cell %1 of column %2 has the wrong type").arg(row).arg(c.def().name)); };
    const JsonReader::Kind kind = r.peek();
    switch (c.type()) {
    case FieldType::Int32: {
        if (kind != JsonReader::Kind::Number)
            bad();
        const int64_t v = r.readInt64();
        if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            bad();
        c.appendInt(v);
        break;
    }
    case FieldType::Currency:
    case FieldType::Bcd:
        if (kind != JsonReader::Kind::Number)
            bad();
        c.appendInt(r.readInt64());
        break;
    case FieldType::Int64:
        c.appendInt(readInt64Value(r, "a cell"));
        break;
    case FieldType::Double:
        if (kind != JsonReader::Kind::Number)
            bad();
        c.appendDouble(r.readDouble());
        break;
    case FieldType::String:
        if (kind != JsonReader::Kind::String)
            bad();
        c.appendString(r.readString());
        break;
    case FieldType::Date: {
        if (kind != JsonReader::Kind::String)
            bad();
        // Expects the yyyy-MM-dd text that writeCell produces; anything QDate cannot read is
        // refused.
        const QDate d = QDate::fromString(r.readString(), Qt::ISODate);
        if (!d.isValid())
            bad();
        c.appendInt(d.toJulianDay());
        break;
    }
    case FieldType::DateTime: {
        if (kind != JsonReader::Kind::String)
            bad();
        const QDateTime d = QDateTime::fromString(r.readString(), Qt::ISODateWithMs);
        if (!d.isValid())
            bad();
        // The parsed date and clock time are taken as UTC whatever zone the text names, matching
        // the zone-less UTC text that writeCell writes.
        c.appendInt(QDateTime(d.date(), d.time(), Qt::UTC).toMSecsSinceEpoch());
        break;
    }
    case FieldType::Boolean:
        if (kind != JsonReader::Kind::True && kind != JsonReader::Kind::False)
            bad();
        c.appendInt(r.readBool() ? 1 : 0);
        break;
    case FieldType::Bytes:
        if (kind != JsonReader::Kind::String)
            bad();
        c.appendBytes(QByteArray::fromBase64(r.readString().toLatin1()));
        break;
    }
}

std::vector<FieldDef> readColumnDefs(JsonReader &r)
{
    std::vector<FieldDef> defs;
    r.expect('[');
    bool first = true;
    while (r.nextElement(&first)) {
        // Each definition is read as one JSON object; a missing scale or size becomes 0, and the
        // scale must lie in 0..8.
        const QJsonObject cd = r.readValue().toObject();
        FieldDef def;
        def.name = cd.value(QStringLiteral("name")).toString();
        if (def.name.isEmpty() || !fieldTypeFromName(cd.value(kType).toString(), &def.type))
            malformed(QStringLiteral("column %1 has no name or an unknown type").arg(defs.size()));
        def.scale = cd.value(QStringLiteral("scale")).toInt(0);
        def.size = cd.value(QStringLiteral("size")).toInt(0);
        if (def.scale < 0 || def.scale > 8)
            malformed(QStringLiteral("column %1 has an invalid scale").arg(def.name));
        defs.push_back(def);
    }
    return defs;
}

[[noreturn]] void wrongCellType(const FieldDef &def, int row)
{
    malformed(QStringLiteral("cell %1 of column %2 has the wrong type").arg(row).arg(def.name));
}

// One data array of rowCount cells, read in a loop of its own into a plain vector (no call per
// cell into the column): texts, integers and doubles make up nearly all of a table.
template<class T, class Read>
Column readCells(JsonReader &r, const FieldDef &def, int rowCount, Read read)
{
    // values is reserved for rowCount up front, because readColumnData has already refused a count
    // that the remaining text could not hold. A null pushes a default T as a placeholder.
    std::vector<T> values;
    values.reserve(size_t(rowCount));
    std::vector<uint8_t> nulls; // only once there is a null
    r.expect('[');
    bool first = true;
    while (r.nextElement(&first)) {
        const int row = int(values.size());
        // Checked before each cell, so an overlong array stops at its first extra value.
        if (row >= rowCount)
            malformed(QStringLiteral("column %1 has more values than rows").arg(def.name));
        if (r.readNullIf()) {
            // The null flags start at the first null, filled with 0 for the rows before it, and
            // then grow with every later cell. Example: the cells 5, null, 7 give the values 5, 0,
            // 7 and the flags 0, 1, 0; a column without a null keeps no flags.
            if (nulls.empty())
                nulls.assign(values.size(), 0);
            nulls.push_back(1);
            values.emplace_back();
            continue;
        }
        values.push_back(read(row));
        if (!nulls.empty())
            nulls.push_back(0);
    }
    // Too few values are refused once the array ends.
    if (int(values.size()) != rowCount)
        malformed(QStringLiteral("column %1 has %2 values for %3 rows").arg(def.name).arg(values.size()).arg(rowCount));
    return Column(def, std::move(values), std::move(nulls));
}

// Texts that repeat in a column (makes, groups, units, discount texts) are made once and shared.
// A column whose first texts hardly repeat (codes, names) is read without looking.
class TextCells {
public:
    explicit TextCells(JsonReader &r) : m_r(r) {}

    // A string with escapes is decoded directly and skips the cache. Any other string is hashed
    // into one of 64 slots. A slot holding the same raw bytes returns its stored text; otherwise
    // the slot is overwritten with the new decoding.
    QString read()
    {
        bool escaped = false;
        const std::string_view raw = m_r.readRawString(&escaped);
        if (!m_look || escaped)
            return m_r.stringFromRaw(raw, escaped);
        Entry &e = m_cache[std::hash<std::string_view>{}(raw) % m_cache.size()];
        ++m_seen;
        // A slot that was never filled has a null data pointer, so it cannot match.
        if (e.raw.data() && e.raw == raw) {
            ++m_hits;
            return e.text;
        }
        e = {raw, m_r.stringFromRaw(raw, false)};
        // Decided once, when the 64th looked-up text arrives: fewer than 16 hits turn looking off
        // for the rest of the column. A column of distinct codes stops looking; a column of a few
        // repeated words keeps looking.
        if (m_seen == kTrial && m_hits < kTrial / 4)
            m_look = false;
        return e.text;
    }

private:
    static constexpr int kTrial = 64;
    struct Entry {
        std::string_view raw; // in the message, which outlives the decoding
        QString text;
    };
    JsonReader &m_r;
    std::array<Entry, 64> m_cache{};
    int m_seen = 0;
    int m_hits = 0;
    bool m_look = true;
};

// String, Int32 and Double go through readCells with a per-cell lambda that checks the kind; every
// other type is read cell by cell through readCell. A TextCells lives for one column, so its cache
// never spans columns.
Column readColumn(JsonReader &r, const FieldDef &def, int rowCount)
{
    switch (def.type) {
    case FieldType::String: {
        TextCells texts(r);
        return readCells<QString>(r, def, rowCount, [&](int row) {
            if (r.peek() != JsonReader::Kind::String)
                wrongCellType(def, row);
            return texts.read();
        });
    }
    case FieldType::Int32:
        return readCells<int32_t>(r, def, rowCount, [&](int row) {
            if (r.peek() != JsonReader::Kind::Number)
                wrongCellType(def, row);
            const int64_t v = r.readInt64();
            if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
                wrongCellType(def, row);
            return int32_t(v);
        });
    case FieldType::Double:
        return readCells<double>(r, def, rowCount, [&](int row) {
            if (r.peek() != JsonReader::Kind::Number)
                wrongCellType(def, row);
            return r.readDouble();
        });
    default: {
        Column c(def);
        c.reserve(rowCount);
        r.expect('[');
        bool first = true;
        int row = 0;
        while (r.nextElement(&first)) {
            // The same row checks as readCells: an extra value is refused as it arrives, and a
            // short array is refused after it ends.
            if (row >= rowCount)
                malformed(QStringLiteral("column %1 has more values than rows").arg(def.name));
            readCell(r, c, row++);
        }
        if (row != rowCount)
            malformed(QStringLiteral("column %1 has %2 values for %3 rows").arg(def.name).arg(row).arg(rowCount));
        return c;
    }
    }
}

// Data arrays pair with the definitions by position, and more or fewer arrays than definitions are
// refused. Example of the size guard: 1,000,000 rows with 100 bytes left are refused, since 100 /
// 2 + 1 is 51.
void readColumnData(JsonReader &r, TableData &t, const std::vector<FieldDef> &defs, int rowCount)
{
    r.expect('[');
    bool first = true;
    size_t i = 0;
    while (r.nextElement(&first)) {
        if (i >= defs.size())
            malformed(QStringLiteral("a table has more data arrays than columns"));
        // A cell takes at least two bytes of text ("1,"); a count the text cannot hold is refused
        // before the column is sized for it.
        if (rowCount > r.remaining() / 2 + 1)
            malformed(QStringLiteral("a table announces %1 rows in %2 bytes").arg(rowCount).arg(r.remaining()));
        t.columns.push_back(readColumn(r, defs[i], rowCount));
        ++i;
    }
    if (i != defs.size())
        malformed(QStringLiteral("a table has %1 columns but %2 data arrays").arg(defs.size()).arg(i));
}

// One value object; members may come in any order, the usual order decodes in one pass.
WireValue readValue(JsonReader &r, const QByteArray &body, qsizetype *streamPos, qint64 *detached = nullptr)
{
    // Members are gathered in one pass. type, length and rowCount are read at once; value, columns
    // and, when it cannot be decoded yet, data are only marked by position and skipped. After the
    // loop the value is built from those marks according to its type, and the reader is put back
    // past the object.
    if (r.peek() != JsonReader::Kind::Object)
        malformed(QStringLiteral("a value is not an object"));
    r.expect('{');
    bool typeKnown = false;
    WireType type = WireType::None;
    const char *valuePos = nullptr, *dataPos = nullptr, *columnsPos = nullptr;
    qint64 length = -1, rowCount = -1;
    std::shared_ptr<TableData> decoded;
    bool first = true;
    std::string_view key;
    while (r.nextMember(&key, &first)) {
        if (keyIs(key, "type")) {
            if (r.peek() != JsonReader::Kind::String || !wireTypeFromName(r.readString(), &type))
                malformed(QStringLiteral("unknown wire type"));
            typeKnown = true;
        } else if (keyIs(key, "value")) {
            valuePos = r.pos();
            r.skipValue();
        } else if (keyIs(key, "length")) {
            length = readInt64Value(r, "stream length");
        } else if (keyIs(key, "rowCount")) {
            // A row count that is not a number becomes -1 and is refused, as is a negative or too
            // large one.
            rowCount = r.peek() == JsonReader::Kind::Number ? r.readInt64() : -1;
            if (rowCount < 0 || rowCount > std::numeric_limits<int>::max())
                malformed(QStringLiteral("a table has an invalid row count"));
        } else if (keyIs(key, "columns")) {
            columnsPos = r.pos();
            r.skipValue();
        } else if (keyIs(key, "data")) {
            // Decodes here only when columns, rowCount and a table type have all come before data;
            // otherwise data is marked and decoded after the loop.
            if (columnsPos && rowCount >= 0 && typeKnown && (type == WireType::Table || type == WireType::Packet)) {
                // the usual order: decode the cells in this pass
                const char *resume = r.pos();
                // Jump back to read the definitions, then forward again to the data.
                r.setPos(columnsPos);
                const auto defs = readColumnDefs(r);
                r.setPos(resume);
                auto t = std::make_shared<TableData>();
                t->rowCount = int(rowCount);
                readColumnData(r, *t, defs, t->rowCount);
                decoded = std::move(t);
            } else {
                dataPos = r.pos();
                r.skipValue();
            }
        } else {
            r.skipValue();
        }
    }
    if (!typeKnown)
        malformed(QStringLiteral("a value has no type"));
    const char *after = r.pos();
    // Moves the reader to a marked member, or refuses the value when the member its type needs
    // never came.
    const auto at = [&](const char *p) {
        if (!p)
            malformed(QStringLiteral("a %1 value lacks a member").arg(wireTypeName(type)));
        r.setPos(p);
    };
    WireValue out;
    switch (type) {
    case WireType::Int32:
        at(valuePos);
        out = WireValue::int32(readInt32Value(r, QStringLiteral("value")));
        break;
    case WireType::Int64:
        at(valuePos);
        out = WireValue::int64(readInt64Value(r, "value"));
        break;
    case WireType::Double:
        at(valuePos);
        if (r.peek() != JsonReader::Kind::Number)
            malformed(QStringLiteral("value is not a number"));
        out = WireValue::dbl(r.readDouble());
        break;
    case WireType::String:
        at(valuePos);
        if (r.peek() != JsonReader::Kind::String)
            malformed(QStringLiteral("value is not a string"));
        out = WireValue::string(r.readString());
        break;
    case WireType::Boolean:
        at(valuePos);
        if (r.peek() != JsonReader::Kind::True && r.peek() != JsonReader::Kind::False)
            malformed(QStringLiteral("value is not a Boolean"));
        out = WireValue::boolean(r.readBool());
        break;
    case WireType::Object:
        at(valuePos);
        out = WireValue::object(readObject(r));
        break;
    case WireType::Stream:
        // The length goes out through *detached, which the caller starts at -1. A second stream
        // finds it already set and is refused, and the value itself holds no bytes.
        if (detached) {
            // The one stream of a streamed answer: its bytes follow the line and are read apart.
            if (*detached >= 0 || length < 0)
                malformed(QStringLiteral("a streamed answer carries one stream"));
            *detached = length;
            out = WireValue::stream({});
            break;
        }
        // The length is compared with the bytes left rather than with pos + length, so a huge
        // length cannot overflow. Example: with the JSON line ending at index 40, streams of 3 and
        // 5 bytes take 41..43 and 44..48 and leave the position at 49, which must be the body
        // size.
        if (!streamPos || length < 0 || length > body.size() - *streamPos)
            throw ProtocolError(QStringLiteral("The stream is shorter than announced"));
        out = WireValue::stream(body.mid(*streamPos, length));
        *streamPos += length;
        break;
    case WireType::Table:
    case WireType::Packet: {
        // Already decoded in the member loop.
        if (decoded) {
            out = WireValue::table(std::move(decoded), type);
            break;
        }
        if (rowCount < 0)
            malformed(QStringLiteral("a table lacks its row count"));
        at(columnsPos);
        const auto defs = readColumnDefs(r);
        auto t = std::make_shared<TableData>();
        t->rowCount = int(rowCount);
        at(dataPos);
        readColumnData(r, *t, defs, t->rowCount);
        out = WireValue::table(std::move(t), type);
        break;
    }
    case WireType::None:
        break;
    }
    // Marked members sent the reader backwards; this returns it to the end of the object for the
    // caller's next element.
    r.setPos(after);
    return out;
}

} // namespace

// Writes a table or packet on its own as a value object, in the layout writeValue uses; any kind
// but Packet is named table.
void encodeTable(QByteArray &out, const TableData &table, WireType kind)
{
    JsonWriter w(out);
    w.raw("{\"type\":");
    w.latin1(kind == WireType::Packet ? "packet" : "table");
    writeTableMembers(w, table);
    w.raw('}');
}

// Writes the JSON line, its newline, then the bytes of the memory streams in parameter order. A
// file stream among the parameters throws, since writeValue gets no file pointer here.
QByteArray encodeRequest(const WireRequest &request)
{
    QByteArray out;
    JsonWriter w(out);
    QByteArray tail;
    w.raw("{\"method\":");
    w.string(request.method);
    w.raw(",\"params\":[");
    for (size_t i = 0; i < request.params.size(); ++i) {
        if (i)
            w.raw(',');
        writeValue(w, tail, request.params[i]);
    }
    w.raw("]}\n");
    out.append(tail);
    return out;
}

WireRequest decodeRequest(const QByteArray &body)
{
    // Without a newline, the whole body is JSON and no stream bytes may be present, since pos
    // starts at the end.
    const qsizetype nl = body.indexOf('\n');
    const qsizetype jsonEnd = nl < 0 ? body.size() : nl;
    JsonReader r(body.constData(), body.constData() + jsonEnd);
    WireRequest req;
    qsizetype pos = nl < 0 ? body.size() : nl + 1;
    bool haveParams = false;
    if (r.peek() != JsonReader::Kind::Object)
        malformed(QStringLiteral("the request is not an object"));
    r.expect('{');
    bool first = true;
    std::string_view key;
    while (r.nextMember(&key, &first)) {
        // A method or params member of the wrong kind is skipped like an unknown key, and is then
        // caught by the checks after the loop.
        if (keyIs(key, "method") && r.peek() == JsonReader::Kind::String) {
            req.method = r.readString();
        } else if (keyIs(key, "params") && r.peek() == JsonReader::Kind::Array) {
            haveParams = true;
            r.expect('[');
            bool firstParam = true;
            while (r.nextElement(&firstParam))
                req.params.push_back(readValue(r, body, &pos));
        } else {
            r.skipValue();
        }
    }
    // Nothing may follow the request object within the JSON line.
    if (r.peek() != JsonReader::Kind::End)
        malformed(QStringLiteral("text after the request"));
    if (pos != body.size())
        malformed(QStringLiteral("the request carries bytes no stream announced"));
    if (req.method.isEmpty())
        malformed(QStringLiteral("the request names no method"));
    if (!haveParams)
        malformed(QStringLiteral("the request has no parameter list"));
    return req;
}

EncodedAnswer encodeAnswer(const std::vector<WireValue> &values)
{
    EncodedAnswer a;
    JsonWriter w(a.body);
    QByteArray tail;
    w.raw("{\"result\":[");
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            w.raw(',');
        writeValue(w, tail, values[i], &a.file);
    }
    w.raw("]}\n");
    a.body.append(tail);
    return a;
}

QByteArray encodeResponse(const std::vector<WireValue> &values)
{
    EncodedAnswer a = encodeAnswer(values);
    // This entry point only serves answers whose bytes all fit in the body.
    if (a.file)
        throw std::logic_error("an answer with a file stream is sent by the transport");
    return std::move(a.body);
}

// An error line carries no streams, so nothing follows the newline.
QByteArray encodeError(const QString &className, const QString &message)
{
    QByteArray out;
    JsonWriter w(out);
    w.raw("{\"error\":{\"class\":");
    w.string(className);
    w.raw(",\"message\":");
    w.string(message);
    w.raw("}}\n");
    return out;
}

std::vector<WireValue> decodeResponse(const QByteArray &body) { return decodeResponse(body, nullptr); }

std::vector<WireValue> decodeResponse(const QByteArray &body, qint64 *streamLength)
{
    // -1 marks that no stream has been seen yet; readValue takes any stream of a streamed answer
    // as its only one.
    if (streamLength)
        *streamLength = -1;
    const qsizetype nl = body.indexOf('\n');
    // Every answer ends its JSON with a newline, so a body without one has been cut short.
    if (nl < 0)
        malformed(QStringLiteral("the answer is truncated"));
    JsonReader r(body.constData(), body.constData() + nl);
    if (r.peek() != JsonReader::Kind::Object)
        malformed(QStringLiteral("the answer is not an object"));
    r.expect('{');
    qsizetype pos = nl + 1;
    std::vector<WireValue> values;
    bool haveResult = false;
    bool first = true;
    std::string_view key;
    while (r.nextMember(&key, &first)) {
        // An error object throws ServerError with its message and class at once, whatever came
        // before it in the answer.
        if (keyIs(key, "error") && r.peek() == JsonReader::Kind::Object) {
            const QJsonObject e = r.readValue().toObject();
            throw ServerError(e.value(QStringLiteral("message")).toString(), e.value(QStringLiteral("class")).toString());
        }
        if (keyIs(key, "result") && r.peek() == JsonReader::Kind::Array) {
            haveResult = true;
            r.expect('[');
            bool firstValue = true;
            while (r.nextElement(&firstValue))
                values.push_back(readValue(r, body, &pos, streamLength));
        } else {
            r.skipValue();
        }
    }
    if (r.peek() != JsonReader::Kind::End)
        malformed(QStringLiteral("text after the answer"));
    // A streamed answer must have carried its one stream.
    if (streamLength && *streamLength < 0)
        malformed(QStringLiteral("a streamed answer carries no stream"));
    if (!haveResult)
        malformed(QStringLiteral("the answer has neither a result nor an error"));
    // Checked last: the bytes of a streamed answer are read apart, so its body must end right
    // after the newline.
    if (pos != body.size())
        malformed(QStringLiteral("the answer carries bytes no stream announced"));
    return values;
}

} // namespace dovrek
