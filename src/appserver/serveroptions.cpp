#include "serveroptions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace dovrek::server {

QString defaultDatabasePath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/dovrek/dovrek-demo.db");
}

bool isLoopbackAddress(const QString &host)
{
    if (host.trimmed().isEmpty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.trimmed().toUtf8().constData(), nullptr, &hints, &found) != 0)
        return false;
    bool all = found != nullptr;
    for (addrinfo *ai = found; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET) {
            const auto *in = reinterpret_cast<const sockaddr_in *>(ai->ai_addr);
            all = all && (ntohl(in->sin_addr.s_addr) >> 24) == 127;
        } else if (ai->ai_family == AF_INET6) {
            const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(ai->ai_addr);
            all = all && (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr) || (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127));
        } else {
            all = false;
        }
    }
    freeaddrinfo(found);
    return all;
}

ParsedArguments parseServerArguments(const QStringList &arguments)
{
    ParsedArguments out;
    ServerOptions &o = out.options;
    o.databasePath = defaultDatabasePath();

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Dovrek B2B application server"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to listen on."), QStringLiteral("host"), o.host);
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."), QStringLiteral("port"), QString::number(o.port));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("SQLite database file (created when missing)."), QStringLiteral("file"), o.databasePath);
    const QCommandLineOption noDemo(QStringLiteral("no-demo"), QStringLiteral("Leave an empty database empty."));
    const QCommandLineOption parts(QStringLiteral("parts"), QStringLiteral("Parts in generated demo data."), QStringLiteral("n"), QString::number(o.demoParts));
    const QCommandLineOption any(QStringLiteral("demo-register-any"), QStringLiteral("Register unknown workstations to the demo dealer."));
    const QCommandLineOption threads(QStringLiteral("threads"), QStringLiteral("Worker threads."), QStringLiteral("n"), QString::number(o.threads));
    const QCommandLineOption reg(QStringLiteral("register-workstation"), QStringLiteral("Bind a workstation identifier to --user, then exit."), QStringLiteral("id"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("User name for --register-workstation."), QStringLiteral("name"));
    const QCommandLineOption list(QStringLiteral("list-workstations"), QStringLiteral("Print the registered workstations, then exit."));
    const QCommandLineOption tlsCert(QStringLiteral("tls-cert"), QStringLiteral("Serve HTTPS with this PEM certificate (and its chain)."), QStringLiteral("file"));
    const QCommandLineOption tlsKey(QStringLiteral("tls-key"), QStringLiteral("The PEM private key of --tls-cert."), QStringLiteral("file"));
    const QCommandLineOption plain(QStringLiteral("allow-plain-http"), QStringLiteral("Serve plain HTTP on an address other than loopback (behind a TLS proxy only)."));
    const QCommandLineOption maxConnections(QStringLiteral("max-connections"), QStringLiteral("Open connections at most."), QStringLiteral("n"), QString::number(o.maxConnections));
    const QCommandLineOption perAddress(QStringLiteral("max-connections-per-address"), QStringLiteral("Open connections from one address at most."), QStringLiteral("n"), QString::number(o.maxConnectionsPerAddress));
    const QCommandLineOption password(QStringLiteral("set-password"), QStringLiteral("Set a user's password, read from standard input, then exit."), QStringLiteral("name"));
    const QCommandLineOption version(QStringLiteral("client-version"), QStringLiteral("Client version announced when the database names none."), QStringLiteral("n"), QString::number(kClientVersion));
    p.addOptions({help, listen, port, db, noDemo, parts, any, threads, reg, user, list, password, version, tlsCert, tlsKey, plain,
        maxConnections, perAddress});

    out.helpText = p.helpText();
    if (!p.parse(arguments)) {
        out.error = p.errorText();
        return out;
    }
    if (!p.positionalArguments().isEmpty()) {
        out.error = QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().first());
        return out;
    }
    out.help = p.isSet(help);

    const auto number = [&](const QCommandLineOption &opt, int min, int max, int *target) {
        bool ok = false;
        const int v = p.value(opt).toInt(&ok);
        if (!ok || v < min || v > max) {
            out.error = QStringLiteral("--%1 must be a whole number from %2 to %3").arg(opt.names().first()).arg(min).arg(max);
            return false;
        }
        *target = v;
        return true;
    };
    if (!number(port, 0, 65535, &o.port) || !number(parts, 1, 5000000, &o.demoParts) || !number(threads, 1, 256, &o.threads)
        || !number(version, 1, 1000000, &o.clientVersion) || !number(maxConnections, 1, 100000, &o.maxConnections)
        || !number(perAddress, 1, 100000, &o.maxConnectionsPerAddress))
        return out;

    o.host = p.value(listen);
    o.databasePath = p.value(db);
    o.demoData = !p.isSet(noDemo);
    o.registerAnyWorkstation = p.isSet(any);
    o.registerWorkstation = p.value(reg);
    o.registerUser = p.value(user);
    o.listWorkstations = p.isSet(list);
    o.setPasswordUser = p.value(password);
    o.tlsCertificateFile = p.value(tlsCert);
    o.tlsKeyFile = p.value(tlsKey);
    o.allowPlainHttp = p.isSet(plain);
    const bool serving = o.registerWorkstation.isEmpty() && !o.listWorkstations && o.setPasswordUser.isEmpty();
    if (o.registerWorkstation.isEmpty() != o.registerUser.isEmpty())
        out.error = QStringLiteral("--register-workstation and --user go together");
    else if (o.databasePath.isEmpty())
        out.error = QStringLiteral("--db needs a file name");
    else if (o.tlsCertificateFile.isEmpty() != o.tlsKeyFile.isEmpty())
        out.error = QStringLiteral("--tls-cert and --tls-key go together");
    else if (serving && o.tlsCertificateFile.isEmpty() && !o.allowPlainHttp && !isLoopbackAddress(o.host))
        out.error = QStringLiteral("%1 is not a loopback address: serving it needs --tls-cert and --tls-key "
                                   "(or --allow-plain-http behind a TLS proxy)")
                        .arg(o.host);
    else if (o.registerAnyWorkstation && !isLoopbackAddress(o.host))
        out.error = QStringLiteral("--demo-register-any is only for a server listening on this machine (127.0.0.1, ::1)");
    return out;
}

} // namespace dovrek::server
