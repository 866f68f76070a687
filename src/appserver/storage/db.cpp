#include "db.h"

#include "searchtext.h"

#include <sqlite3.h>

namespace dovrek::server {

// ---- Query ---------------------------------------------------------------------------------

Query::Query(Db *db, sqlite3_stmt *stmt, const std::string *sql)
    : m_db(db)
    , m_stmt(stmt)
    , m_sql(sql)
{
}

Query::Query(Query &&other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
    , m_sql(other.m_sql)
{
    other.m_stmt = nullptr;
}

Query::~Query()
{
    if (m_stmt)
        m_db->giveBack(m_sql, m_stmt);
}

void Query::check(int rc, const char *what) const
{
    if (rc != SQLITE_OK)
        throw DbError(std::string(what) + ": " + sqlite3_errmsg(m_db->handle()) + " in: " + *m_sql);
}

Query &Query::bind(int index, int value)
{
    check(sqlite3_bind_int(m_stmt, index, value), "bind");
    return *this;
}

Query &Query::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value), "bind");
    return *this;
}

Query &Query::bind(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value), "bind");
    return *this;
}

Query &Query::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}

Query &Query::bindBlob(int index, const QByteArray &value)
{
    // An empty blob is still a blob, not NULL.
    check(sqlite3_bind_blob(m_stmt, index, value.isEmpty() ? "" : value.constData(), int(value.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}

Query &Query::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index), "bind");
    return *this;
}

bool Query::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw DbError(std::string("step: ") + sqlite3_errmsg(m_db->handle()) + " in: " + *m_sql);
}

void Query::exec()
{
    while (next()) {
    }
}

int Query::changes() const { return sqlite3_changes(m_db->handle()); }

bool Query::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
int Query::toInt(int column) const { return sqlite3_column_int(m_stmt, column); }
qint64 Query::toInt64(int column) const { return sqlite3_column_int64(m_stmt, column); }
double Query::toDouble(int column) const { return sqlite3_column_double(m_stmt, column); }

QString Query::toString(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int bytes = text ? sqlite3_column_bytes(m_stmt, column) : 0;
    // Empty codes are common in wide rows; they cost no allocation this way.
    return bytes > 0 ? QString::fromUtf8(text, bytes) : QString();
}

QByteArray Query::toBlob(int column) const
{
    const void *data = sqlite3_column_blob(m_stmt, column);
    return data ? QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_stmt, column)) : QByteArray();
}

// ---- Db ------------------------------------------------------------------------------------

Db::Db(const QString &path)
    : m_path(path)
{
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw DbError("cannot open " + path.toStdString() + ": " + message);
    }
    sqlite3_busy_timeout(m_db, 10000);
    sqlite3_extended_result_codes(m_db, 1);
    registerSearchFunctions(m_db);
    execScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; PRAGMA temp_store=MEMORY; PRAGMA mmap_size=1073741824; PRAGMA cache_size=-8192;");
}

Db::~Db()
{
    for (sqlite3_stmt *s : m_all)
        sqlite3_finalize(s);
    sqlite3_close_v2(m_db);
}

void Db::fail(const char *what) const { throw DbError(std::string(what) + ": " + sqlite3_errmsg(m_db)); }

Query Db::query(const std::string &sql)
{
    auto it = m_idle.try_emplace(sql).first;
    sqlite3_stmt *stmt = nullptr;
    if (!it->second.empty()) {
        stmt = it->second.back();
        it->second.pop_back();
    } else {
        const char *tail = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail) != SQLITE_OK)
            throw DbError(std::string("prepare: ") + sqlite3_errmsg(m_db) + " in: " + sql);
        if (tail && *tail) {
            sqlite3_finalize(stmt);
            throw DbError("one statement at a time: " + sql);
        }
        m_all.push_back(stmt);
    }
    return Query(this, stmt, &it->first);
}

void Db::giveBack(const std::string *sql, sqlite3_stmt *stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    m_idle[*sql].push_back(stmt);
}

void Db::execScript(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw DbError("exec: " + message);
    }
}

qint64 Db::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

// ---- Transaction ---------------------------------------------------------------------------

Transaction::Transaction(Db &db, Kind kind)
    : m_db(db)
{
    m_db.execScript(kind == Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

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
    if (!sqlite3_get_autocommit(m_db->handle())) // a transaction left open must not leak to the next user
        return;
    std::lock_guard lock(m_pool->m_mutex);
    if (m_pool->m_idle.size() < m_pool->m_maxIdle)
        m_pool->m_idle.push_back(std::move(m_db));
}

} // namespace dovrek::server
