/*
 * Computes the running balance of an account statement in whole kuruş and marks each running total
 * with its side; also adds the balance columns to a table that lacks them and sorts movement type
 * names into the window they open. ensureBalanceColumns has to run on the table before BakiyeBul,
 * which does nothing when BAKIYE or D is missing.
 */
#include "client/account/statementbalance.h"

#include "data/dataset.h"

#include <cmath>

namespace dovrek {

namespace {

qint64 kurusOf(const Column &c, int row)
{
    if (c.isNull(row))
        return 0;
    const double v = c.doubleAt(row);
    // Rounding halves away from zero: −0.125 gives −13 kuruş.
    return std::isfinite(v) ? qint64(std::llround(v * 100)) : 0;
}

} // namespace

QString bakiyeYonu(qint64 kurus)
{
    return kurus > 0 ? QStringLiteral("B") : kurus < 0 ? QStringLiteral("A") : QStringLiteral(" ");
}

void ensureBalanceColumns(TableData &table)
{
    const auto add = [&table](const char *name, FieldType type) {
        // A column that already exists is left as it is; a new one gets one null per row, so it
        // lines up with rowCount.
        if (table.columnIndex(QString::fromLatin1(name)) >= 0)
            return;
        Column c(FieldDef{QString::fromLatin1(name), type});
        c.reserve(table.rowCount);
        for (int i = 0; i < table.rowCount; ++i)
            c.appendNull();
        table.columns.push_back(std::move(c));
    };
    add("BAKIYE", FieldType::Double);
    add("D", FieldType::String);
}

void BakiyeBul(Dataset &ekstre)
{
    if (!ekstre.active())
        return;
    const TableData &t = ekstre.table();
    const int borc = t.columnIndex(QStringLiteral("BORC"));
    const int alacak = t.columnIndex(QStringLiteral("ALACAK"));
    const int bakiye = t.columnIndex(QStringLiteral("BAKIYE"));
    const int yon = t.columnIndex(QStringLiteral("D"));
    if (bakiye < 0 || yon < 0)
        return;
    ekstre.disableControls();
    qint64 kurus = 0;
    // A missing BORC or ALACAK column adds nothing on that side.
    for (int row = 0; row < ekstre.recordCount(); ++row) {
        if (borc >= 0)
            kurus += kurusOf(ekstre.column(borc), row);
        if (alacak >= 0)
            kurus -= kurusOf(ekstre.column(alacak), row);
        // For example, BORC 100,00 and then ALACAK 30,00 give 10000 and then 7000 kuruş, written
        // as 100,00 B and 70,00 B.
        ekstre.setValueAt(row, bakiye, double(kurus) / 100.0);
        ekstre.setValueAt(row, yon, bakiyeYonu(kurus));
    }
    ekstre.first();
    ekstre.enableControls();
}

int TurnoNedir(const QString &TUR)
{
    if (TUR == QLatin1String("Tediye") || TUR == QLatin1String("Tahsilat"))
        return 1;
    if (TUR.contains(QLatin1String("Fatura")))
        return 2;
    return 0;
}

} // namespace dovrek
