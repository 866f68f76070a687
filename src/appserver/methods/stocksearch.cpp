#include "stocksearch.h"

#include "appserver/storage/db.h"
#include "appserver/storage/searchtext.h"

#include <QRegularExpression>

#include <algorithm>
#include <unordered_set>

namespace dovrek::server {

PartSearch parsePartSearch(const QString &text)
{
    PartSearch s;
    s.exactCode = text.trimmed();
    QStringList phrases;
    for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        const QString folded = foldSearchText(word);
        if (folded.size() >= 3)
            phrases << QLatin1Char('"') + folded + QLatin1Char('"'); // folded text holds no quote
        else if (!folded.isEmpty())
            s.shortWords << folded;
    }
    phrases.removeDuplicates();
    for (const QString &phrase : phrases)
        s.words << phrase.mid(1, phrase.size() - 2);
    s.match = phrases.join(QStringLiteral(" AND "));
    return s;
}

namespace {

// Whether walking the active parts in number order finds the first cap matches sooner than the
// trigram index, on PostgreSQL. The walk reads about cap × parts / matches rows from an index
// that holds the text; the trigram index reads every match once from the table, each some
// 2.5 times a walked row. So the walk wins above sqrt(0.4 × cap × parts) matches (20,000 of a
// million for 1,000 rows). Left to itself the planner walks far below that, and a word in one
// part of a hundred took nearly three times the index's time.
template <typename Bind>
bool walkBeatsIndex(Db &db, const std::string &sql, const Bind &bind, int cap, double parts)
{
    if (parts <= 0)
        return true; // never counted: a new, small table
    auto plan = db.query("EXPLAIN " + sql);
    bind(plan);
    // The estimate of the search table's own scan: what joins above it make of it does not count.
    static const QRegularExpression scan(QStringLiteral(" on stok_ara a .* rows=(\\d+) "));
    while (plan.next()) {
        const QRegularExpressionMatch m = scan.match(plan.toString(0));
        if (m.hasMatch()) {
            const double matches = m.captured(1).toDouble();
            return matches * matches >= 0.4 * cap * parts;
        }
    }
    return true;
}

} // namespace

std::vector<qint64> findParts(Db &db, const QString &text, int cap)
{
    const PartSearch search = parsePartSearch(text);
    std::vector<qint64> out;
    if (cap <= 0)
        return out;
    std::unordered_set<qint64> seen;

    auto exact = db.query("SELECT stokno FROM stoklar WHERE barkod = ? AND aktif = 1 ORDER BY stokno LIMIT ?");
    exact.args(search.exactCode, cap);
    while (exact.next())
        if (seen.insert(exact.toInt64(0)).second)
            out.push_back(exact.toInt64(0));

    if (search.match.isEmpty())
        return out; // too short for the index: only an exact code can answer

    const auto take = [&](Query &q) {
        while (q.next() && int(out.size()) < cap) {
            const qint64 stokno = q.toInt64(0);
            if (seen.insert(stokno).second)
                out.push_back(stokno);
        }
    };
    if (db.engine() == Engine::PostgreSQL) {
        // The trigram index answers LIKE '%word%' for the first few words; any further words, and
        // up to three short ones as on SQLite, filter what it found. Folded words hold neither % nor _.
        constexpr int kIndexedWords = 4;
        const int indexed = int(std::min<qsizetype>(search.words.size(), kIndexedWords));
        QStringList rest = search.words.mid(indexed);
        rest += search.shortWords.mid(0, 3);
        // Everything asked is in the search table, so the parts table is not read at all.
        std::string sql = "SELECT a.stokno FROM stok_ara a WHERE a.aktif = 1 AND ";
        for (int i = 0; i < indexed; ++i)
            sql += "a.metin LIKE ?" + std::to_string(i + 3) + " AND ";
        sql += "NOT EXISTS (SELECT 1 FROM unnest(string_to_array(?1, '|')) w WHERE strpos(a.metin, w) = 0)";
        const auto bindAll = [&](Query &q) {
            q.bind(1, rest.join(QLatin1Char('|'))).bind(2, cap + int(out.size()));
            for (int i = 0; i < indexed; ++i)
                q.bind(i + 3, QLatin1Char('%') + search.words[i] + QLatin1Char('%'));
        };
        // A plan made once for any words would walk for a rare one or sort every match of a
        // common one: the search is planned for its own words each time. The same trip to the
        // server brings how many parts the search table had when last counted.
        struct CustomPlans {
            Db &db;
            double parts = 0;
            explicit CustomPlans(Db &d) : db(d)
            {
                auto q = db.query("SELECT reltuples, set_config('plan_cache_mode', 'force_custom_plan', false) FROM pg_class "
                                  "WHERE oid = 'stok_ara'::regclass");
                if (q.next())
                    parts = q.toDouble(0);
            }
            ~CustomPlans()
            {
                try {
                    db.execScript("RESET plan_cache_mode");
                } catch (const DbError &) {
                    // a lost connection: the pool lets it go
                }
            }
        } customPlans(db);
        // "+ 0": the number order cannot come from an index, so the trigram index is asked.
        auto q = db.query(sql + (walkBeatsIndex(db, sql, bindAll, cap, customPlans.parts) ? " ORDER BY a.stokno LIMIT ?2" : " ORDER BY a.stokno + 0 LIMIT ?2"));
        bindAll(q);
        take(q);
        return out;
    }

    // Up to three short words are checked in SQL; the statement text never carries user input.
    const int shortCount = int(std::min<qsizetype>(search.shortWords.size(), 3));
    std::string sql = "SELECT a.rowid FROM stok_ara a JOIN stoklar s ON s.stokno = a.rowid AND s.aktif = 1 "
                      "WHERE stok_ara MATCH ?1";
    for (int i = 0; i < shortCount; ++i)
        sql += " AND instr(a.metin, ?" + std::to_string(i + 3) + ") > 0";
    sql += " ORDER BY a.rowid LIMIT ?2";
    auto q = db.query(sql);
    q.bind(1, search.match).bind(2, cap + int(out.size()));
    for (int i = 0; i < shortCount; ++i)
        q.bind(i + 3, search.shortWords[i]);
    take(q);
    return out;
}

std::vector<qint64> findPartsByCode(Db &db, const QString &code, int cap)
{
    std::vector<qint64> out;
    const QString folded = foldSearchText(code);
    if (folded.isEmpty() || cap <= 0)
        return out;
    auto q = db.query("SELECT c.stokno FROM part_codes c JOIN stoklar s ON s.stokno = c.stokno AND s.aktif = 1 "
                      "WHERE c.code = ?1 ORDER BY c.stokno LIMIT ?2");
    q.args(folded, cap);
    while (q.next())
        out.push_back(q.toInt64(0));
    return out;
}

} // namespace dovrek::server
