/*
 * Implements the engine's Statement and Connection over libpq, so that SQL written for SQLite runs
 * on PostgreSQL. prepare() rewrites ? placeholders into $N and gives each statement the
 * connection's counter for statement names. A statement keeps its bound values as strings and
 * prepares itself on the server at its first next(), with a name chosen by the types bound. It
 * reads result cells as text and converts them on request. Writing transactions queue on a single
 * advisory lock, and read transactions take a repeatable-read snapshot.
 */
#include "engine.h"

#include <libpq-fe.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace dovrek::server::engine {

namespace {

// These are PostgreSQL's fixed catalog type oids for bool, bytea, int8 and float8.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kFloat8Oid = 701;
// The one lock every writing transaction takes first (an arbitrary number of our own).
constexpr const char *kWriteLockKey = "4242017";

// SQLite's ? and ?N become $N; a bare ? takes the next number after the largest so far, as in
// SQLite. Quoted text, quoted names and comments pass unchanged.
std::string dollarPlaceholders(const std::string &sql, int &largest)
{
    // Worked example: "a = ? AND b = ?3 AND c = ?" becomes "a = $1 AND b = $3 AND c = $4" and sets
    // largest to 4. That number becomes the statement's parameter count.
    std::string out;
    out.reserve(sql.size() + 8);
    largest = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // A quoted run is copied up to the next matching quote. A doubled quote ('') closes one
        // run and opens the next, so the bytes still pass through unchanged. An unclosed quote
        // copies everything to the end.
        if (c == '\'' || c == '"') {
            const size_t end = sql.find(c, i + 1);
            const size_t stop = end == std::string::npos ? sql.size() : end + 1;
            out.append(sql, i, stop - i);
            i = stop - 1;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // A line comment is copied up to its newline. The newline itself then passes through
            // the plain-character branch.
            const size_t end = sql.find('\n', i);
            const size_t stop = end == std::string::npos ? sql.size() : end;
            out.append(sql, i, stop - i);
            i = stop - 1;
        } else if (c == '?') {
            size_t j = i + 1;
            int number = 0;
            while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9')
                number = number * 10 + (sql[j++] - '0');
            // When no digits follow the ?, it is a bare ? and takes the next number.
            if (j == i + 1)
                number = largest + 1;
            largest = std::max(largest, number);
            out += '$';
            out += std::to_string(number);
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

std::string errorOf(PGconn *conn)
{
    std::string message = PQerrorMessage(conn);
    // Trailing newlines and spaces in libpq's message are trimmed off.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

// Owns one PGresult and clears it when the scope ends, including on the paths that throw.
struct Result {
    PGresult *r = nullptr;
    explicit Result(PGresult *result) : r(result) {}
    ~Result() { PQclear(r); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
};

// Prepared when it first runs, with the types of the numbers and blobs bound to it, so that
// "? + ?" reads as SQLite would read it; text goes untyped and takes the type its place asks
// for. Should the typed statement be refused, PostgreSQL infers every type itself.
class PgStatement final : public Statement {
public:
    // Every per-parameter vector is sized to the parameter count. A parameter that is never bound
    // has m_set 0 and is sent as NULL.
    PgStatement(PGconn *conn, std::string sql, int parameters, int *counter)
        : m_conn(conn)
        , m_sql(std::move(sql))
        , m_counter(counter)
        , m_values(size_t(parameters))
        , m_set(size_t(parameters), 0)
        , m_formats(size_t(parameters), 0)
        , m_types(size_t(parameters), 0)
    {
    }
    ~PgStatement() override { PQclear(m_result); }

    // Integers are sent as text (format 0) typed int8, so the server does not have to guess their
    // type.
    void bindInt64(int index, qint64 value) override { set(index, std::to_string(value), 0, kInt8Oid); }
    void bindDouble(int index, double value) override
    {
        if (!std::isfinite(value))
            throw DbError("bind: a number that is not finite");
        char text[32];
        // %.17g keeps enough digits for the double to read back exactly.
        std::snprintf(text, sizeof text, "%.17g", value);
        set(index, text, 0, kFloat8Oid);
    }
    void bindText(int index, const QString &value) override { set(index, value.toUtf8().toStdString(), 0, 0); }
    // Blobs are the only values sent in binary form (format 1), typed bytea.
    void bindBlob(int index, const QByteArray &value) override { set(index, value.toStdString(), 1, kByteaOid); }
    void bindNull(int index) override
    {
        check(index);
        // Type 0 leaves the NULL untyped, so the server infers its type.
        m_set[size_t(index - 1)] = 0;
        m_types[size_t(index - 1)] = 0;
    }

    bool next() override
    {
        // The statement runs lazily at the first next(). m_row starts at -1, so that call moves to
        // row 0.
        if (!m_result)
            run();
        return ++m_row < PQntuples(m_result);
    }
    // PQcmdTuples gives an empty string for commands without a row count, and atoi turns that into
    // 0.
    int changes() const override { return m_result ? std::atoi(PQcmdTuples(m_result)) : 0; }

    bool isNull(int column) const override { return PQgetisnull(m_result, m_row, column); }
    qint64 toInt64(int column) const override
    {
        const char *text = PQgetvalue(m_result, m_row, column);
        // Bool cells arrive as 't' or 'f'.
        if (PQftype(m_result, column) == kBoolOid)
            return *text == 't' ? 1 : 0;
        char *end = nullptr;
        const long long value = std::strtoll(text, &end, 10);
        // A cell that parses fully as an integer is returned as is. Otherwise "12.9" is read as a
        // double and cut to 12.
        if (*end == '\0')
            return value;
        return qint64(std::strtod(text, nullptr)); // a real or numeric read as an integer truncates, as in SQLite
    }
    double toDouble(int column) const override
    {
        const char *text = PQgetvalue(m_result, m_row, column);
        if (PQftype(m_result, column) == kBoolOid)
            return *text == 't' ? 1 : 0;
        return std::strtod(text, nullptr);
    }
    QString toString(int column) const override
    {
        const int bytes = PQgetlength(m_result, m_row, column);
        // Both NULL and empty text come back as a null QString.
        return bytes > 0 ? QString::fromUtf8(PQgetvalue(m_result, m_row, column), bytes) : QString();
    }
    QByteArray toBlob(int column) const override
    {
        if (PQgetisnull(m_result, m_row, column))
            return {};
        const char *text = PQgetvalue(m_result, m_row, column);
        // Results come in text form, so bytea arrives escaped and has to be unescaped. Cells of
        // other types are returned as their raw text bytes.
        if (PQftype(m_result, column) != kByteaOid)
            return QByteArray(text, PQgetlength(m_result, m_row, column));
        size_t length = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
        if (!bytes)
            throw DbError("a stored blob could not be read");
        QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return out;
    }
    void reset() override
    {
        // The prepared names in m_prepared and m_inferred survive a reset, so running the
        // statement again reuses the server-side statement. Old values stay in m_values, but with
        // m_set cleared they are sent as NULL.
        PQclear(m_result);
        m_result = nullptr;
        m_row = -1;
        std::fill(m_set.begin(), m_set.end(), 0);
        std::fill(m_types.begin(), m_types.end(), 0);
    }

private:
    void check(int index) const
    {
        if (index < 1 || size_t(index) > m_values.size())
            throw DbError("bind: no parameter " + std::to_string(index));
    }
    void set(int index, std::string value, int format, Oid type)
    {
        check(index);
        m_values[size_t(index - 1)] = std::move(value);
        m_set[size_t(index - 1)] = 1;
        m_formats[size_t(index - 1)] = format;
        m_types[size_t(index - 1)] = type;
    }
    bool tryPrepare(const std::vector<Oid> &types, std::string &name, std::string &error)
    {
        // Names q1, q2, … come from one counter per connection, so statements in the same session
        // never clash.
        name = "q" + std::to_string(++*m_counter);
        Result r(PQprepare(m_conn, name.c_str(), m_sql.c_str(), int(types.size()), types.data()));
        if (PQresultStatus(r.r) == PGRES_COMMAND_OK)
            return true;
        error = PQresultErrorMessage(r.r);
        return false;
    }
    void quietly(const char *sql)
    {
        // The result is thrown away; savepoint commands run with their errors ignored.
        Result r(PQexec(m_conn, sql));
    }
    const std::string &prepared()
    {
        if (!m_inferred.empty())
            return m_inferred; // once PostgreSQL had to choose the types, its choice stays
        // One server-side statement is kept for each combination of bound types. Binding parameter
        // 1 as an integer and later as text prepares the same SQL twice.
        if (const auto it = m_prepared.find(m_types); it != m_prepared.end())
            return it->second;
        // A refused statement spoils an open transaction, so the first try gets a savepoint.
        const bool inTransaction = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
        if (inTransaction)
            quietly("SAVEPOINT dovrek_prepare");
        std::string name, error;
        if (tryPrepare(m_types, name, error)) {
            if (inTransaction)
                quietly("RELEASE SAVEPOINT dovrek_prepare");
            return m_prepared[m_types] = name;
        }
        if (inTransaction)
            quietly("ROLLBACK TO SAVEPOINT dovrek_prepare");
        // All-zero oids let the server infer every parameter type itself.
        const std::vector<Oid> untyped(m_types.size(), 0);
        const bool ok = tryPrepare(untyped, name, error);
        if (inTransaction)
            quietly("RELEASE SAVEPOINT dovrek_prepare");
        if (!ok)
            throw DbError("prepare: " + error);
        // From here on this inferred statement is used whatever types are bound later.
        return m_inferred = name;
    }
    void run()
    {
        const std::string &name = prepared();
        const size_t n = m_values.size();
        std::vector<const char *> values(n);
        std::vector<int> lengths(n);
        for (size_t i = 0; i < n; ++i) {
            // A null pointer sends NULL. libpq reads lengths only for parameters in binary format.
            values[i] = m_set[i] ? m_values[i].data() : nullptr;
            lengths[i] = int(m_values[i].size());
        }
        // The last argument asks for every result column in text form.
        m_result = PQexecPrepared(m_conn, name.c_str(), int(n), values.data(), lengths.data(), m_formats.data(), 0);
        const ExecStatusType status = PQresultStatus(m_result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            const std::string message = PQresultErrorMessage(m_result);
            // On an error the result is cleared, so a later next() runs the statement again
            // instead of reading a failed result.
            PQclear(m_result);
            m_result = nullptr;
            throw DbError("step: " + message);
        }
        m_row = -1;
    }

    PGconn *m_conn;
    std::string m_sql;      // as PostgreSQL reads it
    int *m_counter;         // the connection's statement names
    std::map<std::vector<Oid>, std::string> m_prepared; // by the types bound
    std::string m_inferred;

    std::vector<std::string> m_values;
    std::vector<int> m_set;
    std::vector<int> m_formats;
    std::vector<Oid> m_types;
    PGresult *m_result = nullptr;
    int m_row = -1;
};

class PgConnection final : public Connection {
public:
    explicit PgConnection(const QString &connectionString)
    {
        // PQconnectdb hands back a connection object even when the connection fails, so the
        // failure path still calls PQfinish.
        m_conn = PQconnectdb(connectionString.toUtf8().constData());
        if (PQstatus(m_conn) != CONNECTION_OK) {
            // The connection string may hold a password: only the server's answer is told.
            const std::string message = errorOf(m_conn);
            PQfinish(m_conn);
            m_conn = nullptr;
            throw DbError("cannot connect to PostgreSQL: " + message);
        }
        PQsetClientEncoding(m_conn, "UTF8");
        // A statement that waits more than 10 s for a lock fails. Time zone UTC keeps the server's
        // date and time output the same on every connection.
        execScript("SET lock_timeout = '10s'; SET client_min_messages = warning; SET TIME ZONE 'UTC'");
    }
    ~PgConnection() override { PQfinish(m_conn); }

    std::unique_ptr<Statement> prepare(const std::string &sql) override
    {
        int parameters = 0;
        std::string text = dollarPlaceholders(sql, parameters);
        return std::make_unique<PgStatement>(m_conn, std::move(text), parameters, &m_statements);
    }

    void execScript(const char *sql) override
    {
        Result r(PQexec(m_conn, sql));
        const ExecStatusType status = PQresultStatus(r.r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
            throw DbError(std::string("exec: ") + PQresultErrorMessage(r.r));
    }

    qint64 lastInsertId() override
    {
        // lastval() returns the value this session last took from any sequence. It fails if no
        // sequence has been used yet.
        Result r(PQexec(m_conn, "SELECT lastval()"));
        if (PQresultStatus(r.r) != PGRES_TUPLES_OK)
            throw DbError(std::string("lastval: ") + PQresultErrorMessage(r.r));
        return std::strtoll(PQgetvalue(r.r, 0, 0), nullptr, 10);
    }

    // Active and failed transactions also count as in a transaction, because only the idle state
    // is excluded.
    bool inTransaction() const override { return PQtransactionStatus(m_conn) != PQTRANS_IDLE; }
    bool broken() const override { return PQstatus(m_conn) != CONNECTION_OK; }

    void begin(Transaction::Kind kind) override
    {
        // Readers see one snapshot, as in an SQLite read transaction.
        if (kind == Transaction::Read) {
            execScript("BEGIN ISOLATION LEVEL REPEATABLE READ");
            return;
        }
        // Every writer on the same database takes the same transaction-level advisory lock, so
        // writes run one at a time, as with SQLite's single writer. The lock is released at commit
        // or rollback.
        execScript("BEGIN");
        try {
            execScript((std::string("SELECT pg_advisory_xact_lock(") + kWriteLockKey + ")").c_str());
        } catch (...) {
            // If the lock cannot be taken (for example after lock_timeout), the transaction that
            // was just opened is closed before the error is passed on.
            execScript("ROLLBACK");
            throw;
        }
    }

private:
    PGconn *m_conn = nullptr;
    int m_statements = 0;
};

} // namespace

std::unique_ptr<Connection> openPostgres(const QString &connectionString)
{
    return std::make_unique<PgConnection>(connectionString);
}

} // namespace dovrek::server::engine
