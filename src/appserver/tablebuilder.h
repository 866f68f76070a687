#pragma once

#include "data/tabledata.h"
#include "wire/wirevalue.h"

#include <memory>
#include <vector>

namespace dovrek::server {

class Query;

// Builds an answer table column by column. Every query-backed answer goes through fromQuery,
// so a column's wire type is stated once, next to its name.
class TableBuilder {
public:
    explicit TableBuilder(std::vector<FieldDef> fields);

    // Appends every remaining row of the query; result column i is read as field i's type.
    // Dates and date-times are read from ISO text; NULL stays null.
    TableBuilder &fromQuery(Query &query);

    // One value per field, in field order.
    TableBuilder &addRow(const std::vector<QVariant> &values);

    int rowCount() const { return m_table->rowCount; }
    std::shared_ptr<const TableData> table() const { return m_table; }
    WireValue wire(WireType kind = WireType::Table) const { return WireValue::table(m_table, kind); }

private:
    std::shared_ptr<TableData> m_table;
};

} // namespace dovrek::server
