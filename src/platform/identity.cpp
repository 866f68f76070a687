/*
 * Works out the workstation's identity: host name, login name, own IPv4 address, adapter hardware
 * addresses, first physical disk serial and an alias table. Each value comes from a replaceable
 * source function kept in one mutex-guarded static set. The public getters copy that set, call one
 * source and apply fixed limits and fall-backs. BilgisayarIDVer chains the disk serial, then the
 * MAC address, then the alias lookup. The disk serial is searched under a root path in sysfs, the
 * VPD page, the udev database and the by-id link names, in that order.
 */
#include "platform/identity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkInterface>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

#include <arpa/inet.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dovrek {

namespace {

// A name of 15 characters passes limitedName; 16 or more gives an empty text.
constexpr int kNameBufferChars = 16;

// Held only while the set is copied or replaced; a copied source is called outside the lock.
QMutex sourcesMutex;

IdentitySources &currentSources()
{
    static IdentitySources sources = systemIdentitySources();
    return sources;
}

std::optional<QString> systemHostName()
{
    // The buffer is zeroed and one byte is held back, so the text stays terminated even if
    // gethostname truncates without a terminator.
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(buf);
}

std::optional<QString> systemUserName()
{
    const passwd *pw = ::getpwuid(::geteuid());
    if (!pw || !pw->pw_name)
        return std::nullopt;
    return QString::fromLocal8Bit(pw->pw_name);
}

std::optional<QString> systemOwnAddress()
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        return std::nullopt;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    // Only the first IPv4 result is used; res is freed on the success path.
    if (::getaddrinfo(host, nullptr, &hints, &res) != 0 || !res)
        return std::nullopt;
    std::optional<QString> address;
    char text[INET_ADDRSTRLEN] = {};
    const auto *in = reinterpret_cast<const sockaddr_in *>(res->ai_addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
        address = QString::fromLatin1(text);
    ::freeaddrinfo(res);
    return address;
}

QStringList systemAdapterAddresses()
{
    QStringList out;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : interfaces) {
        // The loopback adapter never took part in the adapter enumeration the identifier was made with.
        if (nic.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        // An adapter with no hardware address adds an empty entry, which formatHardwareAddress
        // later rejects.
        out << nic.hardwareAddress();
    }
    return out;
}

// "aa:bb:cc:dd:ee:ff" -> "AA-BB-CC-DD-EE-FF"; empty for anything that is not six bytes.
QString formatHardwareAddress(const QString &raw)
{
    // A dash-separated "aa-bb-cc-dd-ee-ff" splits into one part and gives empty.
    const QStringList parts = raw.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 6)
        return {};
    static const QRegularExpression hexPair(QStringLiteral("^[0-9A-Fa-f]{2}$"));
    for (const QString &p : parts)
        if (!hexPair.match(p).hasMatch())
            return {};
    return parts.join(QLatin1Char('-')).toUpper();
}

QString readTextFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).trimmed();
}

bool isVirtualBlockDevice(const QString &name)
{
    static const char *const prefixes[] = {"loop", "ram", "zram", "dm-", "md", "sr", "fd", "nbd"};
    // Prefix match, so "loop0", "dm-1" and "md127" are all skipped.
    for (const char *p : prefixes)
        if (name.startsWith(QLatin1String(p)))
            return true;
    return false;
}

// The disk the system counts first: whole physical, non-removable disks in kernel name order.
QString firstPhysicalDisk(const QString &sysBlock)
{
    QStringList names = QDir(sysBlock).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    // Length first, then text: sda, sdb, sdaa sorts in that order, where a plain sort would put
    // sdaa before sdb.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString &name : names) {
        if (isVirtualBlockDevice(name))
            continue;
        const QString dir = sysBlock + QLatin1Char('/') + name;
        if (!QFileInfo::exists(dir + QStringLiteral("/device")))
            continue;
        // A missing removable file reads as empty, so such a disk is kept.
        if (readTextFile(dir + QStringLiteral("/removable")) == QLatin1String("1"))
            continue;
        return name;
    }
    return {};
}

// SCSI inquiry page 0x80: four header bytes, then the serial.
QString serialFromVpdPage(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray page = f.readAll();
    // Needs at least one byte after the header and page code 0x80 in byte 1. The length is
    // big-endian in bytes 2 and 3 (0x00, 0x14 gives 20), and mid clips it to the bytes actually
    // read.
    if (page.size() <= 4 || static_cast<unsigned char>(page.at(1)) != 0x80)
        return {};
    const int length = (static_cast<unsigned char>(page.at(2)) << 8) | static_cast<unsigned char>(page.at(3));
    return QString::fromLatin1(page.mid(4, length)).trimmed();
}

QString serialFromUdev(const QString &root, const QString &sysDisk)
{
    // The dev file holds "major:minor", so "8:0" opens run/udev/data/b8:0.
    const QString devNumber = readTextFile(sysDisk + QStringLiteral("/dev"));
    if (devNumber.isEmpty())
        return {};
    QFile f(root + QStringLiteral("/run/udev/data/b") + devNumber);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QByteArray key("E:ID_SERIAL_SHORT=");
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.startsWith(key))
            return QString::fromLatin1(line.mid(key.size())).trimmed();
    }
    return {};
}

// by-id names are "<bus>-<model>_<serial>" (the serial never holds "_"), or "virtio-<serial>".
QString serialFromById(const QString &root, const QString &disk)
{
    const QString byId = root + QStringLiteral("/dev/disk/by-id");
    const QStringList entries = QDir(byId).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    static const char *const buses[] = {"ata-", "nvme-", "scsi-", "usb-", "virtio-"};
    for (const char *bus : buses) {
        for (const QString &entry : entries) {
            if (!entry.startsWith(QLatin1String(bus)) || entry.contains(QLatin1String("-part")))
                continue;
            // The link target's last component must be the kernel disk name, for example ../../sda
            // gives sda.
            if (QFileInfo(QFileInfo(byId + QLatin1Char('/') + entry).symLinkTarget()).fileName() != disk)
                continue;
            const QString rest = entry.mid(int(qstrlen(bus)));
            if (qstrcmp(bus, "virtio-") == 0)
                return rest;
            // "Model_X_ABC123" cuts at the last "_" and gives "ABC123". An entry with no "_" or
            // ending in one gives nothing, and the search goes on.
            const int cut = rest.lastIndexOf(QLatin1Char('_'));
            if (cut >= 0 && cut + 1 < rest.size())
                return rest.mid(cut + 1);
        }
    }
    return {};
}

} // namespace

QString readFirstDiskSerial(const QString &root)
{
    const QString sysBlock = root + QStringLiteral("/sys/block");
    const QString disk = firstPhysicalDisk(sysBlock);
    if (disk.isEmpty())
        return {};
    const QString sysDisk = sysBlock + QLatin1Char('/') + disk;
    // The first source that gives a non-empty text wins.
    QString serial = readTextFile(sysDisk + QStringLiteral("/device/serial"));
    if (serial.isEmpty())
        serial = serialFromVpdPage(sysDisk + QStringLiteral("/device/vpd_pg80"));
    if (serial.isEmpty())
        serial = serialFromUdev(root, sysDisk);
    if (serial.isEmpty())
        serial = serialFromById(root, disk);
    return serial;
}

QMap<QString, QString> parseIdentityAliases(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[;\\r\\n]"));
    static const QRegularExpression twelveDigits(QStringLiteral("^[0-9]{12}$"));
    QMap<QString, QString> table;
    // "K1=123456789012;#x;K2=12" keeps only K1: the comment is skipped and K2's value is not 12
    // digits.
    const QStringList pairs = text.split(separators, Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const QString line = pair.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" and lines that begin with it.
        if (eq <= 0)
            continue;
        const QString serial = line.left(eq).trimmed();
        const QString id = line.mid(eq + 1).trimmed();
        if (!serial.isEmpty() && twelveDigits.match(id).hasMatch())
            table.insert(serial, id);
    }
    return table;
}

QMap<QString, QString> deploymentIdentityAliases()
{
    const QString value = qEnvironmentVariable("DOVREK_ID_ALIASES");
    // The rest after "@" is a path read as UTF-8; an unreadable file gives an empty table.
    if (value.startsWith(QLatin1Char('@'))) {
        QFile f(value.mid(1));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return parseIdentityAliases(QString::fromUtf8(f.readAll()));
    }
    return parseIdentityAliases(value);
}

IdentitySources systemIdentitySources()
{
    IdentitySources s;
    s.computerName = systemHostName;
    s.userName = systemUserName;
    s.ownAddress = systemOwnAddress;
    s.adapterAddresses = systemAdapterAddresses;
    // Wrapped because diskSerial takes no argument; the default root "/" applies.
    s.diskSerial = [] { return readFirstDiskSerial(); };
    s.aliases = deploymentIdentityAliases;
    return s;
}

IdentitySources identitySources()
{
    QMutexLocker lock(&sourcesMutex);
    return currentSources();
}

void setIdentitySources(IdentitySources sources)
{
    QMutexLocker lock(&sourcesMutex);
    currentSources() = std::move(sources);
}

ScopedIdentitySources::ScopedIdentitySources(IdentitySources sources)
    : m_previous(identitySources())
{
    setIdentitySources(std::move(sources));
}

ScopedIdentitySources::~ScopedIdentitySources()
{
    setIdentitySources(std::move(m_previous));
}

namespace {
QString limitedName(const std::function<std::optional<QString>()> &source)
{
    if (!source)
        return {};
    try {
        const std::optional<QString> name = source();
        // A missing source, nullopt, a thrown exception and an overlong name all give an empty
        // text.
        if (!name || name->size() >= kNameBufferChars)
            return {};
        return *name;
    } catch (...) {
        return {};
    }
}
} // namespace

QString GetComputerName()
{
    return limitedName(identitySources().computerName);
}

QString GetUserName()
{
    return limitedName(identitySources().userName);
}

QString GetAddressByName(const char *)
{
    static const QString loopback = QStringLiteral("127.0.0.1");
    const auto source = identitySources().ownAddress;
    if (!source)
        return loopback;
    try {
        const std::optional<QString> address = source();
        // An empty address also falls back to the loopback text.
        return address && !address->isEmpty() ? *address : loopback;
    } catch (...) {
        return loopback;
    }
}

QString GetMACAdress()
{
    const auto source = identitySources().adapterAddresses;
    if (!source)
        return {};
    static const QString zero = QStringLiteral("00-00-00-00-00-00");
    QString last;
    // An exception from the source reaches the caller.
    const QStringList addresses = source();
    for (const QString &raw : addresses) {
        const QString formatted = formatHardwareAddress(raw);
        if (formatted.isEmpty())
            continue;
        // With "", "00:00:00:00:00:00", "aa:bb:cc:dd:ee:ff" the zero address is kept first, then
        // replaced by "AA-BB-CC-DD-EE-FF", where the loop stops. When every address is zero, the
        // zero text is returned.
        last = formatted;
        if (formatted != zero)
            break;
    }
    return last;
}

QString GetWin32_DiskDriveInfo()
{
    const auto source = identitySources().diskSerial;
    if (!source)
        return {};
    // A throwing source is not caught here.
    return source().toUpper();
}

QString BilgisayarIDVer()
{
    QString id;
    try {
        id = GetWin32_DiskDriveInfo().trimmed();
    } catch (...) {
        id.clear();
    }
    if (id.isEmpty()) {
        try {
            id = GetMACAdress().trimmed();
        } catch (...) {
            id.clear();
        }
    }
    // Blanks inside the identifier go too, not only those that trimming removed.
    id.remove(QLatin1Char(' '));

    QMap<QString, QString> aliases;
    if (const auto source = identitySources().aliases) {
        try {
            aliases = source();
        } catch (...) {
        }
    }
    // Returns the identifier unchanged when it has no alias entry.
    return aliases.value(id, id);
}

} // namespace dovrek
