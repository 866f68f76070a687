/*
 * Keeps the quick-order preview's entries and derives each entry's state from four fields: the
 * line's problem, whether it has been looked up, its candidates and its chosen index. The expected
 * order is: setLines, then entriesToMatch and codesOf to build the server request, then
 * applyMatches with the answer. After that, choose, edit and remove adjust entries, and
 * linesToSend and totals read the result. edit clears the lookup of a changed code, so the next
 * entriesToMatch includes that entry again.
 */
#include "client/quickorder/quickorderlist.h"

#include "data/money.h"
#include "wire/stockrecord.h"

namespace dovrek {

// Checks run in order of precedence. A line problem wins even over a chosen part, so such an entry
// is never sent. A chosen part comes next, then whether the lookup has happened; only after a
// lookup does an empty candidate list mean NotFound.
EntryState QuickOrderEntry::state() const
{
    if (line.problem != LineProblem::None)
        return EntryState::Problem;
    if (chosen >= 0)
        return EntryState::Matched;
    if (!looked)
        return EntryState::Unmatched;
    return candidates.empty() ? EntryState::NotFound : EntryState::Ambiguous;
}

// Net price times quantity, rounded with SATIRTUTARCEVIR. An entry with no chosen part counts 0.
double QuickOrderEntry::amount() const
{
    const MatchedPart *p = part();
    return p ? SATIRTUTARCEVIR(p->netPrice * line.quantity) : 0;
}

// wantedParts pairs with lines by index. Where it is shorter, or left empty, entries get 0, which
// means no preferred part.
void QuickOrderList::setLines(const std::vector<PastedLine> &lines, const std::vector<int> &wantedParts)
{
    m_entries.clear();
    m_entries.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        QuickOrderEntry e;
        e.line = lines[i];
        e.wantedStokno = i < wantedParts.size() ? wantedParts[i] : 0;
        m_entries.push_back(std::move(e));
    }
}

// Lines already looked up and lines without a code are skipped. Lines with other problems, such as
// a bad quantity, are still looked up.
std::vector<int> QuickOrderList::entriesToMatch() const
{
    std::vector<int> out;
    for (int i = 0; i < size(); ++i)
        if (!m_entries[size_t(i)].looked && m_entries[size_t(i)].line.problem != LineProblem::NoCode)
            out.push_back(i);
    return out;
}

QStringList codesOf(const QuickOrderList &list, const std::vector<int> &entries)
{
    QStringList codes;
    codes.reserve(qsizetype(entries.size()));
    for (int i : entries)
        codes << list.entries()[size_t(i)].line.code;
    return codes;
}

// Every asked entry is reset first, so an entry that gets no answer rows ends up NotFound rather
// than keeping old candidates.
void QuickOrderList::applyMatches(const std::vector<int> &asked, const TableData &answer)
{
    using namespace StockRecord;
    // The answer's columns: SATIR, then the stock record's fields by name.
    const auto col = [&answer](const QString &name) -> const Column * {
        const int i = answer.columnIndex(name);
        return i < 0 ? nullptr : &answer.columns[size_t(i)];
    };
    // Without a SATIR or stock number column, no rows are read and every asked entry becomes
    // NotFound.
    const Column *satir = col(QStringLiteral("SATIR"));
    const Column *stokno = col(StockRecord::name(STOK_STOKNO));
    const auto text = [&](StockRecord::Field f, int row) {
        const Column *c = col(StockRecord::name(f));
        return c ? c->stringAt(row) : QString();
    };
    const auto number = [&](StockRecord::Field f, int row) {
        const Column *c = col(StockRecord::name(f));
        return c ? c->doubleAt(row) : 0.0;
    };
    for (int i : asked) {
        QuickOrderEntry &e = m_entries[size_t(i)];
        e.looked = true;
        e.candidates.clear();
        e.chosen = -1;
    }
    if (satir && stokno)
        for (int row = 0; row < answer.rowCount; ++row) {
            const auto at = satir->intAt(row);
            // SATIR is a 0-based position in asked, not an entry index. For example, with asked =
            // {2, 5}, a row with SATIR 1 goes to entry 5.
            if (at < 0 || size_t(at) >= asked.size())
                continue; // a row for no line asked: not ours to show
            MatchedPart p;
            p.stokno = int(stokno->intAt(row));
            p.code = text(BARKOD, row);
            p.producerCode = text(URETICIKODU, row);
            p.name = text(ADI, row);
            p.brand = text(MARKA, row);
            p.state = int(number(DURUM, row));
            p.netPrice = number(NETFIYAT, row);
            p.vatInclusive = number(KDVDAHIL, row);
            m_entries[size_t(asked[size_t(at)])].candidates.push_back(std::move(p));
        }
    // A single candidate is chosen at once. Among several, the first whose stock number equals
    // wantedStokno is chosen. Otherwise chosen stays -1, and the entry shows as Ambiguous.
    for (int i : asked) {
        QuickOrderEntry &e = m_entries[size_t(i)];
        if (e.candidates.size() == 1)
            e.chosen = 0;
        for (size_t c = 0; c < e.candidates.size() && e.chosen < 0; ++c)
            if (e.wantedStokno != 0 && e.candidates[c].stokno == e.wantedStokno)
                e.chosen = int(c);
    }
}

// entry must be a valid index. A candidate index outside the list is ignored.
void QuickOrderList::choose(int entry, int candidate)
{
    QuickOrderEntry &e = m_entries[size_t(entry)];
    if (candidate >= 0 && size_t(candidate) < e.candidates.size())
        e.chosen = candidate;
}

// An out-of-range index is ignored. Entries after the removed one move down by one.
void QuickOrderList::remove(int entry)
{
    if (entry >= 0 && entry < size())
        m_entries.erase(m_entries.begin() + entry);
}

void QuickOrderList::edit(int entry, const QString &code, const QString &quantityText)
{
    QuickOrderEntry &e = m_entries[size_t(entry)];
    const QString newCode = code.trimmed();
    // The code is compared after trimming. The same code keeps its lookup and choice, while a new
    // code drops them, including the preferred part.
    if (newCode != e.line.code) {
        e.line.code = newCode;
        e.looked = false;
        e.candidates.clear();
        e.chosen = -1;
        e.wantedStokno = 0;
    }
    e.line.quantityText = quantityText.trimmed();
    e.line.problem = LineProblem::None;
    // An empty quantity means 1. Any other text is parsed and may set a problem.
    e.line.quantity = e.line.quantityText.isEmpty() ? 1 : parseLineQuantity(e.line.quantityText, &e.line.problem);
    // An empty code turns the line into NoCode with quantity 0, which entriesToMatch skips.
    if (e.line.code.isEmpty()) {
        e.line.problem = LineProblem::NoCode;
        e.line.quantity = 0;
    }
}

// Only Matched entries are sent, each as its chosen stock number with the quantity as a double.
std::vector<QuickOrderLine> QuickOrderList::linesToSend() const
{
    std::vector<QuickOrderLine> out;
    for (const QuickOrderEntry &e : m_entries)
        if (e.state() == EntryState::Matched)
            out.push_back({e.part()->stokno, double(e.line.quantity)});
    return out;
}

// lines counts every entry. The other totals count only Matched entries, and each sum is rounded
// after every addition. The VAT-inclusive line amount is also rounded before it is added.
QuickOrderTotals QuickOrderList::totals() const
{
    QuickOrderTotals t;
    t.lines = size();
    for (const QuickOrderEntry &e : m_entries) {
        if (e.state() != EntryState::Matched)
            continue;
        ++t.matched;
        t.pieces += e.line.quantity;
        t.net = SATIRTUTARCEVIR(t.net + e.amount());
        t.vatInclusive = SATIRTUTARCEVIR(t.vatInclusive + SATIRTUTARCEVIR(e.part()->vatInclusive * e.line.quantity));
    }
    return t;
}

QString entryStateText(const QuickOrderEntry &entry)
{
    switch (entry.state()) {
    case EntryState::Problem:
        return lineProblemText(entry.line.problem);
    case EntryState::Unmatched:
        return QStringLiteral("Aranmadı");
    case EntryState::NotFound:
        return QStringLiteral("Bulunamadı");
    case EntryState::Ambiguous:
        return QStringLiteral("Birden fazla eşleşme");
    case EntryState::Matched:
        // A matched line gets an empty state text, so its state column stays blank.
        return {};
    }
    return {};
}

} // namespace dovrek
