#pragma once

#include "data/tabledata.h"
#include "wiretype.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <variant>

namespace dovrek {

// A transfer record as it travels: its qualified class name and its fields by wire name.
// Fields keep their declaration order on the wire.
struct WireObject {
    QString className;
    QList<QPair<QString, QJsonValue>> fields;

    QJsonValue field(const QString &wireName) const;
};

// A stream whose bytes stay in a file until they are sent (large documents): the answer
// carries its length and the transport copies the file after everything else.
struct FileStream {
    QString path;
    qint64 length = 0;
};

// One typed value of a request or an answer. Tables, streams and objects are shared, not copied.
class WireValue {
public:
    WireValue() = default; // None
    static WireValue int32(qint32 v);
    static WireValue int64(qint64 v);
    static WireValue dbl(double v);
    static WireValue string(const QString &v);
    static WireValue boolean(bool v);
    static WireValue table(std::shared_ptr<const TableData> t, WireType kind = WireType::Table);
    static WireValue stream(QByteArray bytes);
    static WireValue fileStream(std::shared_ptr<const FileStream> file); // only in an answer, as its last stream
    static WireValue object(std::shared_ptr<const WireObject> o); // null pointer: a null object

    WireType type() const { return m_type; }
    bool isNullObject() const { return m_type == WireType::Object && !std::get<std::shared_ptr<const WireObject>>(m_v); }

    qint32 toInt32() const;
    qint64 toInt64() const;
    double toDouble() const;
    QString toString() const;
    bool toBool() const;
    std::shared_ptr<const TableData> toTable() const;
    const QByteArray &toStream() const; // a file stream has no bytes here
    qint64 streamLength() const;
    std::shared_ptr<const FileStream> toFileStream() const; // null for a stream held in memory
    std::shared_ptr<const WireObject> toObject() const;

private:
    WireType m_type = WireType::None;
    std::variant<std::monostate, qint64, double, QString, bool, std::shared_ptr<const TableData>, QByteArray,
                 std::shared_ptr<const WireObject>, std::shared_ptr<const FileStream>>
        m_v;
};

} // namespace dovrek
