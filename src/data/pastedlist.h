#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace dovrek {

// A basket line holds a whole number of pieces from 1 to this; the server keeps the same rule.
inline constexpr int kMaxLineQuantity = 10000;

// What is wrong with a line of a pasted list; None when it can be sent.
enum class LineProblem {
    None,
    NoCode,       // a quantity without a code
    NotANumber,   // the quantity has a digit but does not read as a number ("2x", "1-2")
    NotWhole,     // 2,5
    BelowOne,     // 0, -3
    AboveMaximum, // 10.001 and more
};

// The Turkish text shown for a problem ("" for None).
QString lineProblemText(LineProblem problem);

// One line of a list a dealer pasted or opened: the code as typed and its quantity.
struct PastedLine {
    int lineNumber = 0;   // 1-based, in the text as given, for messages
    QString code;         // trimmed, quotes of a spreadsheet cell removed; matching folds it
    QString quantityText; // as typed; empty when the line had no quantity (then 1)
    int quantity = 0;     // the whole quantity, valid only when problem is None
    LineProblem problem = LineProblem::None;
};

// Reads a quantity as a dealer types it: Turkish decimal comma ("2,0"), dots grouping thousands
// ("1.000") or, before other than three digits, a decimal point ("2.0"). Only a whole number from 1
// to kMaxLineQuantity passes; *problem says why not otherwise.
int parseLineQuantity(const QString &text, LineProblem *problem);

// Takes apart a list of codes and quantities: one line each, fields separated by a tab, else a
// semicolon, else a comma (the quantity then being all after the first comma, so "2,0" keeps its
// decimal comma), else blanks (the last word is the quantity, the rest the code, since OE
// numbers carry blanks). The code is the first field, the quantity the last; a line with only a
// code orders one piece. Empty lines are skipped, and so is a first line whose quantity field holds
// no digit at all (a header such as "Kod;Miktar").
std::vector<PastedLine> parsePastedList(const QString &text);

// The text of a list file as spreadsheet programs save it: UTF-8 (with or without its mark),
// UTF-16 with its mark ("Unicode text"), else the Turkish Windows code page 1254.
QString listFileText(const QByteArray &bytes);

} // namespace dovrek
