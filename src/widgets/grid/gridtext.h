#pragma once

#include <QString>
#include <QStringView>

namespace dovrek {

// Turkish alphabetical order without regard to case: C < Ç < D, I (ı) < İ (i), O < Ö, and so on.
// Cheap enough to sort 100,000 texts on the UI thread; no locale collator involved.
int compareTurkish(QStringView a, QStringView b);

// True when text starts with prefix under the same folding (case and Turkish dotted/dotless i).
bool startsWithTurkish(QStringView text, QStringView prefix);

} // namespace dovrek
