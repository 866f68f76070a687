#pragma once

// Where a server test keeps its database. By default an SQLite file in a temporary folder; when
// DOVREK_TEST_POSTGRES holds a connection string (scripts/with-postgres.sh sets it), a database of
// its own on that PostgreSQL server, dropped at the end, so the same tests prove both engines.
// Building the schema costs far more than copying it, so it is built once per server into a
// template database and every test database is a copy of that.

#include "appserver/storage/db.h"
#include "appserver/storage/pgschema.h"
#include "appserver/storage/schema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dovrek::test {

inline QString postgresUnderTest() { return qEnvironmentVariable("DOVREK_TEST_POSTGRES"); }
inline bool testingPostgres() { return !postgresUnderTest().isEmpty(); }

// The tests' own checks read state with two SQLite functions; here group_concat sorts, so that
// "before" and "after" compare whatever order the rows are stored in.
inline constexpr const char *kSqliteChecks = R"SQL(
CREATE FUNCTION gc_step(acc text[], v text, sep text) RETURNS text[] IMMUTABLE LANGUAGE sql
    AS 'SELECT CASE WHEN v IS NULL THEN acc WHEN acc IS NULL THEN ARRAY[sep, v] ELSE acc || v END';
CREATE FUNCTION gc_final(acc text[]) RETURNS text IMMUTABLE LANGUAGE sql
    AS 'SELECT array_to_string(ARRAY(SELECT x FROM unnest(acc[2:]) x ORDER BY x), acc[1])';
CREATE AGGREGATE group_concat(text, text) (SFUNC = gc_step, STYPE = text[], FINALFUNC = gc_final);
CREATE FUNCTION hex(b bytea) RETURNS text IMMUTABLE LANGUAGE sql AS 'SELECT upper(encode(b, ''hex''))';
)SQL";

// The same PostgreSQL server, another database on it.
inline QString postgresDatabase(const QString &server, const QString &name)
{
    return server + (server.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QStringLiteral("dbname=")
        + name;
}

// The template with the current schema and the checks, built by the first test that needs it. Its
// name follows what it holds, so a server kept between builds never hands out an old schema; test
// programs sharing one server build it once between them (the advisory lock).
inline std::string postgresTemplate(const QString &server)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray(server::postgresSchema()));
    hash.addData(QByteArray(kSqliteChecks));
    hash.addData(QByteArray::number(server::kSchemaVersion));
    const std::string name = "dovrek_template_" + hash.result().toHex().left(16).toStdString();
    server::Db admin(server);
    admin.query("SELECT pg_advisory_lock(2052)").exec();
    if (admin.query("SELECT 1 FROM pg_database WHERE datname = ?").args(QString::fromStdString(name)).next())
        return name;
    admin.execScript(("CREATE DATABASE " + name).c_str());
    try {
        server::Db db(postgresDatabase(server, QString::fromStdString(name)));
        server::ensureSchema(db);
        db.execScript(kSqliteChecks);
    } catch (...) {
        admin.execScript(("DROP DATABASE " + name + " WITH (FORCE)").c_str());
        throw;
    }
    return name;
}

// One connection to the server for making and dropping the test databases: a connection costs
// about as much as the copy itself.
class PostgresAdmin {
public:
    template <typename F>
    static void run(F &&work)
    {
        static PostgresAdmin admin;
        std::lock_guard lock(admin.m_mutex);
        if (!admin.m_db || admin.m_db->broken())
            admin.m_db = std::make_unique<server::Db>(postgresUnderTest());
        work(*admin.m_db);
    }

private:
    std::mutex m_mutex;
    std::unique_ptr<server::Db> m_db;
};

// Copying the files beats logging every page of a small database (five times here); older servers
// copy files anyway and know no strategy.
inline std::string copyStrategy(const QString &server)
{
    server::Db admin(server);
    auto q = admin.query("SELECT current_setting('server_version_num')::int >= 150000");
    return q.next() && q.toInt(0) ? " STRATEGY FILE_COPY" : "";
}

class TestDatabase {
public:
    explicit TestDatabase(const QString &fileName = QStringLiteral("test.db"))
    {
        const QString server = postgresUnderTest();
        if (server.isEmpty()) {
            m_path = m_dir.filePath(fileName);
            return;
        }
        static const std::string copyTemplate = "CREATE DATABASE %1 TEMPLATE " + postgresTemplate(server) + copyStrategy(server);
        m_database = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate64(), 0, 36);
        PostgresAdmin::run([&](server::Db &admin) { admin.execScript(QString::fromStdString(copyTemplate).arg(m_database).toUtf8().constData()); });
        m_path = postgresDatabase(server, m_database);
    }
    ~TestDatabase()
    {
        if (m_database.isEmpty())
            return;
        try {
            // A server process a test killed may not have let go of its connections yet.
            PostgresAdmin::run([&](server::Db &admin) { admin.execScript(("DROP DATABASE " + m_database.toStdString() + " WITH (FORCE)").c_str()); });
        } catch (const server::DbError &e) {
            qWarning("test database %s left behind: %s", qPrintable(m_database), e.what());
        }
    }
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const QString &path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_database;
    QString m_path;
};

// Whether the text is stored anywhere in the database: the SQLite file's bytes, or every row of
// every table of the PostgreSQL database read as text.
inline bool databaseHolds(const QString &path, const QByteArray &text)
{
    if (!server::isPostgresDatabase(path)) {
        QFile file(path);
        return !file.open(QIODevice::ReadOnly) || file.readAll().contains(text);
    }
    server::Db db(path);
    std::vector<std::string> tables;
    auto q = db.query("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() AND "
                      "table_type = 'BASE TABLE'");
    while (q.next())
        tables.push_back(q.toString(0).toStdString());
    for (const std::string &table : tables) {
        auto rows = db.query("SELECT COUNT(*) FROM \"" + table + "\" r WHERE strpos(r::text, ?) > 0");
        rows.bind(1, QString::fromUtf8(text));
        if (rows.next() && rows.toInt(0) > 0)
            return true;
    }
    return false;
}

} // namespace dovrek::test
