#pragma once

#include <QString>

namespace dovrek {

// Currency and BCD stay distinct from Double: the money display rule only touches plain doubles.
enum class FieldType {
    Int32,
    Int64,
    Double,
    Currency, // fixed point, ten-thousandths, stored as int64
    Bcd,      // fixed point with the column's own scale, stored as int64
    String,
    Date,     // Julian day, stored as int32
    DateTime, // milliseconds since 1970-01-01T00:00 (wall clock, no zone), stored as int64
    Boolean,  // stored as int32 0/1
    Bytes,
};

QString fieldTypeName(FieldType t);
bool fieldTypeFromName(const QString &name, FieldType *out);

} // namespace dovrek
