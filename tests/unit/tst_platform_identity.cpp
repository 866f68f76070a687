/*
 * Tests how the workstation is identified: the computer and user names, its own address, the MAC
 * address, the workstation id built from the disk serial with an alias table, and reading the disk
 * serial from a system root. Each test starts from emptySources, replaces only the source it
 * exercises and installs the set with ScopedIdentitySources for the rest of its slot. The
 * disk-serial tests build fake /sys, /run/udev and /dev/disk/by-id trees in a QTemporaryDir and
 * pass that folder as the root to readFirstDiskSerial. The last slot runs against the machine's
 * real sources.
 */
#include "platform/identity.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace dovrek;

namespace {

// A machine with nothing: every source answers "no value".
IdentitySources emptySources()
{
    // All six sources are assigned so that no call reaches an empty std::function, which would
    // throw std::bad_function_call.
    IdentitySources s;
    s.computerName = [] { return std::optional<QString>(); };
    s.userName = [] { return std::optional<QString>(); };
    s.ownAddress = [] { return std::optional<QString>(); };
    s.adapterAddresses = [] { return QStringList(); };
    s.diskSerial = [] { return QString(); };
    s.aliases = [] { return QMap<QString, QString>(); };
    return s;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile does not create folders, so any missing parent folder is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failing QVERIFY records the failure and returns from this helper only; the calling slot
    // carries on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A /sys/block entry for a disk; "device" marks it as backed by hardware.
void addDisk(const QString &root, const QString &name, const QByteArray &serial = {}, bool removable = false)
{
    const QString dir = root + "/sys/block/" + name;
    QDir().mkpath(dir + "/device");
    writeFile(dir + "/removable", removable ? "1\n" : "0\n");
    // isNull rather than isEmpty: the default {} is null, so no serial file is written at all.
    if (!serial.isNull())
        writeFile(dir + "/device/serial", serial);
}

} // namespace

class TestPlatformIdentity : public QObject {
    Q_OBJECT

private slots:
    void nameLimits_data()
    {
        QTest::addColumn<std::optional<QString>>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << std::optional<QString>("WS-DEPO") << "WS-DEPO";
        // Names of up to 15 characters are kept and longer ones come back empty. The limit counts
        // QString characters, as the 15 Turkish letters kept below show.
        QTest::newRow("15 chars kept") << std::optional<QString>("ABCDEFGHIJKLMNO") << "ABCDEFGHIJKLMNO";
        QTest::newRow("16 chars empty") << std::optional<QString>("ABCDEFGHIJKLMNOP") << "";
        QTest::newRow("longer empty") << std::optional<QString>("muhasebe-bilgisayari-2") << "";
        QTest::newRow("15 non-ASCII chars kept") << std::optional<QString>("ŞÇĞÜÖİşçğüöıabc") << "ŞÇĞÜÖİşçğüöıabc";
        // A failed call (nullopt) also gives an empty name.
        QTest::newRow("call failed") << std::optional<QString>() << "";
    }
    void nameLimits()
    {
        QFETCH(std::optional<QString>, raw);
        QFETCH(QString, expected);
        IdentitySources s = emptySources();
        // Both names get the same raw value, so each row checks the limit of both functions.
        s.computerName = [raw] { return raw; };
        s.userName = [raw] { return raw; };
        ScopedIdentitySources scope(s);
        QCOMPARE(GetComputerName(), expected);
        QCOMPARE(GetUserName(), expected);
    }

    void addressFallsBackToLoopback_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("resolved") << 0 << "192.168.1.20";
        QTest::newRow("does not resolve") << 1 << "127.0.0.1";
        QTest::newRow("resolves to nothing") << 2 << "127.0.0.1";
        QTest::newRow("resolver throws") << 3 << "127.0.0.1";
    }
    void addressFallsBackToLoopback()
    {
        QFETCH(int, mode);
        QFETCH(QString, expected);
        IdentitySources s = emptySources();
        // mode picks a value, no value, an empty string or a throw; every case but the first must
        // fall back to the loopback address.
        s.ownAddress = [mode]() -> std::optional<QString> {
            switch (mode) {
            case 0: return QStringLiteral("192.168.1.20");
            case 1: return std::nullopt;
            case 2: return QString();
            default: throw std::runtime_error("resolver down");
            }
        };
        ScopedIdentitySources scope(s);
        // The host name argument does not change the result: both forms answer from ownAddress.
        QCOMPARE(GetAddressByName("ignored.example"), expected);
        QCOMPARE(GetAddressByName(), expected);
    }

    void macAddress_data()
    {
        QTest::addColumn<QStringList>("adapters");
        QTest::addColumn<QString>("expected");
        // Expected rules: the first address that is six non-zero bytes wins, upper-cased and with
        // dashes; empty and wrong-length entries are skipped; all-zero entries give the last zero
        // address; with nothing usable the result is empty.
        QTest::newRow("first non-zero wins")
            << QStringList{"00:00:00:00:00:00", "aa:bb:0c:1d:2e:3f", "11:22:33:44:55:66"} << "AA-BB-0C-1D-2E-3F";
        QTest::newRow("adapters without address skipped") << QStringList{"", "de:ad:be:ef:00:01"} << "DE-AD-BE-EF-00-01";
        QTest::newRow("not six bytes skipped") << QStringList{"00:11:22:33:44:55:66:77", "0a:0b:0c:0d:0e:0f"}
                                               << "0A-0B-0C-0D-0E-0F";
        QTest::newRow("all zero gives the last zero") << QStringList{"00:00:00:00:00:00"} << "00-00-00-00-00-00";
        QTest::newRow("no adapter") << QStringList{} << "";
        QTest::newRow("no usable adapter") << QStringList{"", "garbage"} << "";
    }
    void macAddress()
    {
        QFETCH(QStringList, adapters);
        QFETCH(QString, expected);
        IdentitySources s = emptySources();
        s.adapterAddresses = [adapters] { return adapters; };
        ScopedIdentitySources scope(s);
        QCOMPARE(GetMACAdress(), expected);
    }

    void workstationId_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("serialThrows");
        QTest::addColumn<QStringList>("adapters");
        QTest::addColumn<QString>("expected");
        // One adapter shared by every row, so a MAC fallback always has the same answer.
        const QStringList nic{"aa:bb:cc:dd:ee:01"};
        QTest::newRow("disk serial upper-cased") << "wd-wcc4e1234567" << false << nic << "WD-WCC4E1234567";
        // The serial is trimmed, its inner blanks removed and its letters upper-cased.
        QTest::newRow("serial trimmed and blanks removed") << "  S3Z9 NB0K 123456  " << false << nic << "S3Z9NB0K123456";
        QTest::newRow("no serial gives the MAC") << "" << false << nic << "AA-BB-CC-DD-EE-01";
        QTest::newRow("blank serial gives the MAC") << "   " << false << nic << "AA-BB-CC-DD-EE-01";
        // A throwing disk query is treated like a missing serial and falls back to the MAC.
        QTest::newRow("failing disk query gives the MAC") << "" << true << nic << "AA-BB-CC-DD-EE-01";
        QTest::newRow("nothing at all") << "" << false << QStringList{} << "";
    }
    void workstationId()
    {
        QFETCH(QString, serial);
        QFETCH(bool, serialThrows);
        QFETCH(QStringList, adapters);
        QFETCH(QString, expected);
        IdentitySources s = emptySources();
        s.diskSerial = [serial, serialThrows]() -> QString {
            if (serialThrows)
                throw std::runtime_error("no WMI here");
            return serial;
        };
        s.adapterAddresses = [adapters] { return adapters; };
        ScopedIdentitySources scope(s);
        QCOMPARE(BilgisayarIDVer(), expected);
    }

    void aliasTableReplacesExactSerialsOnly()
    {
        const QString longSerial = "4E4F_5445_2020_2020_0000_0000_0000_0001.";
        IdentitySources s = emptySources();
        QString serial;
        // Both lambdas capture by reference, so changing serial between calls changes what the
        // source reports without installing the sources again.
        s.diskSerial = [&serial] { return serial; };
        s.aliases = [&] {
            return QMap<QString, QString>{{longSerial, "100000000001"}, {"S1ZZNXAG123456A", "100000000001"}};
        };
        ScopedIdentitySources scope(s);

        serial = longSerial.toLower();
        QCOMPARE(BilgisayarIDVer(), QString("100000000001")); // upper-cased before the lookup
        serial = " S1ZZ NXAG123456A ";
        QCOMPARE(BilgisayarIDVer(), QString("100000000001")); // blanks removed before the lookup
        serial = "S1ZZNXAG123456";
        // Only a whole normalised serial matches a key; one that is a prefix of a key comes back
        // unchanged.
        QCOMPARE(BilgisayarIDVer(), QString("S1ZZNXAG123456")); // a prefix is not a match
    }

    void aliasParsing()
    {
        // Expected rules: '#' starts a comment line, ';' separates entries on one line, blanks
        // around keys and values are trimmed, a value must be exactly twelve digits (SHORT and
        // NODIGITS fail) and an empty key is dropped, which leaves three entries.
        const auto table = parseIdentityAliases("# deployment\nKEY_ONE.=123456789012; KEY2 = 000000000007 \n"
                                                "SHORT=12345\nNODIGITS=12345678901X\n=123456789012\nKEY3=123456789013");
        QCOMPARE(table.size(), 3);
        QCOMPARE(table.value("KEY_ONE."), QString("123456789012"));
        // The value is kept as text, leading zeros included.
        QCOMPARE(table.value("KEY2"), QString("000000000007"));
        QCOMPARE(table.value("KEY3"), QString("123456789013"));
        // A null string parses to an empty table.
        QVERIFY(parseIdentityAliases(QString()).isEmpty());
    }

    void aliasesFromEnvironmentAndFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("aliases.txt");
        writeFile(file, "ABC=111122223333\n");
        // A value starting with '@' names a file to read; any other value is parsed directly. The
        // slot ends with the variable unset, and then no aliases are expected.
        qputenv("DOVREK_ID_ALIASES", ("@" + file).toUtf8());
        QCOMPARE(deploymentIdentityAliases().value("ABC"), QString("111122223333"));
        qputenv("DOVREK_ID_ALIASES", "XYZ=444455556666");
        QCOMPARE(deploymentIdentityAliases().value("XYZ"), QString("444455556666"));
        qunsetenv("DOVREK_ID_ALIASES");
        QVERIFY(deploymentIdentityAliases().isEmpty());
    }

    // The first physical disk under a fake system root, from each place a serial can be found.
    void diskSerialFromSysfs()
    {
        QTemporaryDir root;
        QDir().mkpath(root.path() + "/sys/block/loop0/device"); // virtual, however it looks
        // The disks are created out of order and directory order is not guaranteed, so sda must be
        // chosen by name: before sdaa and sdb. Its serial comes back trimmed with its case kept.
        addDisk(root.path(), "sdb", "SECOND\n");
        addDisk(root.path(), "sda", "  wd-first-disk \n");
        addDisk(root.path(), "sdaa", "LATER\n");
        QCOMPARE(readFirstDiskSerial(root.path()), QString("wd-first-disk"));
    }

    void diskSerialSkipsRemovableAndVirtual()
    {
        QTemporaryDir root;
        // The removable sda and dm-0, which has no device folder, are skipped, so the virtio disk
        // vda is the first that counts.
        addDisk(root.path(), "sda", "USBSTICK", true);
        QDir().mkpath(root.path() + "/sys/block/dm-0"); // no device behind it
        addDisk(root.path(), "vda", "VIRTIO123");
        QCOMPARE(readFirstDiskSerial(root.path()), QString("VIRTIO123"));
    }

    void diskSerialFromVpdPage()
    {
        QTemporaryDir root;
        addDisk(root.path(), "sda");
        // The length is given explicitly because the bytes contain NULs; the const char*
        // constructor alone would stop at the first one.
        QByteArray page("\x00\x80\x00\x0c", 4);
        page += "  Z1E0ABCD  ";
        writeFile(root.path() + "/sys/block/sda/device/vpd_pg80", page);
        // With no serial file, the serial is read from the page that follows the header, trimmed
        // of its padding.
        QCOMPARE(readFirstDiskSerial(root.path()), QString("Z1E0ABCD"));
    }

    void diskSerialFromUdev()
    {
        QTemporaryDir root;
        addDisk(root.path(), "sda");
        // The dev file's number matches the udev data file name with a "b" in front, and the
        // serial is taken from its ID_SERIAL_SHORT line.
        writeFile(root.path() + "/sys/block/sda/dev", "8:0\n");
        writeFile(root.path() + "/run/udev/data/b8:0", "S:disk/by-id/ata-X\nE:ID_MODEL=X\nE:ID_SERIAL_SHORT=S3Z9NB0K123\n");
        QCOMPARE(readFirstDiskSerial(root.path()), QString("S3Z9NB0K123"));
    }

    void diskSerialFromById()
    {
        QTemporaryDir root;
        addDisk(root.path(), "sda");
        const QString byId = root.path() + "/dev/disk/by-id";
        QDir().mkpath(byId);
        // The links point at "../../sda", which resolves to a /dev/sda that does not exist under
        // the root, so a link must be matched by its target's name. The partition link and the wwn
        // link must not supply the serial; the whole-disk link's trailing part does.
        QVERIFY(QFile::link("../../sda1", byId + "/ata-Samsung_SSD_860_EVO_500GB_S3Z9NB0K999-part1"));
        QVERIFY(QFile::link("../../sda", byId + "/wwn-0x5002538e40a1b2c3"));
        QVERIFY(QFile::link("../../sda", byId + "/ata-Samsung_SSD_860_EVO_500GB_S3Z9NB0K999"));
        QCOMPARE(readFirstDiskSerial(root.path()), QString("S3Z9NB0K999"));
    }

    void noDiskNoSerial()
    {
        QTemporaryDir root;
        // An empty root and a disk that reports nothing both give no serial.
        QCOMPARE(readFirstDiskSerial(root.path()), QString());
        addDisk(root.path(), "sda"); // a disk that reports nothing anywhere
        QCOMPARE(readFirstDiskSerial(root.path()), QString());
    }

    // The real sources must never fail on this machine, whatever it has.
    void systemSourcesAnswer()
    {
        ScopedIdentitySources scope(systemIdentitySources());
        // The address must be four dotted numbers, whether it is resolved or the loopback
        // fallback; the names must respect the 15-character limit, and the id must contain no
        // blanks.
        QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(GetAddressByName()).hasMatch());
        QVERIFY(GetComputerName().size() < 16);
        QVERIFY(GetUserName().size() < 16);
        QVERIFY(!BilgisayarIDVer().contains(' '));
    }
};

QTEST_GUILESS_MAIN(TestPlatformIdentity)
#include "tst_platform_identity.moc"
