/*
 * Keeps an INI file in memory as a list of its text lines and answers every read by scanning that
 * list, so comments, blank lines and entries the program never touches are written back exactly as
 * they were. reload fills the list from disk. sectionLine, sectionEnd and keyLine find a header,
 * the end of its section and an entry inside it, and all reads and writes go through them. Each
 * write changes one line, or inserts an entry or a whole new section, and then save rewrites the
 * entire file from the list.
 */
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace dovrek {

namespace {

// Both brackets must be on the trimmed line, so "[a] ; note" is not a header because it does not
// end in "]".
bool isHeader(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

QString headerName(const QString &trimmed)
{
    // Drops the two brackets and trims what is inside, so "[ main ]" names the section "main" and
    // "[]" names an empty one.
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

bool isComment(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// Splits a "key=value" line; false for anything else.
bool splitEntry(const QString &line, QString *key, QString *value)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || isComment(trimmed) || isHeader(trimmed))
        return false;
    const int eq = trimmed.indexOf(QLatin1Char('='));
    // A result of 0 or less rejects lines with no "=" and lines that start with it. Because the
    // line is trimmed first, " = x" becomes "= x" and is rejected too. Only the first "=" splits,
    // so "a=b=c" gives key "a" and value "b=c".
    if (eq <= 0)
        return false;
    *key = trimmed.left(eq).trimmed();
    // Callers that need only the key pass nullptr here.
    if (value)
        *value = trimmed.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "\r\n" is replaced first so that a two-character break becomes one blank rather than two; any
// lone "\r" or "\n" left after that becomes one blank each.
QString oneLine(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

IniFile::IniFile(QString fileName)
    : m_fileName(std::move(fileName))
{
    // The file is read at once. A missing or unreadable file leaves the list empty, and the first
    // write creates the file.
    reload();
}

bool IniFile::exists() const
{
    return QFileInfo::exists(m_fileName);
}

void IniFile::reload()
{
    m_lines.clear();
    QFile f(m_fileName);
    // A failed open leaves no lines and records nothing in m_error.
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = f.readAll();
    // Removes these three leading bytes when present, so the first header or key compares without
    // them.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString text = QString::fromUtf8(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    // Text ending in "\n" splits with a trailing empty string, and that string is dropped. For
    // example, "a=1\n" splits to ["a=1", ""] and keeps ["a=1"]; save then adds "\n" to every line
    // and writes "a=1\n" back.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

int IniFile::sectionLine(const QString &section) const
{
    // The first matching header wins, so reads and writes never see a later section with the same
    // name. Entries above the first header belong to no section.
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString t = m_lines.at(i).trimmed();
        if (isHeader(t) && sameName(headerName(t), section))
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int headerLine) const
{
    for (int i = headerLine + 1; i < m_lines.size(); ++i)
        if (isHeader(m_lines.at(i).trimmed()))
            return i;
    return int(m_lines.size());
}

int IniFile::keyLine(const QString &section, const QString &key) const
{
    const int header = sectionLine(section);
    if (header < 0)
        return -1;
    const int end = sectionEnd(header);
    QString k;
    // Only the first matching key in the section counts; a duplicate further down is ignored.
    for (int i = header + 1; i < end; ++i)
        if (splitEntry(m_lines.at(i), &k, nullptr) && sameName(k, key))
            return i;
    return -1;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const QString &line : m_lines) {
        const QString t = line.trimmed();
        if (isHeader(t))
            out << headerName(t);
    }
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    const int header = sectionLine(section);
    if (header < 0)
        return out;
    const int end = sectionEnd(header);
    QString k;
    for (int i = header + 1; i < end; ++i)
        if (splitEntry(m_lines.at(i), &k, nullptr))
            out << k;
    return out;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return keyLine(section, key) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const int line = keyLine(section, key);
    if (line < 0)
        return def;
    QString k, v;
    // An existing key with no value ("key=") returns an empty string, not def; def is returned
    // only when the key is absent.
    splitEntry(m_lines.at(line), &k, &v);
    return v;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    // Both a missing key (an empty string) and text such as "12abc" fail toInt and return def.
    const int v = readString(section, key).toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const QString v = readString(section, key).toLower();
    static const QStringList yes = {QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("on")};
    static const QStringList no = {QStringLiteral("false"), QStringLiteral("no"), QStringLiteral("off")};
    if (yes.contains(v))
        return true;
    if (no.contains(v))
        return false;
    bool ok = false;
    // Numbers fall through to here, so "2" and "-1" read as true and "0" as false. Any other text,
    // including the empty string of a missing key, returns def.
    const qlonglong n = v.toLongLong(&ok);
    return ok ? n != 0 : def;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString entry = key + QLatin1Char('=') + oneLine(value);
    // entry uses the caller's spelling of the key and is used only for a key that is not yet in
    // the file.
    const int existing = keyLine(section, key);
    if (existing >= 0) {
        QString k;
        splitEntry(m_lines.at(existing), &k, nullptr);
        m_lines[existing] = k + QLatin1Char('=') + oneLine(value); // keep the key as the file spells it
    } else if (const int header = sectionLine(section); header >= 0) {
        int at = sectionEnd(header);
        // Steps back over blank lines at the end of the section so the blank separator stays in
        // front of the next header. For example, in ["[a]","x=1","","[b]"] the end is 3, at moves
        // back to 2, and inserting y=2 gives ["[a]","x=1","y=2","","[b]"].
        while (at > header + 1 && m_lines.at(at - 1).trimmed().isEmpty())
            --at;
        m_lines.insert(at, entry);
    } else {
        // A new section gets a blank line before it, unless the file is empty or already ends in a
        // blank line.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines << QString();
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    }
    // The line list keeps the change even when saving fails; the failure shows up as false and in
    // errorString().
    return save();
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::save()
{
    m_error.clear();
    // Creates the parent folder. Its result is not checked, because a failure here shows up when
    // the file is opened.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only when commit succeeds.
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = f.errorString();
        return false;
    }
    QByteArray bytes;
    for (const QString &line : std::as_const(m_lines))
        bytes += line.toUtf8() + '\n';
    // A short write or a failed commit leaves the old file in place, because the uncommitted
    // QSaveFile is discarded.
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        m_error = f.errorString();
        return false;
    }
    return true;
}

} // namespace dovrek
