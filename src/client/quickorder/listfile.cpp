/*
 * Reads a quick-order list file into tab-separated text, one line per row. readListFile refuses
 * files over the size cap and then picks a path by the leading bytes: a zip container goes to
 * xlsxSheetText, an old .xls is refused with a message, and anything else goes to listFileText. On
 * the .xlsx path, ZipArchive indexes the central directory once and inflates one member at a time
 * on request. firstSheet follows the workbook and its relationships to the first sheet.
 * xlsxSheetText resolves shared strings first, then lays the sheet's cells onto a row and column
 * grid.
 */
#include "client/quickorder/listfile.h"

#include "data/pastedlist.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <QtEndian>

#include <zlib.h>

#include <map>
#include <vector>

namespace dovrek {

namespace {

// A list is small; a member that inflates past this is no list (or a zip bomb).
constexpr qint64 kMaxMemberSize = 64 * 1024 * 1024;
// Checked against QFile::size before readAll, so an oversized file is never read into memory.
constexpr qint64 kMaxFileSize = 32 * 1024 * 1024;

quint32 le32(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 le16(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }

// The members of a zip archive by name, read lazily: only stored and deflated members, which is
// what spreadsheet programs write.
class ZipArchive {
public:
    explicit ZipArchive(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        // The end record lies in the last 64 KiB and 22 bytes; its comment may hold anything.
        const qsizetype size = bytes.size();
        qsizetype end = -1;
        // Scans backwards from the last offset where a 22-byte end record fits, up to 65535 bytes
        // further back to allow for the archive comment. A file shorter than 22 bytes never enters
        // the loop, so end stays -1 and the archive stays invalid.
        for (qsizetype at = size - 22; at >= 0 && at >= size - 22 - 65535; --at)
            if (le32(bytes, at) == 0x06054b50) {
                end = at;
                break;
            }
        if (end < 0)
            return;
        // The number of central directory entries and the offset of the first one, both read from
        // the end record.
        const int count = le16(bytes, end + 10);
        qsizetype at = le32(bytes, end + 16);
        for (int i = 0; i < count; ++i) {
            // A central record must fit its 46-byte fixed part and carry its signature. Any record
            // that fails stops the constructor before m_valid is set, so a truncated directory
            // makes the whole archive unusable, not just one member.
            if (at < 0 || at + 46 > size || le32(bytes, at) != 0x02014b50)
                return;
            Member m;
            m.method = le16(bytes, at + 10);
            m.packed = le32(bytes, at + 20);
            m.size = le32(bytes, at + 24);
            const int nameLength = le16(bytes, at + 28);
            const int extra = le16(bytes, at + 30), comment = le16(bytes, at + 32);
            m.local = le32(bytes, at + 42);
            if (at + 46 + nameLength > size)
                return;
            // QHash::insert replaces an existing key, so of two entries with the same name the
            // later one wins.
            m_members.insert(QString::fromUtf8(bytes.constData() + at + 46, nameLength), m);
            // The next central record follows this record's variable-length name, extra field and
            // comment.
            at += 46 + nameLength + extra + comment;
        }
        m_valid = true;
    }

    bool valid() const { return m_valid; }
    QStringList names() const { return m_members.keys(); }

    // Returns the member's bytes, or nullopt when the name is unknown, the declared size exceeds
    // kMaxMemberSize, a header falls outside the bytes, or the method is neither stored (0) nor
    // deflate (8).
    std::optional<QByteArray> member(const QString &name) const
    {
        const auto it = m_members.constFind(name);
        if (it == m_members.constEnd() || it->size > kMaxMemberSize)
            return std::nullopt;
        const qsizetype at = it->local;
        if (at < 0 || at + 30 > m_bytes.size() || le32(m_bytes, at) != 0x04034b50)
            return std::nullopt;
        // The data begins after the 30-byte local header plus the local header's own name and
        // extra lengths. These can differ from the central record's, which is why they are read
        // again here.
        const qsizetype data = at + 30 + le16(m_bytes, at + 26) + le16(m_bytes, at + 28);
        if (data + qsizetype(it->packed) > m_bytes.size())
            return std::nullopt;
        // fromRawData wraps the archive's bytes without copying. The stored case below makes a
        // real copy, so the returned array does not depend on m_bytes.
        const QByteArray packed = QByteArray::fromRawData(m_bytes.constData() + data, qsizetype(it->packed));
        if (it->method == 0)
            return QByteArray(packed.constData(), packed.size());
        if (it->method != 8)
            return std::nullopt;
        // The output is sized to the declared uncompressed size, and the declared size is already
        // capped above.
        QByteArray out(qsizetype(it->size), Qt::Uninitialized);
        z_stream z{};
        // A negative window size selects raw deflate with no zlib header, the form zip members
        // use.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return std::nullopt;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
        z.avail_in = uInt(packed.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        // One inflate call with Z_FINISH into the fixed buffer. Data longer than declared runs out
        // of output space and never reaches Z_STREAM_END. Data shorter than declared fails the
        // total_out comparison. Either way the member is refused.
        const int result = inflate(&z, Z_FINISH);
        const bool whole = result == Z_STREAM_END && z.total_out == it->size;
        inflateEnd(&z);
        if (!whole)
            return std::nullopt;
        return out;
    }

private:
    struct Member {
        int method = 0;
        quint32 packed = 0, size = 0;
        qsizetype local = 0;
    };
    // Only a reference is kept, so the bytes passed to the constructor must outlive the archive.
    // xlsxSheetText's parameter does.
    const QByteArray &m_bytes;
    QHash<QString, Member> m_members;
    bool m_valid = false;
};

// "BC12" → column 54 (from 0); -1 without letters.
int columnOf(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    // Letters are read as base-26 digits from 1. For example, "BC12" gives 2×26+3 = 55, returned
    // as 54. Columns past 16384 (after "XFD") and references that do not start with a letter give
    // -1.
    for (; i < reference.size() && reference[i].isLetter(); ++i)
        column = column * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
    return i == 0 || column > 16384 ? -1 : column - 1;
}

// The worksheet the workbook lists first: its relationship's target, else the first sheet file.
QString firstSheet(const ZipArchive &zip)
{
    QString id;
    if (const auto workbook = zip.member(QStringLiteral("xl/workbook.xml"))) {
        QXmlStreamReader x(*workbook);
        // QXmlStreamReader::name is the local name, so the sheet's r:id attribute matches "id".
        // The loop stops at the first sheet element that carries one.
        while (!x.atEnd() && id.isEmpty())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"sheet")
                for (const auto &a : x.attributes())
                    if (a.name() == u"id")
                        id = a.value().toString();
    }
    if (const auto rels = zip.member(QStringLiteral("xl/_rels/workbook.xml.rels")); rels && !id.isEmpty()) {
        QXmlStreamReader x(*rels);
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship"
                && x.attributes().value(QLatin1String("Id")) == id) {
                QString target = x.attributes().value(QLatin1String("Target")).toString();
                // A leading slash makes the target absolute within the archive. Otherwise it is
                // relative to xl/, so "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
                return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
            }
    }
    // The fallback when the workbook or its relationships give no target: the lowest-sorting
    // member name that contains the sheet path.
    QStringList sheets = zip.names().filter(QStringLiteral("xl/worksheets/sheet"));
    sheets.sort();
    return sheets.value(0);
}

} // namespace

std::optional<QString> xlsxSheetText(const QByteArray &workbook)
{
    const ZipArchive zip(workbook);
    if (!zip.valid())
        return std::nullopt;
    // Shared strings in document order, so a cell's "s" value indexes this list directly.
    QStringList shared;
    if (const auto strings = zip.member(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader x(*strings);
        QString current;
        bool inString = false, phonetic = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") {
                inString = true;
                current.clear();
            } else if (x.isEndElement() && x.name() == u"si") {
                // Every si is appended, even an empty one, so the index of each later string stays
                // aligned.
                shared << current;
                inString = false;
            } else if (x.isStartElement() && x.name() == u"rPh") {
                // Phonetic runs (rPh) also contain t elements. The flag keeps their text out of
                // the shared string.
                phonetic = true;
            } else if (x.isEndElement() && x.name() == u"rPh") {
                phonetic = false;
            } else if (x.isStartElement() && x.name() == u"t" && inString && !phonetic) {
                current += x.readElementText();
            }
        }
    }
    const auto sheet = zip.member(firstSheet(zip));
    if (!sheet)
        return std::nullopt;

    std::map<int, std::map<int, QString>> rows;
    QXmlStreamReader x(*sheet);
    // Row and column carry over between elements: each c element sets the column for the v or is
    // element that follows it.
    int row = 0, column = 0;
    QString type;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"row") {
            // A row without an r attribute reads as 0.
            row = x.attributes().value(QLatin1String("r")).toInt();
            column = 0;
        } else if (x.name() == u"c") {
            const auto reference = x.attributes().value(QLatin1String("r"));
            // A cell without a reference takes the column after the previous cell. A reference
            // columnOf rejects gives -1, and the checks below then drop that cell's value.
            column = reference.isEmpty() ? column + 1 : columnOf(reference);
            type = x.attributes().value(QLatin1String("t")).toString();
        } else if (x.name() == u"v" && column >= 0) {
            const QString v = x.readElementText();
            // For type "s" the value is a shared-string index, and an index past the list gives an
            // empty string. Any other value is taken as written in the XML.
            rows[row][column] = type == u"s" ? shared.value(v.toInt()) : v;
        } else if (x.name() == u"is" && column >= 0) {
            // An inline string is the text of all its runs joined together.
            rows[row][column] = x.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    // Malformed sheet XML rejects the whole file rather than returning part of it.
    if (x.hasError())
        return std::nullopt;
    QStringList lines;
    // std::map yields rows and cells in ascending order. Row numbers with no cells produce no line
    // at all.
    for (const auto &[r, cells] : rows) {
        QStringList line;
        for (const auto &[c, value] : cells) {
            // Empty cells pad each gap so a value lands at its column index. For example, cells in
            // A and C give "a", "", "c", joined as "a\t\tc".
            while (line.size() < c)
                line << QString();
            // Tabs and line breaks inside a cell become spaces so they cannot split the cell or
            // the row in the output.
            line << QString(value).replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        }
        lines << line.join(u'\t');
    }
    return lines.join(u'\n');
}

// error must point to a string; it is written on every failure path.
std::optional<QString> readListFile(const QString &fileName, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Dosya açılamadı: %1").arg(QFileInfo(fileName).fileName());
        return std::nullopt;
    }
    if (f.size() > kMaxFileSize) {
        *error = QStringLiteral("Dosya bir sipariş listesi için çok büyük.");
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    // A file that starts like a zip container is treated as .xlsx and never falls through to
    // listFileText.
    if (bytes.startsWith("PK\x03\x04")) {
        if (auto text = xlsxSheetText(bytes))
            return text;
        *error = QStringLiteral("Excel dosyası okunamadı. Dosyayı .xlsx ya da .csv olarak kaydedip tekrar deneyiniz.");
        return std::nullopt;
    }
    // A file with these leading bytes is refused with the .xls message.
    if (bytes.startsWith("\xD0\xCF\x11\xE0")) {
        *error = QStringLiteral("Eski Excel (.xls) dosyaları okunamıyor. Dosyayı .xlsx ya da .csv olarak kaydediniz.");
        return std::nullopt;
    }
    // Any other bytes go to listFileText, which decides how to read them as text.
    return listFileText(bytes);
}

} // namespace dovrek
