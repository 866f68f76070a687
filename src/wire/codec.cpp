#include "codec.h"

#include "jsonwriter.h"
#include "wireerror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace dovrek {

namespace {

const QString kType = QStringLiteral("type");
const QString kValue = QStringLiteral("value");

[[noreturn]] void malformed(const QString &what) { throw ProtocolError(QStringLiteral("Malformed message: ") + what); }

// ---- writing -------------------------------------------------------------------------------

void writeObject(JsonWriter &w, const WireObject &o)
{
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
    if (c.isNull(row)) {
        w.null();
        return;
    }
    switch (c.type()) {
    case FieldType::Int32:
    case FieldType::Currency:
    case FieldType::Bcd:
        w.number(qint64(c.intAt(row)));
        break;
    case FieldType::Int64:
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
        w.string(QDate::fromJulianDay(c.intAt(row)).toString(Qt::ISODate));
        break;
    case FieldType::DateTime:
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

void writeTableMembers(JsonWriter &w, const TableData &table)
{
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
    w.raw("],\"rowCount\":");
    w.number(qint64(table.rowCount));
    w.raw(",\"data\":[");
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (i)
            w.raw(',');
        w.raw('[');
        const Column &c = table.columns[i];
        for (int r = 0; r < table.rowCount; ++r) {
            if (r)
                w.raw(',');
            writeCell(w, c, r);
        }
        w.raw(']');
    }
    w.raw(']');
}

void writeValue(JsonWriter &w, QByteArray &tail, const WireValue &v)
{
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
        w.raw(",\"length\":");
        w.number(qint64(v.toStream().size()));
        tail.append(v.toStream());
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

qint64 readInt64(const QJsonValue &j, const QString &what)
{
    if (j.isString()) {
        bool ok = false;
        const qint64 v = j.toString().toLongLong(&ok);
        if (ok)
            return v;
    } else if (j.isDouble()) {
        const double d = j.toDouble();
        if (d == std::floor(d) && std::fabs(d) <= 9007199254740992.0)
            return qint64(d);
    }
    malformed(what + QStringLiteral(" is not a 64-bit integer"));
}

qint32 readInt32(const QJsonValue &j, const QString &what)
{
    const double d = j.toDouble(std::nan(""));
    if (!j.isDouble() || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
        malformed(what + QStringLiteral(" is not a 32-bit integer"));
    return qint32(d);
}

std::shared_ptr<const WireObject> readObject(const QJsonValue &j)
{
    if (j.isNull())
        return nullptr;
    if (!j.isObject())
        malformed(QStringLiteral("an object value is neither an object nor null"));
    const QJsonObject o = j.toObject();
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

void readCell(Column &c, const QJsonValue &j, int row)
{
    if (j.isNull()) {
        c.appendNull();
        return;
    }
    const auto bad = [&]() { malformed(QStringLiteral("cell %1 of column %2 has the wrong type").arg(row).arg(c.def().name)); };
    switch (c.type()) {
    case FieldType::Int32: {
        const double d = j.toDouble(std::nan(""));
        if (!j.isDouble() || d != std::floor(d) || std::fabs(d) > 2147483648.0)
            bad();
        c.appendInt(qint64(d));
        break;
    }
    case FieldType::Currency:
    case FieldType::Bcd: {
        const double d = j.toDouble(std::nan(""));
        if (!j.isDouble() || d != std::floor(d))
            bad();
        c.appendInt(qint64(d));
        break;
    }
    case FieldType::Int64:
        c.appendInt(readInt64(j, c.def().name));
        break;
    case FieldType::Double:
        if (!j.isDouble())
            bad();
        c.appendDouble(j.toDouble());
        break;
    case FieldType::String:
        if (!j.isString())
            bad();
        c.appendString(j.toString());
        break;
    case FieldType::Date: {
        const QDate d = QDate::fromString(j.toString(), Qt::ISODate);
        if (!d.isValid())
            bad();
        c.appendInt(d.toJulianDay());
        break;
    }
    case FieldType::DateTime: {
        QDateTime d = QDateTime::fromString(j.toString(), Qt::ISODateWithMs);
        if (!d.isValid())
            bad();
        c.appendInt(QDateTime(d.date(), d.time(), Qt::UTC).toMSecsSinceEpoch());
        break;
    }
    case FieldType::Boolean:
        if (!j.isBool())
            bad();
        c.appendInt(j.toBool() ? 1 : 0);
        break;
    case FieldType::Bytes: {
        if (!j.isString())
            bad();
        c.appendBytes(QByteArray::fromBase64(j.toString().toLatin1()));
        break;
    }
    }
}

std::shared_ptr<const TableData> readTable(const QJsonObject &o)
{
    const QJsonValue cols = o.value(QStringLiteral("columns"));
    const QJsonValue data = o.value(QStringLiteral("data"));
    const QJsonValue rows = o.value(QStringLiteral("rowCount"));
    if (!cols.isArray() || !data.isArray() || !rows.isDouble())
        malformed(QStringLiteral("a table lacks its columns, rows or data"));
    const double rc = rows.toDouble();
    if (rc < 0 || rc != std::floor(rc) || rc > std::numeric_limits<int>::max())
        malformed(QStringLiteral("a table has an invalid row count"));
    auto t = std::make_shared<TableData>();
    t->rowCount = int(rc);
    const QJsonArray colArray = cols.toArray();
    const QJsonArray dataArray = data.toArray();
    if (colArray.size() != dataArray.size())
        malformed(QStringLiteral("a table has %1 columns but %2 data arrays").arg(colArray.size()).arg(dataArray.size()));
    t->columns.reserve(size_t(colArray.size()));
    for (qsizetype i = 0; i < colArray.size(); ++i) {
        const QJsonObject cd = colArray.at(i).toObject();
        FieldDef def;
        def.name = cd.value(QStringLiteral("name")).toString();
        if (def.name.isEmpty() || !fieldTypeFromName(cd.value(kType).toString(), &def.type))
            malformed(QStringLiteral("column %1 has no name or an unknown type").arg(i));
        def.scale = cd.value(QStringLiteral("scale")).toInt(0);
        def.size = cd.value(QStringLiteral("size")).toInt(0);
        if (def.scale < 0 || def.scale > 8)
            malformed(QStringLiteral("column %1 has an invalid scale").arg(def.name));
        const QJsonArray values = dataArray.at(i).toArray();
        if (values.size() != t->rowCount || !dataArray.at(i).isArray())
            malformed(QStringLiteral("column %1 has %2 values for %3 rows").arg(def.name).arg(values.size()).arg(t->rowCount));
        Column c(def);
        c.reserve(t->rowCount);
        int row = 0;
        for (const QJsonValue &v : values)
            readCell(c, v, row++);
        t->columns.push_back(std::move(c));
    }
    return t;
}

WireValue readValue(const QJsonValue &j, const QByteArray &body, qsizetype *streamPos)
{
    if (!j.isObject())
        malformed(QStringLiteral("a value is not an object"));
    const QJsonObject o = j.toObject();
    WireType type;
    if (!wireTypeFromName(o.value(kType).toString(), &type))
        malformed(QStringLiteral("unknown wire type \"%1\"").arg(o.value(kType).toString()));
    const QJsonValue v = o.value(kValue);
    switch (type) {
    case WireType::Int32:
        return WireValue::int32(readInt32(v, QStringLiteral("value")));
    case WireType::Int64:
        return WireValue::int64(readInt64(v, QStringLiteral("value")));
    case WireType::Double:
        if (!v.isDouble())
            malformed(QStringLiteral("value is not a number"));
        return WireValue::dbl(v.toDouble());
    case WireType::String:
        if (!v.isString())
            malformed(QStringLiteral("value is not a string"));
        return WireValue::string(v.toString());
    case WireType::Boolean:
        if (!v.isBool())
            malformed(QStringLiteral("value is not a Boolean"));
        return WireValue::boolean(v.toBool());
    case WireType::Object:
        return WireValue::object(readObject(v));
    case WireType::Stream: {
        const qint64 len = readInt64(o.value(QStringLiteral("length")), QStringLiteral("stream length"));
        if (!streamPos || len < 0 || len > body.size() - *streamPos)
            throw ProtocolError(QStringLiteral("The stream is shorter than announced"));
        WireValue s = WireValue::stream(body.mid(*streamPos, len));
        *streamPos += len;
        return s;
    }
    case WireType::Table:
    case WireType::Packet:
        return WireValue::table(readTable(o), type);
    case WireType::None:
        return WireValue();
    }
    return WireValue();
}

QJsonObject parseObject(const QByteArray &json)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        malformed(err.error != QJsonParseError::NoError ? err.errorString() : QStringLiteral("not a JSON object"));
    return doc.object();
}

} // namespace

void encodeTable(QByteArray &out, const TableData &table, WireType kind)
{
    JsonWriter w(out);
    w.raw("{\"type\":");
    w.latin1(kind == WireType::Packet ? "packet" : "table");
    writeTableMembers(w, table);
    w.raw('}');
}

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
    const qsizetype nl = body.indexOf('\n');
    const QJsonObject o = parseObject(nl < 0 ? body : body.left(nl));
    WireRequest r;
    r.method = o.value(QStringLiteral("method")).toString();
    if (r.method.isEmpty())
        malformed(QStringLiteral("the request names no method"));
    const QJsonValue params = o.value(QStringLiteral("params"));
    if (!params.isArray())
        malformed(QStringLiteral("the request has no parameter list"));
    qsizetype pos = nl < 0 ? body.size() : nl + 1;
    for (const QJsonValue &p : params.toArray())
        r.params.push_back(readValue(p, body, &pos));
    return r;
}

QByteArray encodeResponse(const std::vector<WireValue> &values)
{
    QByteArray out;
    JsonWriter w(out);
    QByteArray tail;
    w.raw("{\"result\":[");
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            w.raw(',');
        writeValue(w, tail, values[i]);
    }
    w.raw("]}\n");
    out.append(tail);
    return out;
}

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

std::vector<WireValue> decodeResponse(const QByteArray &body)
{
    const qsizetype nl = body.indexOf('\n');
    if (nl < 0)
        malformed(QStringLiteral("the answer is truncated"));
    const QJsonObject o = parseObject(body.left(nl));
    const QJsonValue err = o.value(QStringLiteral("error"));
    if (err.isObject()) {
        const QJsonObject e = err.toObject();
        throw ServerError(e.value(QStringLiteral("message")).toString(), e.value(QStringLiteral("class")).toString());
    }
    const QJsonValue result = o.value(QStringLiteral("result"));
    if (!result.isArray())
        malformed(QStringLiteral("the answer has neither a result nor an error"));
    qsizetype pos = nl + 1;
    std::vector<WireValue> values;
    for (const QJsonValue &v : result.toArray())
        values.push_back(readValue(v, body, &pos));
    if (pos != body.size())
        malformed(QStringLiteral("the answer carries bytes no stream announced"));
    return values;
}

} // namespace dovrek
