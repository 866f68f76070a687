#pragma once

#include "serveroptions.h"

namespace dovrek::server {

// Creates or upgrades the schema and, when asked and the database holds no business data yet,
// generates the demo data. Throws DbError.
void prepareDatabase(const ServerOptions &options);

// Runs what the options ask: an administration command, or serving until SIGTERM or SIGINT.
// Returns the process exit code.
int runServer(const ServerOptions &options);

// Blocks SIGTERM and SIGINT in the calling thread and so in every thread started after it; the
// server takes them with sigwait. Call first thing in main: a thread started earlier (libraries
// start some) would otherwise take the signal with its default action and kill the process.
void blockStopSignals();

// Lets the allocator keep what one answer freed for the next instead of handing it back to the
// system and taking it again page by page: a 1,000-row search answer paid about 200 page faults a
// call for that. Up to 16 MiB stays kept per allocator arena; blocks of 4 MiB and more still come
// from and go back to the system at once. Call first thing in a serving process.
void keepFreedMemoryForReuse();

} // namespace dovrek::server
