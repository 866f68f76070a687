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

// Many parts at once, inside the caller's transaction: the triggers that keep the search index
// current row by row (on the parts and on their further barcodes) are put aside, and build() makes
// the index in one pass over all parts when they are in, then puts the triggers back as they were.
// Row by row, each further barcode rewrote its part's index entry, and indexing 1,000,000 parts
// took minutes. Left without build(), the caller's transaction must roll back, triggers included.
class BulkSearchIndex {
public:
    explicit BulkSearchIndex(Db &db);
    BulkSearchIndex(const BulkSearchIndex &) = delete;
    BulkSearchIndex &operator=(const BulkSearchIndex &) = delete;
    void build();

private:
    Db &m_db;
    std::vector<std::pair<std::string, std::string>> m_triggers; // name, statement
};

bool hasBusinessData(Db &db);

// The active demo users whose password is still the published one.
QStringList demoUsersWithPublicPassword(Db &db);

// Fills an empty database (schema in place) in one transaction; the same seed and date give
// the same data (password hashes differ by their random salt, not by what they accept).
// Throws DbError when the database already holds data.
void generateDemoData(Db &db, const DemoOptions &options);

} // namespace dovrek::server
