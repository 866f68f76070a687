/*
 * Puts SQLite and PostgreSQL connections behind one Db, which caches its prepared statements, plus
 * a scoped Transaction and a DbPool that lends connections to worker threads. Db::query hands out
 * a Query that borrows an idle statement cached under its SQL text, or prepares a new one. The
 * Query's destructor resets the statement and returns it to that idle list, so each statement
 * serves at most one Query at a time. A pool lease gives its connection back only when the
 * connection is outside a transaction, not broken, and the idle list has room.
 */
#include "db.h"

#include "engine.h"

#include <QRegularExpression>

namespace dovrek::server {

bool isPostgresDatabase(const QString &database)
{
    return database.startsWith(QLatin1String("postgresql://")) || database.startsWith(QLatin1String("postgres://"));
}

QString databaseForLog(const QString &database)
{
    if (!isPostgresDatabase(database))
        return database;
    static const QRegularExpression userInfo(QStringLiteral("^(postgres(?:ql)?://[^:@/?]*):[^@/?]*@"));
    static const QRegularExpression parameter(QStringLiteral("([?&]password=)[^&]*"));
    QString shown = database;
    shown.replace(userInfo, QStringLiteral("\\1:***@"));
    shown.replace(parameter, QStringLiteral("\\1***"));
    return shown;
}

// ---- Query ---------------------------------------------------------------------------------

Query::Query(Db *db, engine::Statement *stmt, const std::string *sql)
    : m_db(db)
    , m_stmt(stmt)
    , m_sql(sql)
{
}

// The moved-from Query loses its statement, so only one destructor hands it back.
Query::Query(Query &&other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
    , m_sql(other.m_sql)
{
    other.m_stmt = nullptr;
}

// A Query whose statement was moved away has nothing to give back.
Query::~Query()
{
    if (m_stmt)
        m_db->giveBack(m_sql, m_stmt);
}

// int is widened to the 64-bit binding; the bool overload in the header lands here as 0 or 1.
Query &Query::bind(int index, int value)
{
    m_stmt->bindInt64(index, value);
    return *this;
}

Query &Query::bind(int index, qint64 value)
{
    m_stmt->bindInt64(index, value);
    return *this;
}

Query &Query::bind(int index, double value)
{
    m_stmt->bindDouble(index, value);
    return *this;
}

Query &Query::bind(int index, const QString &value)
{
    m_stmt->bindText(index, value);
    return *this;
}

Query &Query::bindBlob(int index, const QByteArray &value)
{
    m_stmt->bindBlob(index, value);
    return *this;
}

Query &Query::bindNull(int index)
{
    m_stmt->bindNull(index);
    return *this;
}

// The engine's message gets the statement text appended, so a log shows which SQL failed; the
// error is rethrown as DbError.
bool Query::next()
{
    try {
        return m_stmt->next();
    } catch (const DbError &e) {
        throw DbError(std::string(e.what()) + " in: " + *m_sql);
    }
}

// Steps until next() returns false, so any rows are read and thrown away and errors still surface.
void Query::exec()
{
    while (next()) {
    }
}

int Query::changes() const { return m_stmt->changes(); }
bool Query::isNull(int column) const { return m_stmt->isNull(column); }
// The 64-bit column value is narrowed to int by a plain cast.
int Query::toInt(int column) const { return int(m_stmt->toInt64(column)); }
qint64 Query::toInt64(int column) const { return m_stmt->toInt64(column); }
double Query::toDouble(int column) const { return m_stmt->toDouble(column); }
QString Query::toString(int column) const { return m_stmt->toString(column); }
QByteArray Query::toBlob(int column) const { return m_stmt->toBlob(column); }

// ---- Db ------------------------------------------------------------------------------------

Db::Db(const QString &database)
    : m_path(database)
    , m_engine(isPostgresDatabase(database) ? Engine::PostgreSQL : Engine::SQLite)
    , m_connection(m_engine == Engine::PostgreSQL ? engine::openPostgres(database) : engine::openSqlite(database))
{
}

// m_idle holds raw pointers into m_all, so it is cleared first. The statements in m_all are
// destroyed before m_connection, because a statement must not outlive the connection that prepared
// it.
Db::~Db()
{
    m_idle.clear();
    m_all.clear(); // statements before their connection
}

Query Db::query(const std::string &sql)
{
    // try_emplace keeps one map node per SQL text. Query stores a pointer to that node's key,
    // which stays put across rehashing. Two Queries open on the same SQL at once each get their
    // own statement, and both later return to this one list.
    auto it = m_idle.try_emplace(sql).first;
    engine::Statement *stmt = nullptr;
    if (!it->second.empty()) {
        stmt = it->second.back();
        it->second.pop_back();
    } else {
        m_all.push_back(m_connection->prepare(sql));
        stmt = m_all.back().get();
    }
    return Query(this, stmt, &it->first);
}

// The statement is reset before it is pooled, so the next borrower starts with no bindings from
// the last run.
void Db::giveBack(const std::string *sql, engine::Statement *stmt)
{
    stmt->reset();
    m_idle[*sql].push_back(stmt);
}

void Db::execScript(const char *sql) { m_connection->execScript(sql); }
qint64 Db::lastInsertId() const { return m_connection->lastInsertId(); }
bool Db::inTransaction() const { return m_connection->inTransaction(); }
bool Db::broken() const { return m_connection->broken(); }

// ---- Transaction ---------------------------------------------------------------------------

Transaction::Transaction(Db &db, Kind kind)
    : m_db(db)
{
    // The engine begins a read or write transaction per Kind; for Write, that takes the database's
    // write lock at once.
    m_db.m_connection->begin(kind);
}

// After commit() nothing is left to undo. Otherwise the scope ended without commit, often through
// an exception, and the work is rolled back. A destructor must not throw, so a failing ROLLBACK is
// swallowed.
Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_db.execScript("ROLLBACK");
    } catch (const DbError &) {
        // the connection already rolled back (a failed COMMIT, an I/O error)
    }
}

void Transaction::commit()
{
    m_db.execScript("COMMIT");
    m_open = false;
}

// ---- DbPool --------------------------------------------------------------------------------

DbPool::DbPool(QString path, size_t maxIdle)
    : m_path(std::move(path))
    , m_maxIdle(maxIdle)
{
}

// The mutex guards only the idle list; a new Db is opened outside it, so a slow connect does not
// hold up other threads. The pool places no limit on how many connections are open at once.
DbPool::Lease DbPool::acquire()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            auto db = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(this, std::move(db));
        }
    }
    return Lease(this, std::make_unique<Db>(m_path));
}

DbPool::Lease::~Lease()
{
    if (!m_db)
        return;
    // A transaction left open must not leak to the next user; a connection the database server
    // dropped (a restart) would fail every call that borrowed it.
    if (m_db->inTransaction() || m_db->broken())
        return;
    std::lock_guard lock(m_pool->m_mutex);
    // Connections beyond maxIdle are destroyed when the lease ends, which bounds how many stay
    // open while idle.
    if (m_pool->m_idle.size() < m_pool->m_maxIdle)
        m_pool->m_idle.push_back(std::move(m_db));
}

} // namespace dovrek::server
