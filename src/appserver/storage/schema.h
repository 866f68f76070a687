#pragma once

namespace dovrek::server {

class Db;

// The schema version this build writes and reads.
constexpr int kSchemaVersion = 6;

// Creates the schema on an empty database and brings an older one up to date (up to `version`;
// tests make older databases with it). Throws DbError for a database newer than this build.
void ensureSchema(Db &db, int version = kSchemaVersion);

int schemaVersion(Db &db); // 0 for an empty database

// Fills the table of folded part codes afresh from the parts, in one pass in key order: what its
// triggers would write row by row, for a catalogue written with them put aside.
void rebuildPartCodes(Db &db);

} // namespace dovrek::server
