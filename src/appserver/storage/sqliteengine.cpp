#include "engine.h"

#include "searchtext.h"

#include <sqlite3.h>

namespace dovrek::server::engine {

namespace {

class SqliteStatement final : public Statement {
public:
    // Takes ownership of stmt and finalizes it in the destructor; db is borrowed for error
    // messages and change counts.
    SqliteStatement(sqlite3 *db, sqlite3_stmt *stmt)
        : m_db(db)
        , m_stmt(stmt)
    {
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

    void bindInt64(int index, qint64 value) override { check(sqlite3_bind_int64(m_stmt, index, value)); }
    void bindDouble(int index, double value) override { check(sqlite3_bind_double(m_stmt, index, value)); }
    void bindText(int index, const QString &value) override
    {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed
        // when this method returns.
        check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    }
    void bindBlob(int index, const QByteArray &value) override
    {
        // An empty blob is still a blob, not NULL.
        check(sqlite3_bind_blob(m_stmt, index, value.isEmpty() ? "" : value.constData(), int(value.size()), SQLITE_TRANSIENT));
    }
    void bindNull(int index) override { check(sqlite3_bind_null(m_stmt, index)); }

    // Returns true while rows remain and false once done. Any other code, including SQLITE_BUSY
    // after the ten-second timeout, is thrown.
    bool next() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw DbError(std::string("step: ") + sqlite3_errmsg(m_db));
    }
    // Counts rows changed by the most recent statement finished on the connection, which need not
    // be this one.
    int changes() const override { return sqlite3_changes(m_db); }

    bool isNull(int column) const override { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    qint64 toInt64(int column) const override { return sqlite3_column_int64(m_stmt, column); }
    double toDouble(int column) const override { return sqlite3_column_double(m_stmt, column); }
    QString toString(int column) const override
    {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        // sqlite3_column_text gives null for a NULL column, so NULL and empty text both read as an
        // empty QString.
        const int bytes = text ? sqlite3_column_bytes(m_stmt, column) : 0;
        // Empty codes are common in wide rows; they cost no allocation this way.
        return bytes > 0 ? QString::fromUtf8(text, bytes) : QString();
    }
    QByteArray toBlob(int column) const override
    {
        const void *data = sqlite3_column_blob(m_stmt, column);
        return data ? QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_stmt, column)) : QByteArray();
    }
    // Bindings are cleared as well, so each reuse must bind every parameter again; any left
    // unbound read as NULL.
    void reset() override
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw DbError(std::string("bind: ") + sqlite3_errmsg(m_db));
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt;
};

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const QString &path)
    {
        // NOMUTEX means SQLite does no locking of its own, so one connection must not be used from
        // two threads at once.
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open can still return a handle carrying the message. It is closed here
            // because the destructor does not run when the constructor throws.
            const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            throw DbError("cannot open " + path.toStdString() + ": " + message);
        }
        sqlite3_busy_timeout(m_db, 10000);
        sqlite3_extended_result_codes(m_db, 1);
        // Registered before any statement runs, because triggers that call dovrek_arama fail
        // without it.
        registerSearchFunctions(m_db);
        // foreign_keys is per connection and so must be set on each open. The negative cache_size
        // is in KiB (8 MiB), and mmap_size is 1 GiB.
        execScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; PRAGMA temp_store=MEMORY; PRAGMA mmap_size=1073741824; PRAGMA cache_size=-8192;");
    }
    ~SqliteConnection() override { sqlite3_close_v2(m_db); }

    std::unique_ptr<Statement> prepare(const std::string &sql) override
    {
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail) != SQLITE_OK)
            throw DbError(std::string("prepare: ") + sqlite3_errmsg(m_db) + " in: " + sql);
        // A non-empty tail means text followed the first statement, which would otherwise be
        // silently ignored.
        if (tail && *tail) {
            sqlite3_finalize(stmt);
            throw DbError("one statement at a time: " + sql);
        }
        return std::make_unique<SqliteStatement>(m_db, stmt);
    }

    void execScript(const char *sql) override
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw DbError("exec: " + message);
        }
    }
    qint64 lastInsertId() override { return sqlite3_last_insert_rowid(m_db); }
    bool inTransaction() const override { return !sqlite3_get_autocommit(m_db); }
    // BEGIN IMMEDIATE takes the write lock at the start, so a writer waits out the busy timeout
    // there rather than failing partway through when it upgrades.
    void begin(Transaction::Kind kind) override { execScript(kind == Transaction::Write ? "BEGIN IMMEDIATE" : "BEGIN"); }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace

std::unique_ptr<Connection> openSqlite(const QString &path) { return std::make_unique<SqliteConnection>(path); }

} // namespace dovrek::server::engine
