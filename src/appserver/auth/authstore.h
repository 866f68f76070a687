#pragma once

#include "appserver/methods/scope.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace dovrek::server {

class Db;

// Seconds since 1970; tests move it.
using Clock = std::function<qint64()>;
Clock systemClock();

struct SessionPolicy {
    int idleSeconds = 30 * 60;        // unused this long, a session ends
    int maxSeconds = 12 * 60 * 60;    // and it never lives longer than this
    int touchEverySeconds = 60;       // last use is written at most this often (a write per call costs)
    int perWorkstation = 10;          // older sessions of a user on one workstation beyond this are closed
};

// At most `count` events per `windowSeconds`, counted from the first event of a window.
struct RateLimit {
    int count = 5;
    int windowSeconds = 15 * 60;
};

// Sessions and sign-in attempt counters live in the database, so several server processes on one
// database share them. This is all the service needs from their storage.
class AuthStore {
public:
    virtual ~AuthStore() = default;

    // Opens a session and answers its token; only the token's hash is stored.
    virtual QByteArray openSession(int user, const QString &workstation) = 0;
    // The caller a token proves, its last use refreshed; nothing when the token is unknown or
    // expired, or the user is no longer active.
    virtual std::optional<Caller> caller(const QByteArray &token) = 0;

    // Seconds until the counter under key allows again; 0 when it allows now.
    virtual qint64 blockedFor(const QString &key, const RateLimit &limit) = 0;
    virtual void count(const QString &key, const RateLimit &limit) = 0;
    virtual void clear(const QString &key) = 0;
};

// The store in the server's own database (tables sessions and sign_in_attempts).
class DbAuthStore final : public AuthStore {
public:
    DbAuthStore(Db &db, const SessionPolicy &policy, Clock now);

    QByteArray openSession(int user, const QString &workstation) override;
    std::optional<Caller> caller(const QByteArray &token) override;
    qint64 blockedFor(const QString &key, const RateLimit &limit) override;
    void count(const QString &key, const RateLimit &limit) override;
    void clear(const QString &key) override;

private:
    Db &m_db;
    const SessionPolicy &m_policy;
    Clock m_now;
};

} // namespace dovrek::server
