#pragma once

// Where a server test keeps its database. By default an SQLite file in a temporary folder; when
// DOVREK_TEST_POSTGRES holds a connection string (scripts/with-postgres.sh sets it), a schema of
// its own on that PostgreSQL server, dropped at the end, so the same tests prove both engines.

#include "appserver/storage/db.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtGlobal>

namespace dovrek::test {

inline QString postgresUnderTest() { return qEnvironmentVariable("DOVREK_TEST_POSTGRES"); }
inline bool testingPostgres() { return !postgresUnderTest().isEmpty(); }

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
        admin.execScript(("CREATE SCHEMA " + m_schema.toStdString()).c_str());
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

} // namespace dovrek::test
