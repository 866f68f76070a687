#pragma once

#include <QString>
#include <QStringList>

#include "wire/version.h"

namespace dovrek::server {

struct ServerOptions {
    QString host = QStringLiteral("127.0.0.1");
    int port = 9090;
    QString context = QStringLiteral("/datasnap/");
    QString databasePath;           // default: the demo database under the user's data folder
    bool demoData = true;           // fill an empty database with the generated demo data
    int demoParts = 50000;
    bool registerAnyWorkstation = false; // only with a loopback listen address
    int threads = 8;
    int clientVersion = kClientVersion; // announced when the database names none
    QString setupFile; // served at /exe/DovrekSetup.exe; empty: the demo's (demoSetupFileOf)
    // Mail to the distributor: a Maildir spool (default "<database>-posta"), or SMTP when a URL is
    // given; the SMTP password comes from the environment (DOVREK_SMTP_PASSWORD), never an argument.
    QString maildir;
    QString smtpUrl;
    QString smtpUser;
    QString mailFrom = QStringLiteral("b2b@dovrek.local");
    QString mailTo = QStringLiteral("siparis@dovrek.local");

    // TLS: PEM files of the certificate (with its chain) and of its private key.
    QString tlsCertificateFile;
    QString tlsKeyFile;
    bool allowPlainHttp = false; // serve plain HTTP on an address other than loopback
    int maxConnections = 1024;
    int maxConnectionsPerAddress = 64;

    // One-off administration instead of serving.
    QString registerWorkstation;    // bind this workstation identifier ...
    QString registerUser;           // ... to this user name
    bool listWorkstations = false;
    QString setPasswordUser;        // sets this user's password, read from standard input

    bool isAdministrationCommand() const
    {
        return !registerWorkstation.isEmpty() || listWorkstations || !setPasswordUser.isEmpty();
    }
};

struct ParsedArguments {
    ServerOptions options;
    QString error; // set when the arguments are unusable
    bool help = false;
    QString helpText;
};

// Arguments as given to the program (the first is the program's name).
ParsedArguments parseServerArguments(const QStringList &arguments);

// The settings of a configuration file as the command-line arguments they stand for: "name = value"
// lines, names as the long options that say how to serve, yes or no for those without a value,
// "demo = no" for --no-demo; blank lines and lines starting with "#" are skipped. Sets `error`
// (with the file and line) when the file cannot be read or holds anything else.
QStringList configFileArguments(const QString &path, QString *error);

QString defaultDatabasePath();
// Where the files that belong to a database lie (its documents, mail spool, demo setup program),
// as a prefix: the SQLite file itself; for a PostgreSQL connection string, which is no path, the
// database's name in the data folder, so that processes on one machine share them.
QString filesBaseOf(const QString &database);
// The demo setup program made beside a database: "<files base>-kurulum/DovrekSetup.exe".
QString demoSetupFileOf(const QString &databasePath);
QString defaultMaildirOf(const QString &databasePath);

// Whether an address (to listen on, or of a caller) is this machine's own: every address a name
// stands for is in 127.0.0.0/8 or is ::1.
bool isLoopbackAddress(const QString &address);

} // namespace dovrek::server
