#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace dovrek {

// Where the workstation identity comes from. Every source can be replaced (tests, odd machines);
// the functions below keep the limits and fall-backs the server side has always relied on.
struct IdentitySources {
    // Host name as the system reports it; nullopt when the call fails.
    std::function<std::optional<QString>()> computerName;
    // Login name of the user running the program; nullopt when unknown.
    std::function<std::optional<QString>()> userName;
    // First IPv4 address the host's own name resolves to, dotted; nullopt when it does not resolve.
    std::function<std::optional<QString>()> ownAddress;
    // Hardware addresses of the network adapters in enumeration order, as "aa:bb:cc:dd:ee:ff";
    // an adapter without a usable address gives an empty entry.
    std::function<QStringList()> adapterAddresses;
    // Serial number of the first physical disk; empty when the disk reports none. May throw.
    std::function<QString()> diskSerial;
    // Exact disk serial -> workstation identifier replacements (deployment data).
    std::function<QMap<QString, QString>()> aliases;
};

// The sources of this machine.
IdentitySources systemIdentitySources();

// The sources in use; starts as systemIdentitySources().
IdentitySources identitySources();
void setIdentitySources(IdentitySources sources);

// Swaps in other sources for its lifetime (tests).
class ScopedIdentitySources {
public:
    explicit ScopedIdentitySources(IdentitySources sources);
    ~ScopedIdentitySources();
    ScopedIdentitySources(const ScopedIdentitySources &) = delete;
    ScopedIdentitySources &operator=(const ScopedIdentitySources &) = delete;

private:
    IdentitySources m_previous;
};

// Names of 16 characters or more give an empty text: the old 16-character buffers refused them
// and the server's records were made with that rule.
QString GetComputerName();
QString GetUserName();

// The local host's own address; the argument is kept for the callers and not used.
// Falls back to "127.0.0.1".
QString GetAddressByName(const char *name = nullptr);

// The first adapter whose address is not all zeros, as "AA-BB-CC-DD-EE-FF"; when every adapter
// is zero, the last one that had an address; empty when none had.
QString GetMACAdress();

// Serial of the first physical disk in upper case, empty when it has none. Throws when the
// source fails.
QString GetWin32_DiskDriveInfo();

// The workstation identifier the server registers (BILGISAYARID): disk serial, else MAC address,
// without blanks, then the alias table. Never throws.
QString BilgisayarIDVer();

// Serial of the first physical disk under a system root ("/" on a real machine): sysfs first,
// then the udev database, then the /dev/disk/by-id names. Empty when none is found.
QString readFirstDiskSerial(const QString &root = QStringLiteral("/"));

// The alias table of a deployment. The table has three keys on the machines it was made for:
// one serial of 40 characters (hexadecimal groups joined by "_", ending in ".") and two
// alphanumeric serials of 15 characters, each mapped to a 12-digit identifier. The values are
// not part of the program: they come from the environment variable DOVREK_ID_ALIASES
// ("serial=identifier" pairs separated by ";" or new lines) or, when it names a file with a
// leading "@", from that file. Pairs whose identifier is not 12 decimal digits are ignored.
QMap<QString, QString> parseIdentityAliases(const QString &text);
QMap<QString, QString> deploymentIdentityAliases();

} // namespace dovrek
