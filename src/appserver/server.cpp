#include "server.h"

#include "auth/passwords.h"
#include "httpfront.h"
#include "mail/delivery.h"
#include "service.h"
#include "storage/db.h"
#include "storage/demodata.h"
#include "storage/schema.h"
#include "storage/workstations.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <csignal>
#include <malloc.h>
#include <cstdio>
#include <pthread.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dovrek::server {

namespace {

// The schema in place; true when the demo data is still to be generated.
bool prepareSchema(const ServerOptions &options)
{
    if (!isPostgresDatabase(options.databasePath))
        QDir().mkpath(QFileInfo(options.databasePath).absolutePath());
    Db db(options.databasePath);
    ensureSchema(db);
    return options.demoData && !hasBusinessData(db);
}

// The demo's setup program: a script that only notes how it was started, so the self-update can be
// tried end to end without installing anything.
void writeDemoSetupProgram(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("dovrek-appserver: cannot write the demo setup program %s", qPrintable(path));
        return;
    }
    f.write("#!/bin/sh\n"
            "# Dovrek B2B demo setup: notes its arguments and installs nothing.\n"
            "printf '%s %s\\n' \"$(date '+%Y-%m-%d %H:%M:%S')\" \"$*\" >> \"${HOME:-/tmp}/DovrekSetup-demo.log\"\n");
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

void generateDemo(const ServerOptions &options)
{
    QElapsedTimer timer;
    timer.start();
    Db db(options.databasePath);
    DemoOptions demo;
    demo.parts = options.demoParts;
    demo.documentsFolder = documentsFolderOf(options.databasePath);
    generateDemoData(db, demo);
    writeDemoSetupProgram(demoSetupFileOf(options.databasePath));
    qInfo("dovrek-appserver: demo data with %d parts generated in %lld ms", demo.parts, qint64(timer.elapsed()));
}

} // namespace

void prepareDatabase(const ServerOptions &options)
{
    if (prepareSchema(options))
        generateDemo(options);
}

namespace {

// What every call, and a client's sign-in, reads while the first start prepares the demo data.
const QString kPreparingDemoData = QStringLiteral(
    "Sunucu ilk açılışta örnek verilerini hazırlıyor; birkaç saniye sonra tekrar deneyiniz.");

// Each connection is a descriptor; the usual soft limit of 1024 would refuse connections before
// --max-connections does.
void raiseDescriptorLimit(int connections)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, rlim_t(connections) + 256);
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = wanted;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

bool readPemFile(const QString &path, QByteArray *out, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    *out = f.read(1 << 20);
    if (!out->contains("-----BEGIN ")) {
        *error = QStringLiteral("%1 is not a PEM file").arg(path);
        return false;
    }
    return true;
}

// Run as root, the server would create the database, or the journal files beside it, as root in a
// folder that belongs to the service's user, who could then no longer write them.
std::optional<QString> refusalAsRoot(const QString &databasePath)
{
    if (geteuid() != 0)
        return std::nullopt;
    QString path = QFileInfo(databasePath).absoluteFilePath();
    struct stat st {};
    while (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return std::nullopt;
        path = parent;
    }
    if (st.st_uid == 0)
        return std::nullopt;
    const passwd *owner = getpwuid(st.st_uid);
    const QString name = owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(st.st_uid);
    return QStringLiteral("%1 belongs to %2; run this as that user (runuser -u %2 -- dovrek-appserver ...), not as root")
        .arg(path, name);
}

// The user an administration command names; says so when there is none.
std::optional<int> namedUser(Db &db, const QString &name)
{
    const auto user = userByName(db, name);
    if (!user)
        std::fprintf(stderr, "dovrek-appserver: no user named %s\n", qPrintable(name));
    return user;
}

int registerCommand(const ServerOptions &options)
{
    Db db(options.databasePath);
    const auto user = namedUser(db, options.registerUser);
    if (!user)
        return 2;
    if (!isValidWorkstationId(options.registerWorkstation)) {
        std::fprintf(stderr, "dovrek-appserver: not a usable workstation identifier\n");
        return 2;
    }
    Transaction t(db);
    registerWorkstation(db, options.registerWorkstation, *user, QStringLiteral("yonetici"));
    t.commit();
    std::printf("%s -> %s\n", qPrintable(options.registerWorkstation), qPrintable(options.registerUser));
    return 0;
}

// The password comes from standard input, never the command line, where other users see it.
int setPasswordCommand(const ServerOptions &options)
{
    Db db(options.databasePath);
    const auto user = namedUser(db, options.setPasswordUser);
    if (!user)
        return 2;
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (password.isEmpty() || password.toUtf8().size() > kMaxPasswordBytes) {
        std::fprintf(stderr, "dovrek-appserver: give the password (1 to %lld bytes) on standard input\n", qint64(kMaxPasswordBytes));
        return 2;
    }
    Transaction t(db);
    setUserPassword(db, *user, password);
    db.query("DELETE FROM sessions WHERE user_no = ?").args(*user).exec(); // signed-in clients sign in again
    t.commit();
    std::printf("password of %s set\n", qPrintable(options.setPasswordUser));
    return 0;
}

int listCommand(const ServerOptions &options)
{
    Db db(options.databasePath);
    auto q = db.query("SELECT i.bilgisayarid, k.adi, i.kaynak, i.kayit_zamani FROM is_istasyonlari i "
                      "JOIN kullanicilar k ON k.kullanicino = i.kullanicino ORDER BY i.kayit_zamani, i.bilgisayarid");
    while (q.next())
        std::printf("%s\t%s\t%s\t%s\n", qPrintable(q.toString(0)), qPrintable(q.toString(1)), qPrintable(q.toString(2)),
            qPrintable(q.toString(3)));
    return 0;
}

sigset_t stopSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

void keepFreedMemoryForReuse()
{
    // Setting either also stops glibc from moving them on its own.
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
}

void blockStopSignals()
{
    const sigset_t set = stopSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int runServer(const ServerOptions &options)
{
    keepFreedMemoryForReuse();
    if (const auto refusal = isPostgresDatabase(options.databasePath) ? std::nullopt : refusalAsRoot(options.databasePath)) {
        std::fprintf(stderr, "dovrek-appserver: %s\n", qPrintable(*refusal));
        return 2;
    }
    const auto databaseError = [&options](const DbError &e) {
        std::fprintf(stderr, "dovrek-appserver: database %s: %s\n", qPrintable(databaseForLog(options.databasePath)), e.what());
        return 1;
    };
    bool demoPending = false;
    try {
        const bool loopback = isLoopbackAddress(options.host);
        // A command, and a server off this machine (its demo users are checked below), need the data
        // now; otherwise the demo data is made after the port is open.
        if (options.isAdministrationCommand() || !loopback)
            prepareDatabase(options);
        if (options.isAdministrationCommand()) {
            // A command ends where Ctrl-C meets it (it may wait for a password on standard input).
            const sigset_t stopSignals = stopSignalSet();
            pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
        }
        if (!options.registerWorkstation.isEmpty())
            return registerCommand(options);
        if (options.listWorkstations)
            return listCommand(options);
        if (!options.setPasswordUser.isEmpty())
            return setPasswordCommand(options);
        demoPending = prepareSchema(options);
        if (!loopback) {
            // The demo passwords are published; on a network they would open real accounts.
            Db db(options.databasePath);
            const QStringList exposed = demoUsersWithPublicPassword(db);
            if (!exposed.isEmpty()) {
                std::fprintf(stderr,
                    "dovrek-appserver: %s still have the published demo password; set theirs with --set-password NAME "
                    "or serve on a loopback address\n",
                    qPrintable(exposed.join(QStringLiteral(", "))));
                return 2;
            }
        }
    } catch (const DbError &e) {
        return databaseError(e);
    }

    // Already blocked by main; a stop asked for while the database was prepared is pending and
    // ends the server as soon as it serves.
    const sigset_t stopSignals = stopSignalSet();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ServiceOptions serviceOptions;
    serviceOptions.registerAnyWorkstation = options.registerAnyWorkstation;
    serviceOptions.clientVersion = options.clientVersion;
    serviceOptions.setupFile = options.setupFile.isEmpty() ? demoSetupFileOf(options.databasePath) : options.setupFile;
    MailSettings mail;
    mail.maildir = options.maildir.isEmpty() ? defaultMaildirOf(options.databasePath) : options.maildir;
    mail.smtpUrl = options.smtpUrl;
    mail.smtpUser = options.smtpUser;
    mail.smtpPassword = qEnvironmentVariable("DOVREK_SMTP_PASSWORD");
    mail.from = options.mailFrom;
    mail.to = options.mailTo;
    MailDelivery delivery(options.databasePath, mail);
    serviceOptions.mailQueued = [&delivery] { delivery.wake(); };
    Service service(options.databasePath, serviceOptions);

    HttpFront::Options front;
    front.host = options.host;
    front.port = options.port;
    front.context = options.context;
    front.threads = options.threads;
    front.maxConnections = options.maxConnections;
    front.maxConnectionsPerAddress = options.maxConnectionsPerAddress;
    const bool tls = !options.tlsCertificateFile.isEmpty();
    if (tls) {
        QString error;
        if (!readPemFile(options.tlsCertificateFile, &front.tlsCertificate, &error)
            || !readPemFile(options.tlsKeyFile, &front.tlsKey, &error)) {
            std::fprintf(stderr, "dovrek-appserver: %s\n", qPrintable(error));
            return 1;
        }
    }
    raiseDescriptorLimit(options.maxConnections);
    HttpFront http(front, service.dispatcher());
    http.setPageHandler(service.pageHandler());
    if (!http.bind()) {
        std::fprintf(stderr, "dovrek-appserver: cannot listen on %s:%d\n", qPrintable(options.host), options.port);
        return 1;
    }
    // A first start opens the port at once and says why it does not serve yet, rather than
    // leaving clients and scripts before a closed port while the demo data is made.
    if (demoPending)
        http.setBusy(kPreparingDemoData);
    try {
        http.start();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "dovrek-appserver: %s\n", e.what());
        return 1;
    }
    if (demoPending) {
        std::printf("dovrek-appserver: preparing the demo data (%d parts) on %s:%d; calls are answered busy until it "
                    "is ready\n",
            options.demoParts, qPrintable(options.host), http.port());
        std::fflush(stdout);
        try {
            generateDemo(options);
        } catch (const DbError &e) {
            http.stop();
            return databaseError(e);
        }
        http.setBusy({});
    }
    delivery.start();
    std::printf("dovrek-appserver listening on %s:%d%s (database %s)\n", qPrintable(options.host), http.port(),
        tls ? " with TLS" : "", qPrintable(databaseForLog(options.databasePath)));
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    qInfo("dovrek-appserver: signal %d, stopping", received);
    http.stop();
    delivery.stop();
    return 0;
}

} // namespace dovrek::server
