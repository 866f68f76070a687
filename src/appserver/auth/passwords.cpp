/*
 * Hashes and checks passwords in libsodium's crypto_pwhash string format, and writes a user's hash
 * into kullanicilar. hashPassword uses either the libsodium minimum or one pass over 46 MiB.
 * verifyPassword takes the cost from the stored string itself. Checks pass through one two-slot
 * semaphore shared by the whole process.
 */
#include "passwords.h"

#include "appserver/storage/db.h"

#include <sodium.h>

#include <semaphore>
#include <stdexcept>

namespace dovrek::server {

namespace {

void initSodium()
{
    // The static's initialiser runs sodium_init once per process; after a failure every later call
    // throws without trying again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium cannot be initialised");
}

// Slow enough to make guessing expensive, fast enough that a sign-in stays well under 150 ms
// while the server's two cores are busy with other work.
constexpr unsigned long long kInteractivePasses = 1;
constexpr size_t kInteractiveMemory = size_t(46) * 1024 * 1024;

std::counting_semaphore<2> g_verifySlots(2);

} // namespace

QByteArray hashPassword(const QString &password, PasswordCost cost)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    if (utf8.size() > kMaxPasswordBytes)
        throw std::invalid_argument("password too long");
    const bool minimal = cost == PasswordCost::Minimal;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
            minimal ? crypto_pwhash_OPSLIMIT_MIN : kInteractivePasses, minimal ? crypto_pwhash_MEMLIMIT_MIN : kInteractiveMemory)
        != 0)
        throw std::runtime_error("password hashing failed");
    // crypto_pwhash_str writes a NUL-terminated string, so the array takes the text up to that
    // end.
    return QByteArray(out);
}

bool verifyPassword(const QByteArray &storedHash, const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    if (storedHash.isEmpty() || storedHash.size() >= crypto_pwhash_STRBYTES || utf8.size() > kMaxPasswordBytes)
        return false;
    // Blocks while two checks are running. The empty, length and size tests above run first, so a
    // malformed hash or an overlong password never waits for a slot.
    g_verifySlots.acquire();
    const int rc = crypto_pwhash_str_verify(storedHash.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size()));
    g_verifySlots.release();
    return rc == 0;
}

void setUserPassword(Db &db, int userNo, const QString &password, PasswordCost cost)
{
    db.query("UPDATE kullanicilar SET password_hash = ? WHERE kullanicino = ?")
        .args(QString::fromLatin1(hashPassword(password, cost)), userNo)
        .exec();
}

} // namespace dovrek::server
