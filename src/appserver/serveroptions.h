#pragma once

#include <QString>
#include <QStringList>

namespace dovrek::server {

struct ServerOptions {
    QString host = QStringLiteral("127.0.0.1");
    int port = 9090;
    QString context = QStringLiteral("/datasnap/");
    QString databasePath;           // default: the demo database under the user's data folder
    bool demoData = true;           // fill an empty database with the generated demo data
    int demoParts = 50000;
    bool registerAnyWorkstation = false;
    int threads = 8;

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
};

struct ParsedArguments {
    ServerOptions options;
    QString error; // set when the arguments are unusable
    bool help = false;
    QString helpText;
};

// Arguments as given to the program (the first is the program's name).
ParsedArguments parseServerArguments(const QStringList &arguments);

QString defaultDatabasePath();

// True when every address the name stands for is this machine's loopback (127.0.0.0/8, ::1).
bool isLoopbackHost(const QString &host);

} // namespace dovrek::server
