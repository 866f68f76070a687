#pragma once

#include "wire/catalogue.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace dovrek::server {

class Db;

// At most this many parts answer one search; a full answer tells the client there may be more.
inline constexpr int kSearchRowCap = kStockSearchRowCap;

// A search text taken apart: every blank-separated word is folded; words of three or more
// characters go to the trigram index as phrases (all must match), shorter ones filter after it.
struct PartSearch {
    QString match;          // the index query, e.g. "\"FREN\" AND \"BALATA\""; empty: nothing to look up
    QStringList words;      // the same words, folded, each once
    QStringList shortWords; // folded words under three characters
    QString exactCode;      // the text as typed, trimmed: a part whose main code it is comes first
};
PartSearch parsePartSearch(const QString &text);

// Active parts one of whose codes (main code, producer code, finish code, OE numbers, barcodes)
// equals the code as the search folds it, so "04E-115 561" finds "04E115561"; names do not count.
// One lookup in the table of folded codes; in stock-number order, at most cap.
std::vector<qint64> findPartsByCode(Db &db, const QString &code, int cap);

// Active parts matching the text: any part of a code, OE number, barcode or name, in stock-number
// order after exact code hits, at most cap.
std::vector<qint64> findParts(Db &db, const QString &text, int cap = kSearchRowCap);

} // namespace dovrek::server
