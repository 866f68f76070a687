#include "gridtext.h"

#include <array>
#include <cstdint>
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

bool startsWithTurkish(QStringView text, QStringView prefix)
{
    if (prefix.size() > text.size())
        return false;
    return compareTurkish(text.first(prefix.size()), prefix) == 0;
}

} // namespace dovrek
