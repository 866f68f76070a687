/*
 * Builds and reads the typed values that requests and answers carry. Each factory sets a WireType
 * tag and stores the payload in one variant alternative. Each accessor checks the tag before
 * reading and throws a ProtocolError naming both types when they differ. Int32 and Int64 share the
 * qint64 alternative, so only the tag tells them apart, and a Stream tag covers either in-memory
 * bytes or a FileStream. The kNames table supplies the text names used in error messages and read
 * back by wireTypeFromName.
 */
#include "wirevalue.h"

#include "wireerror.h"

#include <array>
#include <utility>

namespace dovrek {

namespace {
// One entry for each of the ten WireType enumerators. Both lookups scan it linearly, so the order
// of entries does not matter.
constexpr std::array<std::pair<WireType, const char *>, 10> kNames{{
    {WireType::Int32, "int32"},
    {WireType::Int64, "int64"},
    {WireType::Double, "double"},
    {WireType::String, "string"},
    {WireType::Boolean, "boolean"},
    {WireType::Table, "table"},
    {WireType::Packet, "packet"},
    {WireType::Stream, "stream"},
    {WireType::Object, "object"},
    {WireType::None, "none"},
}};

// Every accessor calls this when the tag does not match. Because it is [[noreturn]], the std::get
// after the check runs only when the tag is right.
[[noreturn]] void wrongType(WireType want, WireType have)
{
    throw ProtocolError(QStringLiteral("Expected a value of type %1, got %2").arg(wireTypeName(want), wireTypeName(have)));
}
} // namespace

// Returns the first field whose wire name matches exactly, so a later duplicate name is never
// reached. A missing name yields Undefined rather than Null, which lets callers tell an absent
// field from an explicit null.
QJsonValue WireObject::field(const QString &wireName) const
{
    for (const auto &[name, value] : fields)
        if (name == wireName)
            return value;
    return QJsonValue(QJsonValue::Undefined);
}

QString wireTypeName(WireType t)
{
    // A value not in the table gives an empty string.
    for (const auto &[type, name] : kNames)
        if (type == t)
            return QString::fromLatin1(name);
    return {};
}

bool wireTypeFromName(const QString &name, WireType *out)
{
    // The match is case-sensitive, so "Int32" fails where "int32" succeeds. On failure *out is
    // left untouched, so callers must check the return value.
    for (const auto &[type, n] : kNames) {
        if (name == QLatin1String(n)) {
            *out = type;
            return true;
        }
    }
    return false;
}

WireValue WireValue::int32(qint32 v)
{
    WireValue w;
    w.m_type = WireType::Int32;
    // Widened to share the Int64 alternative. toInt32 narrows it back without loss, because only
    // this factory stores a value under the Int32 tag.
    w.m_v = qint64(v);
    return w;
}

WireValue WireValue::int64(qint64 v)
{
    WireValue w;
    w.m_type = WireType::Int64;
    w.m_v = v;
    return w;
}

WireValue WireValue::dbl(double v)
{
    WireValue w;
    w.m_type = WireType::Double;
    w.m_v = v;
    return w;
}

WireValue WireValue::string(const QString &v)
{
    WireValue w;
    w.m_type = WireType::String;
    w.m_v = v;
    return w;
}

WireValue WireValue::boolean(bool v)
{
    WireValue w;
    w.m_type = WireType::Boolean;
    w.m_v = v;
    return w;
}

WireValue WireValue::table(std::shared_ptr<const TableData> t, WireType kind)
{
    WireValue w;
    // Any kind other than Packet becomes Table, so passing WireType::String still produces a
    // table. The payload is the same for both tags.
    w.m_type = kind == WireType::Packet ? WireType::Packet : WireType::Table;
    w.m_v = std::move(t);
    return w;
}

WireValue WireValue::stream(QByteArray bytes)
{
    WireValue w;
    w.m_type = WireType::Stream;
    w.m_v = std::move(bytes);
    return w;
}

WireValue WireValue::fileStream(std::shared_ptr<const FileStream> file)
{
    WireValue w;
    w.m_type = WireType::Stream;
    w.m_v = std::move(file);
    return w;
}

WireValue WireValue::object(std::shared_ptr<const WireObject> o)
{
    WireValue w;
    w.m_type = WireType::Object;
    w.m_v = std::move(o);
    return w;
}

qint32 WireValue::toInt32() const
{
    if (m_type != WireType::Int32)
        wrongType(WireType::Int32, m_type);
    return qint32(std::get<qint64>(m_v));
}

qint64 WireValue::toInt64() const
{
    if (m_type != WireType::Int64)
        wrongType(WireType::Int64, m_type);
    return std::get<qint64>(m_v);
}

double WireValue::toDouble() const
{
    if (m_type != WireType::Double)
        wrongType(WireType::Double, m_type);
    return std::get<double>(m_v);
}

QString WireValue::toString() const
{
    if (m_type != WireType::String)
        wrongType(WireType::String, m_type);
    return std::get<QString>(m_v);
}

bool WireValue::toBool() const
{
    if (m_type != WireType::Boolean)
        wrongType(WireType::Boolean, m_type);
    return std::get<bool>(m_v);
}

std::shared_ptr<const TableData> WireValue::toTable() const
{
    // Table and Packet hold the same payload, so both are accepted. The error always names Table
    // as the expected type.
    if (m_type != WireType::Table && m_type != WireType::Packet)
        wrongType(WireType::Table, m_type);
    return std::get<std::shared_ptr<const TableData>>(m_v);
}

const QByteArray &WireValue::toStream() const
{
    if (m_type != WireType::Stream)
        wrongType(WireType::Stream, m_type);
    // A Stream that holds a FileStream has no bytes in memory. This function-local static gives a
    // stable empty reference to return in that case.
    static const QByteArray none;
    const auto *bytes = std::get_if<QByteArray>(&m_v);
    return bytes ? *bytes : none;
}

qint64 WireValue::streamLength() const
{
    // A file stream reports its recorded length, so a FileStream of length 5000 gives 5000 while
    // toStream would give empty bytes. Both calls throw unless the tag is Stream.
    if (const auto file = toFileStream())
        return file->length;
    return toStream().size();
}

std::shared_ptr<const FileStream> WireValue::toFileStream() const
{
    if (m_type != WireType::Stream)
        wrongType(WireType::Stream, m_type);
    const auto *file = std::get_if<std::shared_ptr<const FileStream>>(&m_v);
    // Null when the Stream holds bytes rather than a file.
    return file ? *file : nullptr;
}

std::shared_ptr<const WireObject> WireValue::toObject() const
{
    if (m_type != WireType::Object)
        wrongType(WireType::Object, m_type);
    return std::get<std::shared_ptr<const WireObject>>(m_v);
}

} // namespace dovrek
