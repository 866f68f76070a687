#pragma once

#include <QString>

namespace dovrek {

class Dataset;
struct TableData;

// BakiyeBul: BAKIYE and D of every statement row, in the dataset's (the server's) order. The
// balance is kept in whole kuruş, each amount rounded once, so a statement that settles reads
// exactly 0 and side " " (0,10 + 0,20 − 0,30 in doubles is not 0); an empty BORC or ALACAK counts
// as 0. Positive: the account owes (side "B"); negative: "A". The cursor goes to the first row.
void BakiyeBul(Dataset &ekstre);

// The side of a balance in kuruş: "B", "A" or " ".
QString bakiyeYonu(qint64 kurus);

// Adds the columns the client writes (BAKIYE, D) when an answer lacks them.
void ensureBalanceColumns(TableData &table);

// What a movement type opens: 1 the collection ("Tahsilat", "Tediye", exactly), 2 the invoice
// (a name holding "Fatura"), 0 nothing. Case-sensitive.
int TurnoNedir(const QString &TUR);

} // namespace dovrek
