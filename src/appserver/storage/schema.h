#pragma once

namespace dovrek::server {

class Db;

// The schema version this build writes and reads.
constexpr int kSchemaVersion = 5;

// Creates the schema on an empty database and brings an older one up to date (up to `version`;
// tests make older databases with it). Throws DbError for a database newer than this build.
void ensureSchema(Db &db, int version = kSchemaVersion);

int schemaVersion(Db &db); // 0 for an empty database

} // namespace dovrek::server
