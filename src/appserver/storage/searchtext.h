#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

struct sqlite3;

namespace dovrek::server {

// Text as the parts search compares it: upper case, Turkish letters folded to their Latin base
// (Ç→C, Ğ→G, İ/ı→I, Ö→O, Ş→S, Ü→U), every character that is not a letter or digit dropped, so
// "04E-115 561" and "04e115561" read the same.
QString foldSearchText(const QString &text);

// The searched text of one part: every value folded, values (and "|"-separated pieces inside a
// value) kept apart by "|", which no folded query contains, so no match spans two codes.
QString searchDocument(const QStringList &values);
// The same for one more value given as UTF-8, appended to a document being built: what the index
// triggers compute for every part.
void appendSearchDocument(std::string &document, std::string_view value);

// SQL function dovrek_arama(v1, v2, ...) = searchDocument; the search index's triggers use it.
void registerSearchFunctions(sqlite3 *db);

} // namespace dovrek::server
