#pragma once

#include <QString>

namespace dovrek {

// The value types that cross the wire.
enum class WireType {
    Int32,
    Int64,
    Double,
    String,
    Boolean,
    Table,  // table reader
    Packet, // data packet
    Stream,
    Object,
    None, // a method without result
};

QString wireTypeName(WireType t);
bool wireTypeFromName(const QString &name, WireType *out);

} // namespace dovrek
