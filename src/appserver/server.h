#pragma once

#include "serveroptions.h"

namespace dovrek::server {

// Creates or upgrades the schema and, when asked and the database holds no business data yet,
// generates the demo data. Throws DbError.
void prepareDatabase(const ServerOptions &options);

// Runs what the options ask: an administration command, or serving until SIGTERM or SIGINT.
// Returns the process exit code.
int runServer(const ServerOptions &options);

} // namespace dovrek::server
