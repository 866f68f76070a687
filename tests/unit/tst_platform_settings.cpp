/*
 * Tests IniFile, which reads and writes sections of key=value text, and the functions that give
 * the app-data, documents, desktop and downloads folders. initTestCase points HOME at a temporary
 * folder, clears the XDG variables and turns on QStandardPaths test mode, so any folders created
 * stay inside m_home. The IniFile tests use files in m_dir: they write, then check the raw text
 * and read it back through a fresh IniFile.
 */
#include "platform/folders.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace dovrek;

namespace {
// Gives an empty string when the file cannot be opened, so the text checks that follow fail rather
// than crash.
QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeText(const QString &path, const QByteArray &utf8)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(utf8);
}
} // namespace

class TestPlatformSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Kept for the whole run because HOME points into it.
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        // The folder functions create what is missing: keep them in a home of our own.
        QVERIFY(m_dir.isValid() && m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_DOCUMENTS_DIR");
        // Test mode makes QStandardPaths use test locations, so nothing from the real user's
        // folders is read or written.
        QStandardPaths::setTestModeEnabled(true);
    }

    // What the sign-in dialog stores must come back and stay readable by people.
    void rememberedCredentialsRoundTrip()
    {
        // The "round" folder does not exist yet, so the first write must create it.
        const QString path = m_dir.filePath("round/ayar.ini"); // folder does not exist yet
        {
            IniFile ini(path);
            QVERIFY(!ini.exists());
            QVERIFY(ini.writeString("kullanici", "isim", "AHMET YILMAZ"));
            QVERIFY(ini.writeString("kullanici", "sifre", "ŞİFRE=1;#2"));
            QVERIFY(ini.writeBool("kullanici", "hatırla", false));
            // The file exists after the first write, while the IniFile is still alive, so each
            // write reaches the file.
            QVERIFY(ini.exists());
        }
        const QString text = fileText(path);
        // The bool is stored as 0, and values are written verbatim with no escaping: '=', ';' and
        // '#' stay, and no '%' appears anywhere.
        QVERIFY2(text.contains("hatırla=0"), qPrintable(text));
        QVERIFY2(text.contains("[kullanici]\nisim=AHMET YILMAZ\nsifre=ŞİFRE=1;#2\n"), qPrintable(text));
        QVERIFY(!text.contains('%'));

        IniFile again(path);
        QCOMPARE(again.readString("kullanici", "isim"), QString("AHMET YILMAZ"));
        QCOMPARE(again.readString("kullanici", "sifre"), QString("ŞİFRE=1;#2"));
        QCOMPARE(again.readBool("kullanici", "hatırla", true), false);
        // Keys come back in the order they were first written.
        QCOMPARE(again.keys("kullanici"), (QStringList{"isim", "sifre", "hatırla"}));

        QVERIFY(again.writeBool("kullanici", "hatırla", true)); // replaced in place, not appended
        // Writing an existing key replaces its line, so the key appears once in the file.
        QCOMPARE(fileText(path).count("hatırla"), 1);
        QCOMPARE(IniFile(path).readBool("kullanici", "hatırla", false), true);
    }

    void missingValuesGiveDefaults()
    {
        IniFile ini(m_dir.filePath("none.ini"));
        QVERIFY(!ini.exists());
        QCOMPARE(ini.readString("kullanici", "isim"), QString());
        QCOMPARE(ini.readString("kullanici", "isim", "X"), QString("X"));
        QCOMPARE(ini.readBool("kullanici", "hatırla", true), true);
        QCOMPARE(ini.readInteger("kullanici", "n", 7), 7);
        // Reading a missing file never creates it.
        QVERIFY(!QFile::exists(ini.fileName())); // reading never creates the file
    }

    void booleanTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("def");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << "1" << false << true;
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("True") << "True" << false << true;
        QTest::newRow("FALSE") << "FALSE" << true << false;
        QTest::newRow("yes") << "yes" << false << true;
        QTest::newRow("off") << "off" << true << false;
        // Any other number reads as true, while unknown or empty text keeps the given default.
        QTest::newRow("other number") << "-1" << false << true;
        QTest::newRow("garbage keeps default true") << "belki" << true << true;
        QTest::newRow("garbage keeps default false") << "belki" << false << false;
        QTest::newRow("empty keeps default") << "" << true << true;
    }
    void booleanTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, def);
        QFETCH(bool, expected);
        const QString path = m_dir.filePath("bool.ini");
        // Each row rewrites the same file, so no earlier row's value is left over.
        writeText(path, ("[kullanici]\nhatırla=" + text + "\n").toUtf8());
        QCOMPARE(IniFile(path).readBool("kullanici", "hatırla", def), expected);
    }

    // Files written by hand or by other programs: BOM, CRLF, comments, spacing, other case.
    void handWrittenFileIsReadAndKept()
    {
        const QString path = m_dir.filePath("hand.ini");
        // A byte order mark, CRLF line ends, comment lines, padded section and key names, a padded
        // value and a line without '='.
        writeText(path, "\xEF\xBB\xBF; kullanıcı ayarları\r\n[Genel]\r\ntema = mavi \r\n\r\n"
                        "[ KULLANICI ]\r\n  Isim =  MEHMET  \r\n# not\r\nbozuk satır\r\n");
        IniFile ini(path);
        // Sections and keys are found without regard to case, values are trimmed, and sections()
        // lists names trimmed but with their case kept.
        QCOMPARE(ini.readString("genel", "TEMA"), QString("mavi"));
        QCOMPARE(ini.readString("kullanici", "isim"), QString("MEHMET"));
        QCOMPARE(ini.sections(), (QStringList{"Genel", "KULLANICI"}));

        QVERIFY(ini.writeString("kullanici", "isim", "AYŞE"));
        QVERIFY(ini.writeString("Genel", "yeni", "1"));
        QVERIFY(ini.writeString("başka", "anahtar", "çok\nsatırlı"));
        const QString text = fileText(path);
        // After the writes the file uses LF line ends without the byte order mark; comments and
        // untouched lines are kept as they were, spacing included, and a new key goes at the end
        // of its section, before the blank line.
        QVERIFY2(text.startsWith("; kullanıcı ayarları\n[Genel]\ntema = mavi \nyeni=1\n\n"), qPrintable(text));
        // An existing key keeps its spelling but is written back as key=value without the padding.
        QVERIFY2(text.contains("Isim=AYŞE\n# not\nbozuk satır\n"), qPrintable(text)); // key spelling kept
        // A new section is added at the end, and a line break inside a value becomes a space.
        QVERIFY2(text.endsWith("\n[başka]\nanahtar=çok satırlı\n"), qPrintable(text));
    }

    void unwritableFileReportsFailure()
    {
        const QString blocker = m_dir.filePath("blocker");
        writeText(blocker, "not a folder");
        // The parent path is a regular file, so the folder cannot be created; writeString must
        // return false and set errorString.
        IniFile ini(blocker + "/ayar.ini");
        QVERIFY(!ini.writeString("kullanici", "isim", "X"));
        QVERIFY(!ini.errorString().isEmpty());
    }

    void foldersExistWithoutTrailingSeparator()
    {
        const QString appData = GetAppDataDir();
        // The app-data folder ends in "/dovrek", already exists and lies under the test home.
        QVERIFY(appData.endsWith("/dovrek"));
        QVERIFY(QDir(appData).exists());
        QVERIFY(appData.startsWith(m_home.path()));
        for (const QString &dir : {GetBelgelerim(), GetDesktop(), GetDownloads()}) {
            QVERIFY2(dir.startsWith(m_home.path() + '/'), qPrintable(dir));
            // Each folder lies under the test home, has no trailing separator and exists by the
            // time it is returned.
            QVERIFY(!dir.endsWith('/'));
            QVERIFY2(QDir(dir).exists(), qPrintable(dir));
        }
    }
};

QTEST_GUILESS_MAIN(TestPlatformSettings)
#include "tst_platform_settings.moc"
