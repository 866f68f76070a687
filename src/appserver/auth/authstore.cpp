/*
 * Keeps sign-in sessions and per-key attempt counters in the database tables sessions and
 * sign_in_attempts, with time read from an injected clock so tests can move it. openSession makes
 * a random token and stores only its SHA-256 hash. In one transaction it also deletes expired
 * sessions, lapsed counters and surplus sessions of that user on that workstation. caller looks
 * the hash up joined to an active user, deletes the row once idle or too old, and rewrites
 * last_used only every touchEverySeconds. blockedFor, count and clear read, bump and drop the
 * counters.
 */
#include "authstore.h"

#include "appserver/storage/db.h"

#include <sodium.h>

#include <QDateTime>

#include <stdexcept>

namespace dovrek::server {

namespace {

// 32 random bytes give a 43-character URL-safe Base64 token, since the one trailing '=' is
// dropped.
constexpr int kTokenBytes = 32;

// Tokens are stored and looked up only as this digest, so the same token always finds the same row
// while the table never holds the token itself.
QByteArray tokenHash(const QByteArray &token)
{
    QByteArray out(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256(reinterpret_cast<unsigned char *>(out.data()), reinterpret_cast<const unsigned char *>(token.constData()),
        static_cast<unsigned long long>(token.size()));
    return out;
}

// Runs for every new session; sodium_init may be called repeatedly, and a failure throws before
// any random bytes are read.
QByteArray newToken()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
    QByteArray random(kTokenBytes, Qt::Uninitialized);
    randombytes_buf(random.data(), size_t(random.size()));
    return random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

// Wall-clock seconds since the epoch, read afresh on each call.
Clock systemClock()
{
    return [] { return QDateTime::currentSecsSinceEpoch(); };
}

// Only references to db and policy are kept, so both must outlive the store.
DbAuthStore::DbAuthStore(Db &db, const SessionPolicy &policy, Clock now)
    : m_db(db)
    , m_policy(policy)
    , m_now(std::move(now))
{
}

QByteArray DbAuthStore::openSession(int user, const QString &workstation)
{
    const qint64 now = m_now();
    const QByteArray token = newToken();
    Transaction t(m_db);
    // Ended sessions and old counters go whenever someone signs in.
    m_db.query("DELETE FROM sessions WHERE last_used < ? OR created < ?")
        .args(now - m_policy.idleSeconds, now - m_policy.maxSeconds)
        .exec();
    m_db.query("DELETE FROM sign_in_attempts WHERE window_end < ?").args(now).exec();
    // A workstation is registered to one user, so this bounds the sessions of every user. Times
    // tie within a second, so the new session is kept by name.
    const QByteArray hash = tokenHash(token);
    // Keeps the newest perWorkstation − 1 sessions of this user and workstation to leave room for
    // the insert below. With the default 10, nine survive and the new one makes ten. ?1 and ?2 are
    // reused by number inside the subquery.
    m_db.query("DELETE FROM sessions WHERE user_no = ?1 AND workstation = ?2 AND token_hash NOT IN "
               "(SELECT token_hash FROM sessions WHERE user_no = ?1 AND workstation = ?2 ORDER BY last_used DESC, created DESC LIMIT ?3)")
        .bind(1, user)
        .bind(2, workstation)
        .bind(3, m_policy.perWorkstation - 1)
        .exec();
    // created and last_used both start at now, so the idle and maximum limits are counted from the
    // same moment.
    m_db.query("INSERT INTO sessions (token_hash, user_no, workstation, created, last_used) VALUES (?, ?, ?, ?, ?)")
        .bindBlob(1, hash)
        .bind(2, user)
        .bind(3, workstation)
        .bind(4, now)
        .bind(5, now)
        .exec();
    // The plain token goes back to the caller only after the commit; the table keeps its hash
    // alone.
    t.commit();
    return token;
}

std::optional<Caller> DbAuthStore::caller(const QByteArray &token)
{
    // An empty token is refused without touching the database.
    if (token.isEmpty())
        return std::nullopt;
    const QByteArray hash = tokenHash(token);
    const qint64 now = m_now();
    auto q = m_db.query("SELECT s.created, s.last_used, s.workstation, u.kullanicino, u.adi, u.musteritipi, u.carino, u.saticino "
                        "FROM sessions s JOIN kullanicilar u ON u.kullanicino = s.user_no "
                        "WHERE s.token_hash = ? AND u.aktif = 1");
    q.bindBlob(1, hash);
    // No row: the token is unknown, or its user is no longer aktif = 1.
    if (!q.next())
        return std::nullopt;
    const qint64 created = q.toInt64(0), lastUsed = q.toInt64(1);
    // With idleSeconds 1800 and a last use at 1000, a call at 2801 gives 1801 > 1800, so the row
    // is deleted and nothing is answered. At exactly 2800 the session still passes.
    if (now - lastUsed > m_policy.idleSeconds || now - created > m_policy.maxSeconds) {
        m_db.query("DELETE FROM sessions WHERE token_hash = ?").bindBlob(1, hash).exec();
        return std::nullopt;
    }
    Caller c;
    c.workstation = q.toString(2);
    c.user = q.toInt(3);
    c.name = q.toString(4);
    c.type = q.toInt(5);
    // A NULL account or representative number becomes 0.
    c.ownAccount = q.isNull(6) ? 0 : q.toInt(6);
    c.representative = q.isNull(7) ? 0 : q.toInt(7);
    // With touchEverySeconds 60 and a last use at 1000, a call at 1060 rewrites last_used and one
    // at 1059 does not. The stored value can therefore lag the real last use by up to 59 seconds.
    if (now - lastUsed >= m_policy.touchEverySeconds)
        m_db.query("UPDATE sessions SET last_used = ? WHERE token_hash = ?").bind(1, now).bindBlob(2, hash).exec();
    return c;
}

qint64 DbAuthStore::blockedFor(const QString &key, const RateLimit &limit)
{
    auto q = m_db.query("SELECT window_end, attempts FROM sign_in_attempts WHERE counter_key = ?");
    q.args(key);
    // No counter under the key: nothing blocks.
    if (!q.next())
        return 0;
    const qint64 wait = q.toInt64(0) - m_now();
    // Blocks only while the window runs and attempts have reached limit.count. With count 5,
    // window_end 1900 and now 1000, five attempts give 900 and four give 0.
    return wait > 0 && q.toInt(1) >= limit.count ? wait : 0;
}

void DbAuthStore::count(const QString &key, const RateLimit &limit)
{
    // One statement, so counters stay right with several processes on the database.
    const qint64 now = m_now();
    // A new key starts at 1 with window_end = now + windowSeconds, and a key whose window has
    // ended restarts the same way. Otherwise attempts grow and window_end stays, so the window is
    // counted from its first event.
    m_db.query("INSERT INTO sign_in_attempts (counter_key, window_end, attempts) VALUES (?1, ?2 + ?3, 1) "
               "ON CONFLICT (counter_key) DO UPDATE SET "
               "attempts = CASE WHEN sign_in_attempts.window_end <= ?2 THEN 1 ELSE sign_in_attempts.attempts + 1 END, "
               "window_end = CASE WHEN sign_in_attempts.window_end <= ?2 THEN ?2 + ?3 ELSE sign_in_attempts.window_end END")
        .bind(1, key)
        .bind(2, now)
        .bind(3, qint64(limit.windowSeconds))
        .exec();
}

void DbAuthStore::clear(const QString &key)
{
    // The counter is removed outright, so the next count opens a fresh window.
    m_db.query("DELETE FROM sign_in_attempts WHERE counter_key = ?").args(key).exec();
}

} // namespace dovrek::server
