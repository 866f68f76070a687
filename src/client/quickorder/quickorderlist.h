#pragma once

#include "data/pastedlist.h"
#include "data/tabledata.h"
#include "wire/quickorder.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace dovrek {

// A part the server matched to a typed code, priced for the account.
struct MatchedPart {
    int stokno = 0;
    QString code;            // BARKOD, the part's main code
    QString producerCode;    // URETICIKODU
    QString name;            // ADI
    QString brand;           // MARKA
    int state = 0;           // DURUM, the availability code
    double netPrice = 0;     // NETFIYAT
    double vatInclusive = 0; // KDVDAHIL
};

enum class EntryState {
    Problem,   // the quantity or the code as typed cannot be sent
    Unmatched, // not looked up yet
    NotFound,  // "Bulunamadı"
    Ambiguous, // "Birden fazla eşleşme": the dealer chooses
    Matched,
};

// One line of the preview: what was typed, what the server found for it, what was chosen.
struct QuickOrderEntry {
    PastedLine line;
    int wantedStokno = 0; // the part an order named; chosen at once among several matches
    bool looked = false;  // the server was asked for this code
    std::vector<MatchedPart> candidates;
    int chosen = -1; // index into candidates

    EntryState state() const;
    const MatchedPart *part() const { return chosen >= 0 ? &candidates[size_t(chosen)] : nullptr; }
    // The line amount at the net price, rounded as every total of the program is.
    double amount() const;
};

// What the preview shows under its lines: the matched lines that will be sent.
struct QuickOrderTotals {
    int lines = 0;   // all lines of the preview
    int matched = 0; // lines that will be sent
    int pieces = 0;  // their quantities
    double net = 0;  // their amounts at the net price
    double vatInclusive = 0;
};

// The preview's lines and the rules on them, without a window, so they are tested alone.
class QuickOrderList {
public:
    void setLines(const std::vector<PastedLine> &lines, const std::vector<int> &wantedParts = {});
    const std::vector<QuickOrderEntry> &entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }

    // The entries that want looking up (sendable lines not asked yet) and their codes, in order.
    std::vector<int> entriesToMatch() const;
    // Puts in the server's answer to QuickOrderMatch of the codes of `asked` (row i of the codes =
    // asked[i]): its rows carry SATIR, then the stock record's fields.
    void applyMatches(const std::vector<int> &asked, const TableData &answer);

    void choose(int entry, int candidate);
    void remove(int entry);
    // A changed code must be looked up again; a changed quantity is checked as a pasted one.
    void edit(int entry, const QString &code, const QString &quantityText);

    // The lines "Sepete Ekle" sends: the matched ones with a quantity that can be sent.
    std::vector<QuickOrderLine> linesToSend() const;
    QuickOrderTotals totals() const;

private:
    std::vector<QuickOrderEntry> m_entries;
};

// The codes of the given entries, as QuickOrderMatch takes them.
QStringList codesOf(const QuickOrderList &list, const std::vector<int> &entries);

// The Turkish word of the preview's state column ("" for a matched line).
QString entryStateText(const QuickOrderEntry &entry);

} // namespace dovrek
