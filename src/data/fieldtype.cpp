/*
 * Maps each FieldType to a lowercase name and back through one ten-entry table, so both directions
 * always agree.
 */
#include "fieldtype.h"

#include <array>
#include <utility>

namespace dovrek {

namespace {
constexpr std::array<std::pair<FieldType, const char *>, 10> kNames{{
    {FieldType::Int32, "int32"},
    {FieldType::Int64, "int64"},
    {FieldType::Double, "double"},
    {FieldType::Currency, "currency"},
    {FieldType::Bcd, "bcd"},
    {FieldType::String, "string"},
    {FieldType::Date, "date"},
    {FieldType::DateTime, "datetime"},
    {FieldType::Boolean, "boolean"},
    {FieldType::Bytes, "bytes"},
}};
} // namespace

QString fieldTypeName(FieldType t)
{
    // Linear scan; a value not in the table yields an empty string.
    for (const auto &[type, name] : kNames)
        if (type == t)
            return QString::fromLatin1(name);
    return {};
}

bool fieldTypeFromName(const QString &name, FieldType *out)
{
    for (const auto &[type, n] : kNames) {
        // Matching is exact and case-sensitive ("Int32" fails); on a miss *out is left untouched
        // and false is returned.
        if (name == QLatin1String(n)) {
            *out = type;
            return true;
        }
    }
    return false;
}

} // namespace dovrek
