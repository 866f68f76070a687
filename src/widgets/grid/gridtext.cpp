#include "gridtext.h"

#include <array>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>

namespace dovrek {

namespace {

// Weight of one UTF-16 unit: base letter in the high bits, 1 for the Turkish letter that follows
// it in the alphabet, 2 for other accented forms.
using WeightTable = std::array<uint32_t, 0x10000>;

std::unique_ptr<WeightTable> buildWeights()
{
    auto t = std::make_unique<WeightTable>();
    for (uint32_t c = 0; c < 0x10000; ++c)
        (*t)[c] = c << 8;
    for (char16_t c = u'a'; c <= u'z'; ++c)
        (*t)[c] = uint32_t(c - u'a' + u'A') << 8;
    // Latin-1 and Latin Extended-A letters fold to their base letter.
    for (char16_t c = 0xC0; c < 0x180; ++c) {
        const QString d = QChar(c).decomposition();
        if (!d.isEmpty() && d.at(0).isLetter() && d.at(0).unicode() < 0x80)
            (*t)[c] = (uint32_t(d.at(0).toUpper().unicode()) << 8) | 2;
    }
    const auto turkish = [&](char16_t upper, char16_t lower, char16_t base) {
        (*t)[upper] = (uint32_t(base) << 8) | 1;
        (*t)[lower] = (uint32_t(base) << 8) | 1;
    };
    turkish(u'Ç', u'ç', u'C');
    turkish(u'Ğ', u'ğ', u'G');
    turkish(u'Ö', u'ö', u'O');
    turkish(u'Ş', u'ş', u'S');
    turkish(u'Ü', u'ü', u'U');
    // Dotless ı sorts with I; dotted i with İ, after it.
    (*t)[u'ı'] = uint32_t(u'I') << 8;
    turkish(u'İ', u'i', u'I');
    return t;
}

const WeightTable &weights()
{
    static const std::unique_ptr<WeightTable> table = buildWeights();
    return *table;
}

} // namespace

int compareTurkish(QStringView a, QStringView b)
{
    const WeightTable &w = weights();
    const qsizetype n = qMin(a.size(), b.size());
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] == pb[i])
            continue;
        const uint32_t wa = w[pa[i]];
        const uint32_t wb = w[pb[i]];
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

namespace {

// The weights renumbered densely from 1, so a text's key is one 16-bit unit per character and
// 0 ends it. Fewer than 65,535 distinct weights exist, as letters fold onto each other.
using DenseTable = std::array<uint16_t, 0x10000>;

std::unique_ptr<DenseTable> buildDense()
{
    const WeightTable &w = weights();
    std::vector<uint32_t> distinct(w.begin(), w.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    auto t = std::make_unique<DenseTable>();
    for (uint32_t c = 0; c < 0x10000; ++c)
        (*t)[c] = uint16_t(1 + (std::lower_bound(distinct.begin(), distinct.end(), w[c]) - distinct.begin()));
    return t;
}

const DenseTable &dense()
{
    static const std::unique_ptr<DenseTable> table = buildDense();
    return *table;
}

// Multikey quicksort (Bentley and Sedgewick): partitions on one character at a time, so a long
// prefix that many texts share is read once per text, not once per comparison. Each item carries
// the offset of its key, so reading a character costs one memory access, not two; and a partition
// whose texts all agree on the character jumps over their whole common prefix in one pass instead
// of one pass per character (descriptions often share "ÖN FREN BALATASI ").
struct KeySorter {
    struct Item {
        uint32_t key; // offset of the item's key in keys
        int32_t index;
    };
    const uint16_t *keys;

    uint16_t at(const Item &item, size_t depth) const { return keys[item.key + depth]; }

    bool lessFrom(const Item &a, const Item &b, size_t depth) const
    {
        for (;; ++depth) {
            const uint16_t x = at(a, depth), y = at(b, depth);
            if (x != y)
                return x < y;
            if (x == 0)
                return false;
        }
    }

    // How many characters from depth on every item shares with the first (keys end with 0).
    size_t commonPrefix(const Item *a, int n, size_t depth) const
    {
        const uint16_t *first = keys + a[0].key + depth;
        size_t common = 0;
        while (first[common] != 0)
            ++common;
        for (int i = 1; i < n && common > 0; ++i) {
            const uint16_t *k = keys + a[i].key + depth;
            size_t j = 0;
            while (j < common && k[j] == first[j])
                ++j;
            common = j;
        }
        return common;
    }

    void sort(Item *a, int n, size_t depth) const
    {
        while (n > 1) {
            if (n < 12) {
                for (int i = 1; i < n; ++i)
                    for (int j = i; j > 0 && lessFrom(a[j], a[j - 1], depth); --j)
                        std::swap(a[j], a[j - 1]);
                return;
            }
            const uint16_t x = at(a[0], depth), y = at(a[n / 2], depth), z = at(a[n - 1], depth);
            const uint16_t pivot = std::max(std::min(x, y), std::min(std::max(x, y), z)); // median of three
            int lt = 0, i = 0, gt = n - 1;
            while (i <= gt) {
                const uint16_t c = at(a[i], depth);
                if (c < pivot)
                    std::swap(a[lt++], a[i++]);
                else if (c > pivot)
                    std::swap(a[i], a[gt--]);
                else
                    ++i;
            }
            const bool allAgreed = lt == 0 && gt == n - 1;
            sort(a, lt, depth);
            sort(a + gt + 1, n - gt - 1, depth);
            if (pivot == 0)
                return; // the equal part ended together: equal keys
            a += lt;
            n = gt + 1 - lt;
            ++depth;
            if (allAgreed)
                depth += commonPrefix(a, n, depth); // skip what they all still share
        }
    }
};

} // namespace

std::vector<int> turkishRanks(const std::vector<QString> &texts, const std::vector<int> &rows)
{
    const DenseTable &d = dense();
    // The keys of all texts, one after the other, each ended by 0. Kept between sorts on the UI
    // thread: fresh pages for a 100,000-row key buffer cost as much as the sort.
    thread_local std::vector<uint16_t> buffer;
    std::vector<uint16_t> &keys = buffer; // this thread's, also where the helper thread writes
    std::vector<KeySorter::Item> items(rows.size());
    size_t total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        items[i] = {uint32_t(total), int32_t(i)};
        total += size_t(texts[size_t(rows[i])].size()) + 1;
    }
    keys.resize(total);
    const KeySorter sorter{keys.data()};
    // Keys and sort of items [from, to).
    const auto sortPart = [&](size_t from, size_t to) {
        uint16_t *out = keys.data() + (from < to ? items[from].key : 0);
        // Each text lives in an allocation of its own: fetching the ones a few rows ahead hides
        // the wait for memory, which was most of the time spent here.
        constexpr size_t kAhead = 8;
        for (size_t i = from; i < to; ++i) {
            if (i + kAhead < to)
                __builtin_prefetch(texts[size_t(rows[i + kAhead])].constData());
            for (QChar ch : texts[size_t(rows[i])])
                *out++ = d[ch.unicode()];
            *out++ = 0;
        }
        sorter.sort(items.data() + from, int(to - from), 0);
    };
    // How many characters two keys share.
    const auto common = [&](const KeySorter::Item &x, const KeySorter::Item &y) {
        const uint16_t *a = keys.data() + x.key, *b = keys.data() + y.key;
        size_t n = 0;
        while (a[n] != 0 && a[n] == b[n])
            ++n;
        return n;
    };
    // A long list is sorted in two halves at once, the first on a thread of its own, then merged:
    // the user waits for half of it (and the merge) on a machine with a second core.
    constexpr size_t kTwoHalvesFrom = 20000;
    size_t shared = 0; // what every key shares: comparisons start after it
    if (items.size() >= kTwoHalvesFrom) {
        const size_t half = items.size() / 2;
        auto first = std::async(std::launch::async, sortPart, size_t(0), half);
        sortPart(half, items.size());
        first.get();
        // the first and the last of a sorted part share with all between them
        shared = std::min({common(items.front(), items[half - 1]), common(items[half], items.back()),
            common(items.front(), items[half])});
        std::inplace_merge(items.begin(), items.begin() + ptrdiff_t(half), items.end(),
            [&](const KeySorter::Item &a, const KeySorter::Item &b) { return sorter.lessFrom(a, b, shared); });
    } else {
        sortPart(0, items.size());
        if (!items.empty())
            shared = common(items.front(), items.back());
    }

    // Neighbours in order differ or are equal; equal keys have equal lengths and characters.
    const auto sameKey = [&](const KeySorter::Item &a, const KeySorter::Item &b) {
        for (size_t j = shared;; ++j) {
            const uint16_t x = keys[a.key + j];
            if (x != keys[b.key + j])
                return false;
            if (x == 0)
                return true;
        }
    };
    std::vector<int> rank(texts.size(), 0);
    int r = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0 && !sameKey(items[i - 1], items[i]))
            ++r;
        rank[size_t(rows[size_t(items[i].index)])] = r;
    }
    return rank;
}

std::u16string turkishSortKey(QStringView text)
{
    const DenseTable &d = dense();
    std::u16string key(size_t(text.size()), u'\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        key[size_t(i)] = char16_t(d[text[i].unicode()]);
    return key;
}

bool startsWithTurkish(QStringView text, QStringView prefix)
{
    if (prefix.size() > text.size())
        return false;
    return compareTurkish(text.first(prefix.size()), prefix) == 0;
}

} // namespace dovrek
