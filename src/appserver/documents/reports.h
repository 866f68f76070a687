#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace dovrek::server {

class Db;
struct Caller;

// Whole calendar days, both included. Stored dates and date-times are ISO text, so a row of the
// range has from() <= tarih < until().
struct DayRange {
    QDate first, last;
    QString from() const { return first.toString(Qt::ISODate); }
    QString until() const { return last.addDays(1).toString(Qt::ISODate); }
};

// The salesperson's PDF reports. Each throws std::runtime_error when documents cannot be rendered
// in this process; the account must already be in the caller's scope.

// "Cari Özeti": the account's card, its movements up to `day` with the running balance, and what
// it owes on that day. Empty when there is no such account.
QByteArray renderAccountSummary(Db &db, int carino, const QDate &day);

// "Cari Alış Satış Tablosu": per part, what the account bought (sales invoices) and returned
// (returns invoices) within the range, with totals.
QByteArray renderPurchasesAndSales(Db &db, int carino, const DayRange &range);

// "Cari Toplu Alacak Vadeleri": over every account of the caller's scope, what is owed on `day`
// by how long it is overdue.
QByteArray renderReceivables(Db &db, const Caller &caller, const QDate &day);

} // namespace dovrek::server
