#pragma once

#include "fieldtype.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace dovrek {

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int scale = 0; // Bcd only
    int size = 0;  // String: announced width, informational
};

// One column of values of a single type; nulls only where the source had them.
class Column {
public:
    using Storage = std::variant<std::vector<int32_t>, std::vector<int64_t>, std::vector<double>,
                                 std::vector<QString>, std::vector<QByteArray>>;

    Column() = default;
    explicit Column(const FieldDef &def);
    // A whole column at once: values in the storage of def's type (see storageFor), nulls empty or
    // one mark per value. What a decoder builds without a call per cell.
    Column(const FieldDef &def, Storage values, std::vector<uint8_t> nulls);

    const FieldDef &def() const { return m_def; }
    FieldType type() const { return m_def.type; }
    int size() const;
    void reserve(int n);

    bool isNull(int row) const { return !m_nulls.empty() && m_nulls[size_t(row)]; }
    void setNull(int row, bool null);

    void appendNull();
    void appendInt(int64_t v);    // Int32, Int64, Currency/Bcd raw units, Date julian, DateTime ms, Boolean
    void appendDouble(double v);
    void appendString(const QString &v);
    void appendString(QString &&v);
    void appendBytes(const QByteArray &v);

    // Typed reads; a null reads as 0 / empty.
    int64_t intAt(int row) const;
    double doubleAt(int row) const; // numeric view of any numeric type
    QString stringAt(int row) const;
    QByteArray bytesAt(int row) const;
    QVariant variantAt(int row) const; // native Qt type, invalid QVariant for null

    // Writes from a variant, converted to the column's type; false when it does not convert.
    bool setVariant(int row, const QVariant &v);

    const Storage &storage() const { return *m_data; }
    const std::vector<uint8_t> &nulls() const { return m_nulls; }

    static int64_t scaleFactor(const FieldDef &def);

private:
    Storage &data(); // detaches shared values before a write

    FieldDef m_def;
    // Shared between copies until one of them writes, so copying a loaded table into a dataset
    // costs one pointer per column, not one string copy per cell.
    std::shared_ptr<Storage> m_data;
    std::vector<uint8_t> m_nulls; // empty while there is no null at all
};

// A whole table as it crosses the wire and as a dataset holds it: typed columns of equal length.
struct TableData {
    std::vector<Column> columns;
    int rowCount = 0;

    int columnIndex(const QString &name) const; // case-insensitive, -1 when missing
    bool isConsistent() const;                  // every column has rowCount values
};

} // namespace dovrek
