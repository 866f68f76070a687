/*
 * Turns the command line, and optionally a "name = value" settings file, into ServerOptions, and
 * derives the paths the server keeps beside its database. parseServerArguments builds the option
 * table from ServerOptions' defaults and lets configFileArguments turn the file into arguments
 * that go ahead of the command line. It then checks number ranges and option combinations, leaving
 * the first refusal in the result's error. isLoopbackAddress decides whether a host may be served
 * without TLS, and filesBaseOf keeps a PostgreSQL connection string's host, user and password out
 * of derived paths.
 */
#include "serveroptions.h"

#include "storage/db.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>

namespace dovrek::server {

namespace {

// Falls back to ~/.local/share when Qt names no writable generic data location; either way the
// result ends in "/dovrek".
QString dataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/dovrek");
}

} // namespace

QString defaultDatabasePath() { return dataFolder() + QStringLiteral("/dovrek-demo.db"); }

QString filesBaseOf(const QString &database)
{
    // An SQLite path is its own base, so "/srv/b2b.db" yields "/srv/b2b.db-posta" as the default
    // maildir.
    if (!isPostgresDatabase(database))
        return database;
    // Only the database's name, and only letters, digits, "-" and "_" of it: the connection string
    // may carry a host, a user and a password, and none of that belongs in a path.
    QString name;
    for (const QChar c : QUrl(database).path().section(QLatin1Char('/'), 1, 1))
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            name += c;
    return dataFolder() + QStringLiteral("/") + (name.isEmpty() ? QStringLiteral("postgresql") : name);
}

bool isLoopbackAddress(const QString &host)
{
    // A blank host counts as not loopback, so serving it needs TLS or --allow-plain-http.
    if (host.trimmed().isEmpty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // A name that does not resolve counts as not loopback.
    if (getaddrinfo(host.trimmed().toUtf8().constData(), nullptr, &hints, &found) != 0)
        return false;
    bool all = found != nullptr;
    for (addrinfo *ai = found; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET) {
            const auto *in = reinterpret_cast<const sockaddr_in *>(ai->ai_addr);
            // Any address in the whole 127/8 block counts; the test looks at the top byte in host
            // order.
            all = all && (ntohl(in->sin_addr.s_addr) >> 24) == 127;
        } else if (ai->ai_family == AF_INET6) {
            const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(ai->ai_addr);
            // Passes ::1 and any IPv4-mapped address whose embedded IPv4 part (byte 12 of the 16)
            // starts with 127.
            all = all && (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr) || (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127));
        } else {
            // Any other address family makes the whole host fail.
            all = false;
        }
    }
    freeaddrinfo(found);
    return all;
}

QString defaultMaildirOf(const QString &databasePath) { return filesBaseOf(databasePath) + QStringLiteral("-posta"); }

QString demoSetupFileOf(const QString &databasePath)
{
    return filesBaseOf(databasePath) + QStringLiteral("-kurulum/DovrekSetup.exe");
}

namespace {

// optionTable fills these fields by aggregate initialization in declaration order. A field added
// here therefore needs its entry at the same place there, and in all().
struct OptionTable {
    QCommandLineOption help, listen, port, db, noDemo, parts, any, threads, reg, user, list, password, version, tlsCert,
        tlsKey, plain, maxConnections, perAddress, config, setup, maildir, smtpUrl, smtpUser, mailFrom, mailTo;

    QList<QCommandLineOption> all() const
    {
        return {help, listen, port, db, noDemo, parts, any, threads, reg, user, list, password, version, tlsCert, tlsKey,
            plain, maxConnections, perAddress, config, setup, maildir, smtpUrl, smtpUser, mailFrom, mailTo};
    }
    // What a configuration file may set: how to serve, not one-off administration.
    QList<QCommandLineOption> settings() const
    {
        // Leaves out help, the administration commands (register-workstation, user,
        // list-workstations, set-password) and config itself. A file can therefore neither run a
        // command nor name another file.
        return {listen, port, db, noDemo, parts, any, threads, version, tlsCert, tlsKey, plain, maxConnections, perAddress, setup,
            maildir, smtpUrl, smtpUser, mailFrom, mailTo};
    }
};

OptionTable optionTable(const ServerOptions &o)
{
    // Each default comes from o, so the help text shows it and value() returns it when the option
    // is unset. The number checks in parseServerArguments therefore also run on these defaults.
    return {{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help.")},
        {QStringLiteral("listen"), QStringLiteral("Address to listen on."), QStringLiteral("host"), o.host},
        {QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."), QStringLiteral("port"), QString::number(o.port)},
        {QStringLiteral("db"), QStringLiteral("SQLite database file (created when missing)."), QStringLiteral("file"), o.databasePath},
        {QStringLiteral("no-demo"), QStringLiteral("Leave an empty database empty.")},
        {QStringLiteral("parts"), QStringLiteral("Parts in generated demo data."), QStringLiteral("n"), QString::number(o.demoParts)},
        {QStringLiteral("demo-register-any"), QStringLiteral("Register unknown workstations to the demo dealer.")},
        {QStringLiteral("threads"), QStringLiteral("Worker threads."), QStringLiteral("n"), QString::number(o.threads)},
        {QStringLiteral("register-workstation"), QStringLiteral("Bind a workstation identifier to --user, then exit."), QStringLiteral("id")},
        {QStringLiteral("user"), QStringLiteral("User name for --register-workstation."), QStringLiteral("name")},
        {QStringLiteral("list-workstations"), QStringLiteral("Print the registered workstations, then exit.")},
        {QStringLiteral("set-password"), QStringLiteral("Set a user's password, read from standard input, then exit."), QStringLiteral("name")},
        {QStringLiteral("client-version"), QStringLiteral("Client version announced when the database names none."), QStringLiteral("n"),
            QString::number(kClientVersion)},
        {QStringLiteral("tls-cert"), QStringLiteral("Serve HTTPS with this PEM certificate (and its chain)."), QStringLiteral("file")},
        {QStringLiteral("tls-key"), QStringLiteral("The PEM private key of --tls-cert."), QStringLiteral("file")},
        {QStringLiteral("allow-plain-http"), QStringLiteral("Serve plain HTTP on an address other than loopback (behind a TLS proxy only).")},
        {QStringLiteral("max-connections"), QStringLiteral("Open connections at most."), QStringLiteral("n"), QString::number(o.maxConnections)},
        {QStringLiteral("max-connections-per-address"), QStringLiteral("Open connections from one address at most."), QStringLiteral("n"),
            QString::number(o.maxConnectionsPerAddress)},
        {QStringLiteral("config"),
            QStringLiteral("Read settings from this file (\"name = value\" lines, names as these options); the command line overrides them."),
            QStringLiteral("file")},
        {QStringLiteral("setup-file"),
            QStringLiteral("The setup program clients download at /exe/DovrekSetup.exe (default: the demo's, beside the database)."),
            QStringLiteral("file")},
        {QStringLiteral("maildir"), QStringLiteral("Maildir spool the distributor's mail goes to (default: beside the database)."),
            QStringLiteral("folder")},
        {QStringLiteral("smtp-url"), QStringLiteral("Send the distributor's mail by SMTP instead (smtp://host:port, smtps://...)."),
            QStringLiteral("url")},
        {QStringLiteral("smtp-user"), QStringLiteral("SMTP user; the password is read from DOVREK_SMTP_PASSWORD."), QStringLiteral("name")},
        {QStringLiteral("mail-from"), QStringLiteral("Sender address of the distributor's mail."), QStringLiteral("address"), o.mailFrom},
        {QStringLiteral("mail-to"), QStringLiteral("The distributor's address."), QStringLiteral("address"), o.mailTo}};
}

bool isYes(const QString &value, bool *ok)
{
    // Matching ignores case, so "YES" and "Off" are accepted. Anything else, such as "maybe",
    // leaves *ok false and returns false.
    static const QStringList yes{QStringLiteral("yes"), QStringLiteral("true"), QStringLiteral("on"), QStringLiteral("1")};
    static const QStringList no{QStringLiteral("no"), QStringLiteral("false"), QStringLiteral("off"), QStringLiteral("0")};
    *ok = yes.contains(value, Qt::CaseInsensitive) || no.contains(value, Qt::CaseInsensitive);
    return yes.contains(value, Qt::CaseInsensitive);
}

} // namespace

QStringList configFileArguments(const QString &path, QString *error)
{
    // Reading one byte past the limit is how a file of exactly 64 KiB is told apart from a larger
    // one.
    constexpr qint64 kMaxConfigBytes = 64 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    const QByteArray bytes = file.read(kMaxConfigBytes + 1);
    if (bytes.size() > kMaxConfigBytes) {
        *error = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(kMaxConfigBytes);
        return {};
    }
    // Only each option's names and whether it takes a value are used here, so the table's defaults
    // do not matter.
    const QList<QCommandLineOption> settings = optionTable(ServerOptions{}).settings();
    QStringList out;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Each error names the file and the line counted from 1, as in "app.conf:7: unknown
        // setting", and drops every argument gathered so far.
        const auto fail = [&](const QString &what) {
            *error = QStringLiteral("%1:%2: %3").arg(path).arg(n + 1).arg(what);
            return QStringList{};
        };
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return fail(QStringLiteral("expected \"name = value\""));
        const QString name = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // One pair of surrounding double quotes is stripped, so "\"a b\"" becomes a b, while a
        // lone quote stays as it is.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // "demo = no" reads better in a file than "no-demo = yes".
        const bool demo = name == QStringLiteral("demo");
        const QString optionName = demo ? QStringLiteral("no-demo") : name;
        const auto option = std::find_if(settings.begin(), settings.end(),
            [&](const QCommandLineOption &o) { return o.names().contains(optionName); });
        if (option == settings.end())
            return fail(QStringLiteral("unknown setting \"%1\"").arg(name));
        // A flag takes yes or no and emits "--name" only when that turns the flag on.
        // "allow-plain-http = yes" gives --allow-plain-http and "demo = no" gives --no-demo, while
        // "demo = yes" and "no-demo = no" give nothing.
        if (option->valueName().isEmpty()) {
            bool ok = false;
            const bool yes = isYes(value, &ok);
            if (!ok)
                return fail(QStringLiteral("%1 takes yes or no").arg(name));
            if (yes != demo)
                out << QStringLiteral("--") + optionName;
        } else if (!value.isEmpty()) { // an empty value keeps the default
            out << QStringLiteral("--") + optionName << value;
        }
    }
    return out;
}

ParsedArguments parseServerArguments(const QStringList &arguments)
{
    ParsedArguments out;
    ServerOptions &o = out.options;
    // Set before the table is built so that the --db default, and with it the help text, shows the
    // real default path.
    o.databasePath = defaultDatabasePath();

    const OptionTable t = optionTable(o);
    auto parser = std::make_unique<QCommandLineParser>();
    parser->setApplicationDescription(QStringLiteral("Dovrek B2B application server"));
    parser->addOptions(t.all());
    // The help text comes from this first parser, the only one that carries the description.
    out.helpText = parser->helpText();
    if (!parser->parse(arguments)) {
        out.error = parser->errorText();
        return out;
    }
    if (parser->isSet(t.config)) {
        // The file's settings go first, so that the command line overrides them.
        const QStringList fromFile = configFileArguments(parser->value(t.config), &out.error);
        if (!out.error.isEmpty())
            return out;
        // The fresh parser reads the program name, then the file's arguments, then the command
        // line. For an option given twice value() returns the last one, so a file's "port = 8080"
        // with --port 9090 serves on 9090.
        parser = std::make_unique<QCommandLineParser>();
        parser->addOptions(t.all());
        if (!parser->parse(arguments.mid(0, 1) + fromFile + arguments.mid(1))) {
            out.error = parser->errorText();
            return out;
        }
    }
    const QCommandLineParser &p = *parser;
    // A value the checks below refuse may come from the file: say so.
    const auto checked = [&]() -> ParsedArguments & {
        // The note is added only when a settings file was read, since the refused value may have
        // come from either source.
        if (!out.error.isEmpty() && p.isSet(t.config))
            out.error += QStringLiteral(" (settings of %1 and the command line)").arg(p.value(t.config));
        return out;
    };
    if (!p.positionalArguments().isEmpty()) {
        out.error = QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().first());
        return out;
    }
    out.help = p.isSet(t.help);

    // Accepts only a whole number within min..max; "--threads 0" gives "--threads must be a whole
    // number from 1 to 256". The first option that fails stops the chain.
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
    if (!number(t.port, 0, 65535, &o.port) || !number(t.parts, 1, 5000000, &o.demoParts) || !number(t.threads, 1, 256, &o.threads)
        || !number(t.version, 1, 1000000, &o.clientVersion) || !number(t.maxConnections, 1, 100000, &o.maxConnections)
        || !number(t.perAddress, 1, 100000, &o.maxConnectionsPerAddress))
        return checked();

    o.host = p.value(t.listen);
    o.databasePath = p.value(t.db);
    o.demoData = !p.isSet(t.noDemo);
    o.registerAnyWorkstation = p.isSet(t.any);
    o.registerWorkstation = p.value(t.reg);
    o.registerUser = p.value(t.user);
    o.listWorkstations = p.isSet(t.list);
    o.setPasswordUser = p.value(t.password);
    o.tlsCertificateFile = p.value(t.tlsCert);
    o.tlsKeyFile = p.value(t.tlsKey);
    o.allowPlainHttp = p.isSet(t.plain);
    o.setupFile = p.value(t.setup);
    o.maildir = p.value(t.maildir);
    o.smtpUrl = p.value(t.smtpUrl);
    o.smtpUser = p.value(t.smtpUser);
    o.mailFrom = p.value(t.mailFrom);
    o.mailTo = p.value(t.mailTo);
    // Serving means none of the three administration commands was asked for.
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
    // checked adds the settings-file note to whichever error above was set.
    return checked();
}

} // namespace dovrek::server
