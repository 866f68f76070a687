#include "gridtext.h"

#include <array>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <span>
#include <type_traits>

#include <sys/mman.h>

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
    // A weight is a base letter (high bits) and a kind 0, 1 or 2 (low byte): which kinds of each
    // base occur, then numbered from 1 by base and kind. Sorting the weights and looking each up
    // again cost a few milliseconds of the first sort of a run.
    std::vector<uint8_t> kinds(0x10000, 0);
    for (uint32_t c = 0; c < 0x10000; ++c)
        kinds[w[c] >> 8] |= uint8_t(1u << (w[c] & 0xFF));
    std::vector<uint16_t> first(0x10000); // the number of each base's first kind
    uint32_t n = 1;
    for (uint32_t base = 0; base < 0x10000; ++base) {
        first[base] = uint16_t(n);
        n += uint32_t(std::popcount(kinds[base]));
    }
    auto t = std::make_unique<DenseTable>();
    for (uint32_t c = 0; c < 0x10000; ++c) {
        const uint32_t base = w[c] >> 8, below = (1u << (w[c] & 0xFF)) - 1;
        (*t)[c] = uint16_t(first[base] + std::popcount(uint32_t(kinds[base] & below)));
    }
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

// Scratch memory of the sort (keys and items), kept between sorts on the UI thread. Fresh memory
// costs a page fault per 4 KiB on first touch: for a 100,000-row list that was twice the sort
// itself, on the first sort of a run. So it asks for 2 MiB pages, and it is never cleared (every
// element is written before it is read).
template<class T>
class ScratchBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    T *reserve(size_t count)
    {
        if (count > m_capacity) {
            constexpr size_t kPage = size_t(2) << 20;
            const size_t bytes = (count * sizeof(T) + kPage - 1) / kPage * kPage;
            void *p = std::aligned_alloc(kPage, bytes);
            if (!p)
                throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
            madvise(p, bytes, MADV_HUGEPAGE); // a hint: without it, 4 KiB pages as before
#endif
            m_data.reset(static_cast<T *>(p));
            m_capacity = bytes / sizeof(T);
        }
        return m_data.get();
    }

private:
    struct Free {
        void operator()(T *p) const { std::free(p); }
    };
    std::unique_ptr<T, Free> m_data;
    size_t m_capacity = 0;
};

} // namespace

std::vector<int> turkishRanks(const std::vector<QString> &texts, const std::vector<int> &rows)
{
    const DenseTable &d = dense();
    // The keys of all texts, one after the other, each ended by 0.
    thread_local ScratchBuffer<uint16_t> keyBuffer; // this thread's, also where the helper thread writes
    thread_local ScratchBuffer<KeySorter::Item> itemBuffer;
    const std::span<KeySorter::Item> items(itemBuffer.reserve(rows.size()), rows.size());
    size_t total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        items[i] = {uint32_t(total), int32_t(i)};
        total += size_t(texts[size_t(rows[i])].size()) + 1;
    }
    uint16_t *const keys = keyBuffer.reserve(total);
    const KeySorter sorter{keys};
    // Keys and sort of items [from, to).
    const auto sortPart = [&](size_t from, size_t to) {
        uint16_t *out = keys + (from < to ? items[from].key : 0);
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
        const uint16_t *a = keys + x.key, *b = keys + y.key;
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
