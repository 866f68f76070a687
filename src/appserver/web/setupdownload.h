#pragma once

#include "appserver/httpfront.h"

#include <QString>

namespace dovrek::server {

// The setup program the client downloads when the server announces another version:
// "GET /exe/DovrekSetup.exe" sends the configured file from disk with its length, and
// "GET /exe/DovrekSetup.exe.sha256" its SHA-256 ("<hex>  DovrekSetup.exe"), which the client
// checks before it starts anything. Nothing configured, or the file missing: 404.
inline constexpr const char *kSetupPath = "/exe/DovrekSetup.exe";
inline constexpr const char *kSetupChecksumPath = "/exe/DovrekSetup.exe.sha256";

// True when the request is for one of the two paths; the answer is then in *answer.
bool answerSetupDownload(const QString &setupFile, const PageRequest &request, PageAnswer *answer);

// The file's SHA-256 in lower-case hexadecimal, computed once per size and modification time;
// empty when it cannot be read.
QByteArray setupChecksum(const QString &setupFile);

} // namespace dovrek::server
