#pragma once

#include <QDate>
#include <QString>

#include <vector>

namespace dovrek::server {

class Db;

// An account's money as the statement keeps it. Every amount counts in whole kuruş, each
// movement rounded once, so a balance that settles reads exactly 0 wherever it is shown: the
// statement's last row, CariDurumVer, the customer list and the overdue warning.

// One movement's effect on the balance in kuruş, as SQL over cari_hareketler (no alias).
inline constexpr const char *kMovementKurus =
    "(CAST(ROUND(COALESCE(borc, 0) * 100) AS BIGINT) - CAST(ROUND(COALESCE(alacak, 0) * 100) AS BIGINT))";
// The balance of every account that has movements: columns carino and kurus.
inline constexpr const char *kBalancesSql =
    "SELECT carino, SUM(CAST(ROUND(COALESCE(borc, 0) * 100) AS BIGINT) - CAST(ROUND(COALESCE(alacak, 0) * 100) AS "
    "BIGINT)) AS kurus FROM cari_hareketler GROUP BY carino";

qint64 toKurus(double amount);
// Positive: the account owes the distributor.
qint64 accountBalance(Db &db, int carino);
// What is still owed of each debt of an account, oldest due date first: collections settle the
// oldest debts first, so what the account owes is the unsettled rest of its latest debts. Only
// movements dated up to `asOf` count (all of them when it is not valid). Empty when nothing is owed.
struct OpenDebt {
    qint64 kurus = 0; // > 0
    QDate due;        // invalid when the movement's due date is not a date
};
std::vector<OpenDebt> openDebts(Db &db, int carino, const QDate &asOf = {});

// "12.345,67", "-0,50", "0,00": the Turkish money text of an amount in kuruş.
QString kurusText(qint64 kurus);

// A card payment taken on the distributor's page: its collection, the statement movement and the
// receipt's data, in one transaction. Only the card's last four digits are kept.
struct CardPayment {
    int carino = 0;
    qint64 kurus = 0;   // > 0
    QString holder;     // the name on the card
    QString lastFour;   // four digits
};
struct RecordedPayment {
    int sanalposno = 0;  // the receipt's number (SanalposSiranoVer)
    qint64 hareketno = 0;
    QString belgeno;     // the collection's document number
    QString onayKodu;    // the approval code printed on the receipt
};
RecordedPayment recordCardPayment(Db &db, const CardPayment &payment);

} // namespace dovrek::server
