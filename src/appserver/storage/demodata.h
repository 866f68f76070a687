#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dovrek::server {

class Db;

struct DemoOptions {
    uint64_t seed = 20240607;
    int parts = 50000;
    QDate today = QDate::currentDate(); // dates of orders, invoices and campaigns lead up to it
    QString documentsFolder; // where the demo documents kept as files go; empty: only the small ones
};

// The demo users, one per user type plus an inactive one; the workstation identifiers the demo
// registers for them are "DEMO-" and the user name.
struct DemoUser {
    const char *name;
    const char *password;
    int type;
    bool active;
};
inline constexpr DemoUser kDemoUsers[] = {
    {"BAYI", "BAYI123", 3, true},
    {"BAYI4", "BAYI4123", 4, true},
    {"SATICI", "SATICI123", 1, true},
    {"YETKILI", "YETKILI123", 2, true},
    {"PASIF", "PASIF123", 3, false},
};
// The dealer that unknown workstations join when the server registers any workstation.
inline constexpr const char *kDemoDealer = "BAYI";
// The dealer whose account has overdue invoices (it has paid none of them), so the overdue
// warning shows on its basket tab and in its order confirmation.
inline constexpr const char *kOverdueDemoDealer = "BAYI4";

bool hasBusinessData(Db &db);

// Many parts at once: the triggers that keep the search index and the table of folded codes current
// row by row (on the parts and on their further barcodes) are put aside while it lives, and build()
// makes both in one pass over all parts when they are in, then puts the triggers back as they were.
// Row by row, each further barcode rewrote its part's index entry, and indexing 1,000,000 parts took
// minutes. On PostgreSQL build() also makes the search's own indexes again over all rows (the
// trigram index filled row by row took minutes too). Left without build(), the writing failed: its
// transaction rolls back, triggers included.
class BulkPartIndexes {
public:
    explicit BulkPartIndexes(Db &db);
    BulkPartIndexes(const BulkPartIndexes &) = delete;
    BulkPartIndexes &operator=(const BulkPartIndexes &) = delete;
    void build();

private:
    Db &m_db;
    std::vector<std::pair<std::string, std::string>> m_triggers; // SQLite: name, statement
};

// The active demo users whose password is still the published one.
QStringList demoUsersWithPublicPassword(Db &db);

// Fills an empty database (schema in place) in one transaction; the same seed and date give
// the same data (password hashes differ by their random salt, not by what they accept).
// Throws DbError when the database already holds data.
void generateDemoData(Db &db, const DemoOptions &options);

} // namespace dovrek::server
