#pragma once

// What Db asks of a database engine. Only db.cpp and the engines see it.

#include "db.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

namespace dovrek::server::engine {

class Statement {
public:
    virtual ~Statement() = default;
    virtual void bindInt64(int index, qint64 value) = 0;
    virtual void bindDouble(int index, double value) = 0;
    virtual void bindText(int index, const QString &value) = 0;
    virtual void bindBlob(int index, const QByteArray &value) = 0;
    virtual void bindNull(int index) = 0;
    virtual bool next() = 0;
    virtual int changes() const = 0;
    virtual bool isNull(int column) const = 0;
    virtual qint64 toInt64(int column) const = 0;
    virtual double toDouble(int column) const = 0;
    virtual QString toString(int column) const = 0;
    virtual QByteArray toBlob(int column) const = 0;
    virtual void reset() = 0; // rows and bindings dropped; ready to run again
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual std::unique_ptr<Statement> prepare(const std::string &sql) = 0;
    virtual void execScript(const char *sql) = 0;
    virtual qint64 lastInsertId() = 0;
    virtual bool inTransaction() const = 0;
    virtual bool broken() const { return false; } // lost for good: the pool lets it go
    virtual void begin(Transaction::Kind kind) = 0;
};

std::unique_ptr<Connection> openSqlite(const QString &path);
std::unique_ptr<Connection> openPostgres(const QString &connectionString);

} // namespace dovrek::server::engine
