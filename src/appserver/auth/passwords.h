#pragma once

#include <QByteArray>
#include <QString>

namespace dovrek::server {

class Db;

// Argon2id through libsodium. The stored text carries its salt and cost, so a hash made at one
// cost is checked at that cost.
enum class PasswordCost {
    Interactive, // 1 pass over 46 MiB (OWASP's first Argon2id setting): about 20 ms on a quiet core
    Minimal,     // the least libsodium allows; for test fixtures only
};

// Longer passwords are refused before any hashing, so a caller cannot make a hash expensive.
inline constexpr qsizetype kMaxPasswordBytes = 256;

// Throws std::runtime_error when libsodium cannot hash (out of memory).
QByteArray hashPassword(const QString &password, PasswordCost cost = PasswordCost::Interactive);

// Whether the password matches a stored hash; false for an empty or malformed hash. At most two
// checks run at once: each holds its memory cost while it runs.
bool verifyPassword(const QByteArray &storedHash, const QString &password);

// Stores the hash of a user's password; the password itself is never stored.
void setUserPassword(Db &db, int userNo, const QString &password, PasswordCost cost = PasswordCost::Interactive);

} // namespace dovrek::server
