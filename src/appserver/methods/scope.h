#pragma once

namespace dovrek {
class TSonucBilgisi;
}

namespace dovrek::server {

class Db;

// Whether the user of a sign-in record may act for an account: a customer for its own account,
// a salesperson (types 1 and 2) for the accounts of its sales representative.
// The record's user number is the one the server gave at sign-in; the account must be active.
// Every method that changes an account's data asks this one place.
bool mayActFor(Db &db, const TSonucBilgisi &record, int carino);

} // namespace dovrek::server
