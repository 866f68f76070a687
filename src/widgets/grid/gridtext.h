#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <vector>

namespace dovrek {

// Turkish alphabetical order without regard to case: C < Ç < D, I (ı) < İ (i), O < Ö, and so on.
// Cheap enough to sort 100,000 texts on the UI thread; no locale collator involved.
int compareTurkish(QStringView a, QStringView b);

// For each of rows, its place among the distinct texts in compareTurkish's order: equal texts share
// a rank. The result is indexed by row (size texts.size()); rows not listed get 0.
std::vector<int> turkishRanks(const std::vector<QString> &texts, const std::vector<int> &rows);

// The key the sort orders a text by: one 16-bit weight per character, compared unit by unit
// (what turkishRanks sorts; the grid benchmark sorts the same keys with std::sort beside it).
std::u16string turkishSortKey(QStringView text);

// True when text starts with prefix under the same folding (case and Turkish dotted/dotless i).
bool startsWithTurkish(QStringView text, QStringView prefix);

} // namespace dovrek
