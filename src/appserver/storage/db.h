#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dovrek::server {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Db;

// One prepared statement in use. Values go in by binding only; text never enters SQL.
// Handed back to its connection's cache, reset, when it goes out of scope.
class Query {
public:
    Query(Query &&other) noexcept;
    Query &operator=(Query &&) = delete;
    ~Query();

    // Parameters are numbered from 1, as SQLite counts them.
    Query &bind(int index, int value);
    Query &bind(int index, qint64 value);
    Query &bind(int index, double value);
    Query &bind(int index, bool value) { return bind(index, value ? 1 : 0); }
    Query &bind(int index, const QString &value);
    Query &bind(int index, const char *value) { return bind(index, QString::fromUtf8(value)); }
    Query &bindBlob(int index, const QByteArray &value);
    Query &bindNull(int index);

    // Binds the arguments to parameters 1..n.
    template<class... A>
    Query &args(const A &...a)
    {
        int i = 0;
        (bind(++i, a), ...);
        return *this;
    }

    bool next();  // steps to the next row; false when there is none
    void exec();  // runs to completion, ignoring rows
    int changes() const;

    bool isNull(int column) const;
    int toInt(int column) const;
    qint64 toInt64(int column) const;
    double toDouble(int column) const;
    QString toString(int column) const;
    QByteArray toBlob(int column) const;

private:
    friend class Db;
    Query(Db *db, sqlite3_stmt *stmt, const std::string *sql);
    void check(int rc, const char *what) const;

    Db *m_db;
    sqlite3_stmt *m_stmt;
    const std::string *m_sql;
};

// One SQLite connection, used by one thread at a time. Statements are prepared once and reused.
class Db {
public:
    // Opens (and creates) the file in WAL mode with a busy time-out, foreign keys on.
    explicit Db(const QString &path);
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    Query query(const std::string &sql);
    void execScript(const char *sql); // fixed statements without parameters (schema)

    qint64 lastInsertId() const;
    const QString &path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

private:
    friend class Query;
    void giveBack(const std::string *sql, sqlite3_stmt *stmt);
    [[noreturn]] void fail(const char *what) const;

    QString m_path;
    sqlite3 *m_db = nullptr;
    std::unordered_map<std::string, std::vector<sqlite3_stmt *>> m_idle;
    std::vector<sqlite3_stmt *> m_all;
};

// Commits when asked, rolls back when left otherwise. Writers take the lock at once (IMMEDIATE),
// so two writers wait for each other instead of failing half-way.
class Transaction {
public:
    enum Kind { Read, Write };
    explicit Transaction(Db &db, Kind kind = Write);
    ~Transaction();
    void commit();

private:
    Db &m_db;
    bool m_open = true;
};

// Connections to one database file, lent to worker threads one at a time.
class DbPool {
public:
    explicit DbPool(QString path, size_t maxIdle = 16);

    class Lease {
    public:
        Lease(DbPool *pool, std::unique_ptr<Db> db) : m_pool(pool), m_db(std::move(db)) {}
        Lease(Lease &&) = default;
        ~Lease();
        Db &operator*() const { return *m_db; }
        Db *operator->() const { return m_db.get(); }

    private:
        DbPool *m_pool;
        std::unique_ptr<Db> m_db;
    };

    Lease acquire();
    const QString &path() const { return m_path; }

private:
    QString m_path;
    size_t m_maxIdle;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Db>> m_idle;
};

} // namespace dovrek::server
