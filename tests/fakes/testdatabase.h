#pragma once

// Where a server test keeps its database. By default an SQLite file in a temporary folder; when
// DOVREK_TEST_POSTGRES holds a connection string (scripts/with-postgres.sh sets it), a schema of
// its own on that PostgreSQL server, dropped at the end, so the same tests prove both engines.

#include "appserver/storage/db.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtGlobal>

#include <string>
#include <vector>

namespace dovrek::test {

inline QString postgresUnderTest() { return qEnvironmentVariable("DOVREK_TEST_POSTGRES"); }
inline bool testingPostgres() { return !postgresUnderTest().isEmpty(); }

inline constexpr const char *kSqliteChecks = R"SQL(
CREATE FUNCTION gc_step(acc text[], v text, sep text) RETURNS text[] IMMUTABLE LANGUAGE sql
    AS 'SELECT CASE WHEN v IS NULL THEN acc WHEN acc IS NULL THEN ARRAY[sep, v] ELSE acc || v END';
CREATE FUNCTION gc_final(acc text[]) RETURNS text IMMUTABLE LANGUAGE sql
    AS 'SELECT array_to_string(ARRAY(SELECT x FROM unnest(acc[2:]) x ORDER BY x), acc[1])';
CREATE AGGREGATE group_concat(text, text) (SFUNC = gc_step, STYPE = text[], FINALFUNC = gc_final);
CREATE FUNCTION hex(b bytea) RETURNS text IMMUTABLE LANGUAGE sql AS 'SELECT upper(encode(b, ''hex''))';
)SQL";

class TestDatabase {
public:
    explicit TestDatabase(const QString &fileName = QStringLiteral("test.db"))
    {
        const QString server = postgresUnderTest();
        if (server.isEmpty()) {
            m_path = m_dir.filePath(fileName);
            return;
        }
        m_schema = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate64(), 0, 36);
        server::Db admin(server);
        const std::string schema = m_schema.toStdString();
        admin.execScript(("CREATE SCHEMA " + schema).c_str());
        // The tests' own checks read state with two SQLite functions; here group_concat sorts, so
        // that "before" and "after" compare whatever order the rows are stored in.
        admin.execScript(("SET search_path TO " + schema + ";" + kSqliteChecks).c_str());
        m_path = server + (server.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
            + QStringLiteral("options=-csearch_path%3D") + m_schema + QStringLiteral("%2Cpublic");
    }
    ~TestDatabase()
    {
        if (m_schema.isEmpty())
            return;
        try {
            server::Db admin(postgresUnderTest());
            admin.execScript(("DROP SCHEMA " + m_schema.toStdString() + " CASCADE").c_str());
        } catch (const server::DbError &e) {
            qWarning("test schema %s left behind: %s", qPrintable(m_schema), e.what());
        }
    }
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const QString &path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_schema;
    QString m_path;
};

// Whether the text is stored anywhere in the database: the SQLite file's bytes, or every row of
// every table of the PostgreSQL schema read as text.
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
