#pragma once

#include <QString>
#include <QStringList>

namespace dovrek {

// A plain UTF-8 INI file that people can read and edit: "[section]" lines and "key=value" lines,
// keys kept exactly as written (QSettings would percent-escape "hatırla"). Section and key names
// match without regard to case, values are trimmed, lines starting with ";" or "#" are comments,
// and everything the program does not touch is kept as it was.
//
// Every write goes to disk at once and atomically, so a crash never leaves half a file.
class IniFile {
public:
    explicit IniFile(QString fileName);

    const QString &fileName() const { return m_fileName; }
    bool exists() const; // on disk, now
    void reload();

    QStringList sections() const;
    QStringList keys(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    // Reads "1"/"0" (what the program writes) as well as "True"/"False", "yes"/"no", "on"/"off".
    bool readBool(const QString &section, const QString &key, bool def) const;

    // Line breaks in a value become blanks: a value is one line.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value); // "1" or "0"

    QString errorString() const { return m_error; }

private:
    int sectionLine(const QString &section) const; // index of the "[section]" line, or -1
    int sectionEnd(int headerLine) const;          // index of the next header, or line count
    int keyLine(const QString &section, const QString &key) const;
    bool save();

    QString m_fileName;
    QStringList m_lines;
    QString m_error;
};

} // namespace dovrek
