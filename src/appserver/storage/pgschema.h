#pragma once

namespace dovrek::server {

// The whole schema at its current version, for a new PostgreSQL database.
const char *postgresSchema();

} // namespace dovrek::server
