#pragma once

#include <QString>

namespace dovrek {

// The workstation's address as the internet sees it: GET "/ip" of the what-is-my-address
// service (host[:port], "https://" for TLS verified against `caFile` or the system's
// authorities), read time-out 1500 ms, connect time-out 15000 ms. A failed lookup is retried every
// 1000 ms for as long as it takes; only the program's shutdown stops it (and then the answer is
// empty), or a server whose certificate cannot be verified (its message is shown, the answer is
// empty). Returns the answer trimmed.
QString DisIpAl2(const QString &ipHost, const QString &caFile = {});

} // namespace dovrek
