#pragma once

#include <QString>

#include <optional>

namespace dovrek::server {

class Db;

// Workstations are bound to one user each; the sign-in asks for the user of a workstation.
std::optional<int> userOfWorkstation(Db &db, const QString &workstationId);
std::optional<int> userByName(Db &db, const QString &name);
std::optional<int> firstUserOfAccount(Db &db, int carino); // the account's lowest-numbered user

// Binds (or re-binds) a workstation; source says who did it (demo, yonetici, otomatik).
void registerWorkstation(Db &db, const QString &workstationId, int userNo, const QString &source);

// An identifier the sign-in may store: trimmed, 1 to 128 printable characters.
bool isValidWorkstationId(const QString &id);

} // namespace dovrek::server
