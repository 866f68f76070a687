/*
 * Builds the tables the quick order calls send: each column is filled in input order and rowCount
 * is set to the input's length, so empty input gives the columns with zero rows.
 */
#include "quickorder.h"

namespace dovrek {

std::shared_ptr<const TableData> quickOrderCodes(const QStringList &codes)
{
    auto t = std::make_shared<TableData>();
    Column kod(FieldDef{QStringLiteral("KOD"), FieldType::String});
    kod.reserve(int(codes.size()));
    for (const QString &c : codes)
        kod.appendString(c);
    t->columns.push_back(std::move(kod));
    t->rowCount = int(codes.size());
    return t;
}

std::shared_ptr<const TableData> quickOrderLines(const std::vector<QuickOrderLine> &lines)
{
    auto t = std::make_shared<TableData>();
    Column stokno(FieldDef{QStringLiteral("STOKNO"), FieldType::Int32});
    Column miktar(FieldDef{QStringLiteral("MIKTAR"), FieldType::Double});
    // Both columns grow in the same pass, so row n of STOKNO and row n of MIKTAR always come from
    // the same line.
    for (const QuickOrderLine &l : lines) {
        stokno.appendInt(l.stokno);
        miktar.appendDouble(l.quantity);
    }
    t->columns.push_back(std::move(stokno));
    t->columns.push_back(std::move(miktar));
    t->rowCount = int(lines.size());
    return t;
}

} // namespace dovrek
