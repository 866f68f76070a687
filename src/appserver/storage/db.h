#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace dovrek::server {

namespace engine {
class Connection;
class Statement;
} // namespace engine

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

    // Parameters are numbered from 1 and written ? or ?N in the statement, on every engine.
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
    Query(Db *db, engine::Statement *stmt, const std::string *sql);

    Db *m_db;
    engine::Statement *m_stmt;
    const std::string *m_sql;
};

enum class Engine { SQLite, PostgreSQL };

// A database option names PostgreSQL when it is a postgresql:// (or postgres://) connection
// string; anything else is an SQLite file.
bool isPostgresDatabase(const QString &database);
// The database option as a log may show it: a connection string's password replaced by ***.
QString databaseForLog(const QString &database);

// One database connection, used by one thread at a time. Statements are prepared once and reused.
// The SQL the methods write is the subset both engines read alike; the PostgreSQL schema brings
// the few SQLite functions it uses (schema.cpp).
class Db {
public:
    // An SQLite file is opened (and created) in WAL mode with a busy time-out, foreign keys on;
    // a PostgreSQL server is connected to with a lock time-out of the same length.
    explicit Db(const QString &database);
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    Query query(const std::string &sql);
    void execScript(const char *sql); // fixed statements without parameters (schema)

    qint64 lastInsertId() const;
    bool inTransaction() const;
    bool broken() const; // the server went away (PostgreSQL); a new connection is needed
    Engine engine() const { return m_engine; }
    const QString &path() const { return m_path; }

private:
    friend class Query;
    friend class Transaction;
    void giveBack(const std::string *sql, engine::Statement *stmt);

    QString m_path;
    Engine m_engine;
    std::unique_ptr<engine::Connection> m_connection;
    std::unordered_map<std::string, std::vector<engine::Statement *>> m_idle;
    std::vector<std::unique_ptr<engine::Statement>> m_all;
};

// Commits when asked, rolls back when left otherwise. Writers take the one write lock at once
// (SQLite: IMMEDIATE; PostgreSQL: a transaction-wide advisory lock), so two writers wait for each
// other instead of failing half-way, and read-then-write steps see what they change.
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

// Connections to one database, lent to worker threads one at a time.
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
