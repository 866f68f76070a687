#pragma once

#include <QString>
#include <QStringList>

namespace dovrek {

// The lines of a memo as one comma-separated text, the form the free mail carries them in: lines
// joined by commas; a line holding a blank (or any character up to the blank), a comma or a
// double quote is enclosed in double quotes, inner double quotes doubled. An empty line stays
// empty between its commas.
QString encodeCommaText(const QStringList &lines);
// The lines back from such a text; unquoted items also end at blanks, as the form's own reader
// has it.
QStringList decodeCommaText(const QString &text);

} // namespace dovrek
