/*
 * Qt Test cases that drive the server's remote methods through a BusinessFixture database: sign-in
 * records, workstation binding, tab badges, content methods, the part search with its folded
 * index, account pricing and the errors for unknown or unhandled methods. Each test builds its own
 * Fixture and calls methods through it with `call`, `callAs` with a session from `sessionOf`,
 * `signIn` or `badges`. Many tests also open a separate Db on the fixture's path, either to change
 * rows before a call or to read tables after one. Several branches run only on one engine, chosen
 * by `testingPostgres()` or `db.engine()`.
 */
#include "appserver/methods/stocksearch.h"
#include "businessfixture.h"
#include "appserver/service.h"
#include "appserver/storage/db.h"
#include "appserver/storage/demodata.h"
#include "appserver/storage/schema.h"
#include "appserver/storage/searchtext.h"
#include "appserver/storage/workstations.h"
#include "wire/auth.h"
#include "wire/catalogue.h"
#include "wire/records.h"
#include "wire/version.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

using namespace dovrek;
using namespace dovrek::server;

using Fixture = dovrek::test::BusinessFixture;

namespace {

// Rows of the folded codes table that are not the parts' codes folded now, and the other way round.
int partCodesDifferFromTheParts(Db &db)
{
    // The two EXCEPT queries give the pairs found on one side only, and their counts are added, so
    // 0 means the two (code, stokno) sets are equal. EXCEPT compares sets, so duplicate rows on
    // either side do not count.
    auto q = db.query("SELECT (SELECT COUNT(*) FROM (SELECT code, stokno FROM part_codes EXCEPT SELECT code, stokno FROM "
                      "part_code_list) a) + (SELECT COUNT(*) FROM (SELECT code, stokno FROM part_code_list EXCEPT "
                      "SELECT code, stokno FROM part_codes) b)");
    // -1 stands for a query that returned no row, so a check against 0 still fails.
    return q.next() ? q.toInt(0) : -1;
}

} // namespace

// Each private slot is a test that Qt Test runs in order. A slot ending in _data supplies rows to
// the slot of the same name, which reads them back with QFETCH in the same column order.
class TestServerMethods : public QObject {
    Q_OBJECT

private slots:
    // The last row's user has type 4, but AKTIF is expected to be 0 because account 11 is closed.
    // So AKTIF reflects whether the user may sign in, not just the user's own flag.
    void signInRecordOfEachKindOfUser_data()
    {
        QTest::addColumn<QString>("workstation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("carino");
        QTest::addColumn<QString>("account");
        QTest::newRow("dealer") << "WS-BAYI" << "BAYI" << "SIFRE" << 3 << 1 << 10 << "ÖRNEK OTO";
        QTest::newRow("salesperson, no account yet") << "WS-SATICI" << "SATICI" << "S1" << 1 << 1 << 0 << "";
        QTest::newRow("inactive user") << "WS-ESKI" << "ESKI" << "E1" << 3 << 0 << 10 << "ÖRNEK OTO";
        QTest::newRow("active user, closed account") << "WS-KAPALI" << "KAPALI" << "K1" << 4 << 0 << 11 << "PASİF OTO";
    }
    void signInRecordOfEachKindOfUser()
    {
        QFETCH(QString, workstation);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, type);
        QFETCH(int, active);
        QFETCH(int, carino);
        QFETCH(QString, account);
        Fixture f;
        QByteArray token;
        // The token is filled through the out pointer. It stays empty when no session is opened.
        const auto r = f.signIn(workstation, Credentials{name, password}, &token);
        QVERIFY(r->Varmi());
        QCOMPARE(r->BILGISAYARID(), workstation);
        QCOMPARE(r->ADI(), name);
        QCOMPARE(r->SIFRE(), password); // what the caller proved, for the client's own comparison
        QCOMPARE(r->MusteriTipi(), type);
        QCOMPARE(r->AKTIF(), active);
        QCOMPARE(r->CARINO(), carino);
        QCOMPARE(r->CariAdi(), account);
        // Every row expects the same salesperson name and phone, even the salesperson's own row
        // and the row with no account.
        QCOMPARE(r->SaticiAdi(), QString("AYŞE KAYA"));
        QCOMPARE(r->SaticiTelefon(), QString("0533"));
        // The database's settings announce version 7. With the settings removed, the version falls
        // back to kClientVersion or to the configured one, as emptySettingsGiveEmptyAnswers shows.
        QCOMPARE(r->Version(), 7);
        QVERIFY(r->Sirano() > 0);
        // A token is issued exactly when AKTIF is 1. The inactive user and the closed account
        // still get a filled record, but no session.
        QCOMPARE(!token.isEmpty(), active == 1); // no session for a user who may not sign in
    }

    void unknownWorkstationIsToldSoUnlessTheDemoRegistersIt()
    {
        // Default options, so only workstations already listed in the fixture are known.
        Fixture strict;
        const auto r = strict.signIn(QStringLiteral("WS-YABANCI"), Credentials{"BAYI", "SIFRE"});
        QVERIFY(!r->Varmi());
        QCOMPARE(r->Version(), 7); // the version check comes before the registration check
        QCOMPARE(r->ADI(), QString());
        {
            Db db(strict.path);
            // A refused sign-in must not leave a binding behind.
            QVERIFY(!userOfWorkstation(db, QStringLiteral("WS-YABANCI")));
        }

        ServiceOptions demo;
        demo.registerAnyWorkstation = true;
        // registerAnyWorkstation lets unknown workstations bind to the demo dealer. The second
        // argument builds the fixture with the demo data, as in the other demo tests.
        Fixture open(demo, true);
        const Credentials dealer{QString::fromUtf8(kDemoDealer), QStringLiteral("BAYI123")};
        // Only a workstation asking from this machine joins the demo dealer.
        QVERIFY(!open.signIn(QStringLiteral("WS-UZAK"), dealer, nullptr, QStringLiteral("203.0.113.9"))->Varmi());
        // Without an address argument the sign-in counts as local, so this workstation is bound to
        // the demo dealer.
        const auto first = open.signIn(QStringLiteral("WS-YENI"), dealer);
        QVERIFY(first->Varmi());
        QCOMPARE(first->ADI(), QString::fromUtf8(kDemoDealer));
        QCOMPARE(first->AKTIF(), 1);
        // The binding stays: the next sign-in finds the same account without registering again.
        Db db(open.path);
        // The binding stores the user's Sirano. The refused remote workstation has none.
        QCOMPARE(userOfWorkstation(db, QStringLiteral("WS-YENI")), std::optional<int>(first->Sirano()));
        QVERIFY(!userOfWorkstation(db, QStringLiteral("WS-UZAK")));
        QCOMPARE(open.signIn(QStringLiteral("WS-YENI"), dealer)->CARINO(), first->CARINO());
    }

    void demoUsersSignInWithTheirDocumentedPasswords()
    {
        // Demo data without registerAnyWorkstation.
        Fixture f({}, true);
        for (const DemoUser &u : kDemoUsers) {
            QByteArray token;
            // Each demo user signs in from its own "DEMO-" workstation, with the name and password
            // listed in kDemoUsers.
            const auto r = f.signIn(QStringLiteral("DEMO-") + QString::fromUtf8(u.name),
                Credentials{QString::fromUtf8(u.name), QString::fromUtf8(u.password)}, &token);
            QVERIFY2(r->Varmi(), u.name);
            QCOMPARE(r->ADI(), QString::fromUtf8(u.name));
            QCOMPARE(r->SIFRE(), QString::fromUtf8(u.password));
            QCOMPARE(r->MusteriTipi(), u.type);
            QCOMPARE(r->AKTIF(), u.active ? 1 : 0);
            // Only users of type 3 and above come with an account number.
            QCOMPARE(r->CARINO() != 0, u.type >= 3);
            QCOMPARE(!token.isEmpty(), u.active);
        }
        // Stored as Argon2id hashes only.
        Db db(f.path);
        // If the count of rows equals the count of rows whose hash starts with the Argon2id
        // prefix, no other stored form is left.
        auto q = db.query("SELECT COUNT(*), SUM(CASE WHEN password_hash LIKE '$argon2id$%' THEN 1 ELSE 0 END) FROM kullanicilar");
        QVERIFY(q.next());
        QCOMPARE(q.toInt(1), q.toInt(0));
    }

    void emptyWorkstationIsNotRegistered()
    {
        // The request-form path, not an error: a client that found no identifier can still ask for access.
        ServiceOptions demo;
        demo.registerAnyWorkstation = true;
        Fixture f(demo);
        // An empty identifier is refused without an exception, unlike the malformed identifiers
        // below, which throw MethodError.
        const auto r = f.signIn(QString(), Credentials{"BAYI", "SIFRE"});
        QVERIFY(!r->Varmi());
        QCOMPARE(r->Version(), 7);
        Db db(f.path);
        // Even with registerAnyWorkstation on, the empty identifier is not bound.
        QVERIFY(!userOfWorkstation(db, QString()));
    }

    void badWorkstationIdentifiersAreRefused_data()
    {
        QTest::addColumn<QString>("id");
        // A leading blank is refused rather than trimmed.
        QTest::newRow("blank around") << " WS-BAYI";
        QTest::newRow("control character") << "WS\nBAYI";
        // 129 characters.
        QTest::newRow("too long") << QString(129, 'A');
    }
    void badWorkstationIdentifiersAreRefused()
    {
        QFETCH(QString, id);
        ServiceOptions demo;
        demo.registerAnyWorkstation = true; // not even the demo registers such an identifier
        Fixture f(demo);
        try {
            // Only the identifier is given, so the fixture's default credentials are used.
            f.signIn(id);
            QFAIL("accepted");
        } catch (const MethodError &e) {
            QCOMPARE(e.message(), QString("Geçersiz bilgisayar kimliği."));
        }
        Db db(f.path);
        auto q = db.query("SELECT COUNT(*) FROM is_istasyonlari");
        QVERIFY(q.next());
        // The fixture's five workstations are all that remain, so the refused identifier was never
        // inserted.
        QCOMPARE(q.toInt(0), 5);
    }

    // A database server that drops its connections (a restart, an administrator) costs at most
    // the call that found its connection gone; the pool lets that connection go.
    void droppedDatabaseConnectionIsReplaced()
    {
        // The connection is dropped server-side, which SQLite has no way to do.
        if (!dovrek::test::testingPostgres())
            QSKIP("an SQLite file has no server to drop a connection");
        Fixture f;
        const QByteArray dealer = f.sessionOf(1);
        const auto basket = [&] {
            // Basket of account 10, read as the row count of the first result table. The fixture
            // has two basket lines there, matching the first badge.
            return f.callAs(dealer, QStringLiteral("SepetVer2"), {WireValue::int32(10)}).at(0).toTable()->rowCount;
        };
        QCOMPARE(basket(), 2);
        {
            Db admin(f.path);
            // Ends every other backend of this database and user, which covers the server's pooled
            // connections. The admin connection itself is kept alive through pg_backend_pid().
            admin.execScript(
                "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                "AND usename = current_user AND pid <> pg_backend_pid()");
        }
        int failed = 0;
        // The first call may meet a dead pooled connection and throw. Two tries allow at most one
        // such failure.
        for (int i = 0; i < 2; ++i) {
            try {
                QCOMPARE(basket(), 2);
            } catch (const std::exception &) {
                ++failed;
            }
        }
        QVERIFY(failed <= 1);
        // After the failed call, a fresh connection must answer.
        QCOMPARE(basket(), 2);
    }

    void tabBadgesCountWhatEachTabWillList()
    {
        Fixture f;
        // basket lines, new active parts, parts in a running campaign, active announcements,
        // order lines with something still to deliver: 4 - 1.5 and 3 - 1 for the first account.
        QCOMPARE(f.badges(1, 10), (std::vector<double>{2, 1, 3, 2, 2}));
        QCOMPARE(f.badges(2, 10), (std::vector<double>{2, 1, 3, 2, 2})); // the salesperson for the dealer
        // User 5 has type 4, which gets no campaign parts, so the third count drops to 0 even
        // though the rest match.
        QCOMPARE(f.badges(5, 10), (std::vector<double>{2, 1, 0, 2, 2})); // the user's type, not the record's
        // An account the user may not see gives an empty vector, not zeros.
        QCOMPARE(f.badges(1, 11), std::vector<double>{}); // another dealer's account
        QCOMPARE(f.badges(2, 11), std::vector<double>{}); // a closed account
    }

    void badgeTableTravelsWithTypedColumns()
    {
        Fixture f;
        TSonucBilgisi record;
        record.setCARINO(10);
        // BalonGetir takes a sign-in record naming account 10 and answers with one table.
        const auto table = f.callAs(f.sessionOf(1), QStringLiteral("BalonGetir"), {WireValue::object(record.toWire())}).at(0).toTable();
        QCOMPARE(table->columns.size(), size_t(5));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(table->columns[size_t(i)].type(), FieldType::Int32);
        // The first four columns are Int32. Only the last column, for open order lines, is a
        // Double.
        QCOMPARE(table->columns[4].type(), FieldType::Double);
    }

    void nullSignInRecordIsRefused()
    {
        Fixture f;
        // A null object in place of the sign-in record is refused with MethodError.
        QVERIFY_THROWS_EXCEPTION(MethodError, f.callAs(f.sessionOf(1), QStringLiteral("BalonGetir"), {WireValue::object(nullptr)}));
    }

    void contentMethods()
    {
        Fixture f;
        QCOMPARE(f.call(QStringLiteral("KayanYaziGetir")).at(0).toString(), QString("<b>Duyuru</b> metni"));
        QCOMPARE(f.call(QStringLiteral("DepartmanlariVer")).at(0).toString(), QString("MERKEZ|İZMİR|ANKARA"));
        QCOMPARE(f.call(QStringLiteral("AcilisReklamAdet")).at(0).toInt32(), 1);

        // Out-parameter size first, then the stream; an inactive or missing place answers 0.
        const auto header = f.call(QStringLiteral("BannerResimVer"));
        QCOMPARE(header.at(0).toInt64(), 7);
        // The length is passed explicitly, so all 7 bytes are compared, including the one after
        // the letters.
        QCOMPARE(header.at(1).toStream(), QByteArray("GIF89a\x01", 7));
        // These two banner places have no active image in the fixture, so each answers 0 and an
        // empty stream.
        for (const char *method : {"BannerResimVer2", "BannerResimVer3"}) {
            const auto none = f.call(QString::fromLatin1(method));
            QCOMPARE(none.at(0).toInt64(), 0);
            QVERIFY(none.at(1).toStream().isEmpty());
        }
    }

    void emptySettingsGiveEmptyAnswers()
    {
        Fixture f;
        {
            Db db(f.path);
            // Clears all settings and departments, so both content methods read empty tables.
            db.execScript("DELETE FROM ayarlar; DELETE FROM departmanlar;");
        }
        QCOMPARE(f.call(QStringLiteral("KayanYaziGetir")).at(0).toString(), QString());
        QCOMPARE(f.call(QStringLiteral("DepartmanlariVer")).at(0).toString(), QString());
        // Without a version of its own the database announces the one built with the server, or
        // the one the server was started with.
        QCOMPARE(f.signIn(QStringLiteral("WS-BAYI"))->Version(), kClientVersion);
        ServiceOptions other;
        // A clientVersion set in ServiceOptions replaces kClientVersion once the database has no
        // version of its own.
        other.clientVersion = 9;
        Fixture g(other);
        {
            Db db(g.path);
            db.execScript("DELETE FROM ayarlar");
        }
        QCOMPARE(g.signIn(QStringLiteral("WS-BAYI"))->Version(), 9);
    }

    void partSearchMatchesWhatACounterExpects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("found");
        // The results are stokno lists in rank order, so a row checks both which parts are found
        // and their order.
        QTest::newRow("code without its dashes") << "04E115561" << QList<qint64>{10};
        QTest::newRow("code typed with other signs, lower case") << "04e.115 561" << QList<qint64>{10};
        QTest::newRow("fragment of two codes") << "04E115" << QList<qint64>{10, 11};
        QTest::newRow("OE number") << "1K0698151" << QList<qint64>{10};
        QTest::newRow("Turkish letters folded, inactive part left out") << "yağ filtresi" << QList<qint64>{11, 12};
        QTest::newRow("words in any order") << "FILTRESI YAG" << QList<qint64>{11, 12};
        QTest::newRow("short word filters") << "GOLF ÖN" << QList<qint64>{10};
        // Part 15's main code equals the text exactly, so it ranks ahead of part 10, where the
        // text is only part of the code.
        QTest::newRow("exact main code first") << "115-561" << QList<qint64>{15, 10};
        QTest::newRow("short exact code") << "X-9" << QList<qint64>{12};
        // Two characters give nothing, while the three-character "X-9" above is still found.
        QTest::newRow("too short for the index") << "ab" << QList<qint64>{};
        // "561" and "ÖN" occur in different fields of part 10. No word spans two codes, so part 10
        // still matches on its name while "561 ÖN" is not read as one code.
        QTest::newRow("no word spans two codes") << "561 ÖN" << QList<qint64>{10};
        // Quotes, the star, the caret and the bracket match nothing special. Only "FREN" finds
        // parts 1 and 10.
        QTest::newRow("quotes and operators are only text") << "\"FREN\" * ^ (" << QList<qint64>{1, 10};
        QTest::newRow("nothing") << "ZZZZZZ" << QList<qint64>{};
    }
    void partSearchMatchesWhatACounterExpects()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, found);
        Fixture f;
        Db db(f.path);
        // findParts returns the matching stokno values in the order the search ranks them.
        const auto parts = findParts(db, text);
        QCOMPARE(QList<qint64>(parts.begin(), parts.end()), found);
        // SQLite has no trigram path, so one check is enough there.
        if (db.engine() != Engine::PostgreSQL)
            return;
        // Counted, the table is small beside the row cap: the search asks the trigram index
        // instead of walking the parts, and must answer alike.
        db.execScript("ANALYZE stok_ara");
        const auto counted = findParts(db, text);
        QCOMPARE(QList<qint64>(counted.begin(), counted.end()), found);
    }

    void searchIndexFollowsThePartsTable()
    {
        Fixture f;
        Db db(f.path);
        // Renaming part 11 must update its search text: the new name finds it, and "yağ filtresi"
        // now finds only part 12.
        db.execScript("UPDATE stoklar SET adi = 'DEBRİYAJ SETİ' WHERE stokno = 11");
        QCOMPARE(findParts(db, "debriyaj"), std::vector<qint64>{11});
        QCOMPARE(findParts(db, "yağ filtresi"), std::vector<qint64>{12});
        // Barcodes in stok_barkodlari are indexed with their part. The three updates below cover
        // moving a barcode, retyping it and deleting it.
        db.execScript("INSERT INTO stok_barkodlari (barkod, stokno) VALUES ('8680001112223', 12)");
        QCOMPARE(findParts(db, "8680001112223"), std::vector<qint64>{12});
        db.execScript("UPDATE stok_barkodlari SET stokno = 11 WHERE barkod = '8680001112223'"); // moved
        QCOMPARE(findParts(db, "8680001112223"), std::vector<qint64>{11});
        db.execScript("UPDATE stok_barkodlari SET barkod = '8680001112999' WHERE barkod = '8680001112223'"); // typed again
        QVERIFY(findParts(db, "8680001112223").empty());
        QCOMPARE(findParts(db, "8680001112999"), std::vector<qint64>{11});
        db.execScript("DELETE FROM stok_barkodlari WHERE barkod = '8680001112999'");
        QVERIFY(findParts(db, "8680001112999").empty());
        // Deactivating a part hides it, and reactivating brings it back.
        db.execScript("UPDATE stoklar SET aktif = 0 WHERE stokno = 12");
        QVERIFY(findParts(db, "yağ filtresi").empty());
        db.execScript("UPDATE stoklar SET aktif = 1 WHERE stokno = 12");
        QCOMPARE(findParts(db, "yağ filtresi"), std::vector<qint64>{12});
        // Part 15's campaign prices are removed in the same script before the part.
        db.execScript("DELETE FROM kampanya_fiyatlari WHERE stokno = 15; DELETE FROM stoklar WHERE stokno = 15");
        QCOMPARE(findParts(db, "TAKOZ"), std::vector<qint64>{});
        // The third argument caps the answer at one part, even though "filtresi" matches more.
        QCOMPARE(findParts(db, "filtresi", 1).size(), size_t(1));
    }

    // The index folds UTF-8 from the database, the query folds what the user typed: both alike.
    void searchDocumentFoldsAsTheQueryDoes_data()
    {
        QTest::addColumn<QByteArrayList>("values");
        QTest::addColumn<QString>("document");
        // Signs and blanks are dropped and letters are folded to upper case ASCII. Separate values
        // are joined by '|'.
        QTest::newRow("codes and names") << QByteArrayList{"04E-115 561", "ön fren balatası"} << "04E115561|ONFRENBALATASI";
        // A '|' inside a value splits it into pieces. Pieces left empty after folding, such as
        // "-", are dropped along with empty values.
        QTest::newRow("pieces of a value, empty ones left out") << QByteArrayList{"868111|869222", "", "||", "-"} << "868111|869222";
        // Dotless ı, dotted İ and plain i all fold to I.
        QTest::newRow("every Turkish letter") << QByteArrayList{"çÇğĞıİiöÖşŞüÜ"} << "CCGGIIIOOSSUU";
        QTest::newRow("other accents by their base letter") << QByteArrayList{"Škoda Citroën", "ıiİI"} << "SKODACITROEN|IIII";
        // Invalid bytes are dropped one by one, and the valid letters around them are kept.
        QTest::newRow("a broken sequence drops only its byte") << QByteArrayList{"A\xC3" "B", "\xED\xA0\x80" "C\xFF"} << "AB|C";
        // A four-byte character is dropped whole, and the letters on either side join up.
        QTest::newRow("beyond 16 bits dropped") << QByteArrayList{"A\xF0\x9F\x98\x80" "B"} << "AB";
    }
    void searchDocumentFoldsAsTheQueryDoes()
    {
        QFETCH(QByteArrayList, values);
        QFETCH(QString, document);
        std::string utf8;
        QStringList texts;
        for (const QByteArray &v : values) {
            // appendSearchDocument folds raw UTF-8 bytes into a std::string. searchDocument below
            // folds QStrings. Both must give the same document.
            appendSearchDocument(utf8, std::string_view(v.constData(), size_t(v.size())));
            texts << QString::fromUtf8(v);
        }
        QCOMPARE(QString::fromStdString(utf8), document);
        QCOMPARE(searchDocument(texts), document);
        // PostgreSQL folds in SQL what it indexes; it holds only valid text, so broken rows stay here.
        if (!dovrek::test::testingPostgres() || texts.join(QString()).toUtf8() != values.join(QByteArray()))
            return;
        // A fresh PostgreSQL database with the schema, which provides the SQL function
        // dovrek_arama.
        dovrek::test::TestDatabase database;
        Db db(database.path());
        ensureSchema(db);
        // One placeholder per value, as "?, ?, ?". The binds are 1-based.
        std::string sql = "SELECT dovrek_arama(";
        for (int i = 0; i < values.size(); ++i)
            sql += i ? ", ?" : "?";
        auto q = db.query(sql + ")");
        for (int i = 0; i < texts.size(); ++i)
            q.bind(i + 1, texts[i]);
        QVERIFY(q.next());
        QCOMPARE(q.toString(0), document);
    }

    // The demo builds its index and its folded codes in one pass after the parts, then puts the
    // triggers and indexes back.
    void demoSearchIndexIsWhatTheTriggersWrite()
    {
        // The demo data loaded into the default-options fixture.
        Fixture f({}, true);
        Db db(f.path);
        const bool postgres = db.engine() == Engine::PostgreSQL;
        // On SQLite stok_ara is joined through its rowid, and on PostgreSQL through its stokno
        // column. The second count is the rows whose text equals the text the triggers would
        // write, so 200 and 200 means every row agrees.
        auto q =
            db.query(std::string("SELECT COUNT(*), SUM(CASE WHEN a.metin = m.metin THEN 1 ELSE 0 END) FROM stok_ara a "
                                 "JOIN stok_ara_metni m ON m.stokno = a.")
                + (postgres ? "stokno" : "rowid"));
        QVERIFY(q.next());
        QCOMPARE(q.toInt(0), 200);
        QCOMPARE(q.toInt(1), 200);
        QCOMPARE(partCodesDifferFromTheParts(db), 0);
        auto codes = db.query("SELECT COUNT(DISTINCT stokno), COUNT(*) FROM part_codes");
        QVERIFY(codes.next());
        QCOMPARE(codes.toInt(0), 200);
        // Four kinds of code per part at least, so each of the 200 parts must have four or more
        // rows.
        QVERIFY(codes.toInt(1) >= 200 * 4); // main, producer, OE and EAN codes at least
        // On PostgreSQL, 'O' in tgenabled marks an enabled trigger. Four names but six triggers
        // means some names exist on both tables.
        auto triggers = db.query(postgres
                ? "SELECT COUNT(*) FROM pg_trigger WHERE tgenabled = 'O' AND tgname IN ('stoklar_ara', "
                  "'stok_barkodlari_ara', 'part_codes_forget', 'part_codes_learn') "
                  "AND tgrelid IN ('stoklar'::regclass, 'stok_barkodlari'::regclass)"
                : "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name IN ('stoklar', "
                  "'stok_barkodlari')");
        QVERIFY(triggers.next());
        QCOMPARE(triggers.toInt(0), postgres ? 6 : 15);
        // The three indexes on stok_ara must exist again after the bulk load.
        if (postgres) { // the search's indexes, made again after the parts went in
            auto indexes = db.query("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() AND tablename = 'stok_ara'");
            QVERIFY(indexes.next());
            QCOMPARE(indexes.toInt(0), 3);
        }
        // An update after the load must reach both the name search and the folded codes, proving
        // the triggers are live again.
        db.execScript("UPDATE stoklar SET adi = 'ZZQQ DENEME', oem2 = 'ZQ-77 1' WHERE stokno = 7");
        QCOMPARE(findParts(db, "ZZQQ"), std::vector<qint64>{7});
        // "zq771" folds to the same code as 'ZQ-77 1'.
        QCOMPARE(findPartsByCode(db, "zq771", 10), std::vector<qint64>{7});
    }

    // A database of the version before the folded codes gets them for the parts it holds.
    void olderDatabaseGetsTheFoldedCodesOfItsParts()
    {
        // Only SQLite files go through the version 5 migration.
        if (dovrek::test::testingPostgres())
            QSKIP("PostgreSQL databases are made whole, never migrated");
        QTemporaryDir dir;
        Db db(dir.filePath("v5.db"));
        // Builds the version 5 schema, which has no folded codes, and fills it directly.
        ensureSchema(db, 5);
        db.execScript("INSERT INTO stoklar (stokno, barkod, uretici_kodu, oem1, barkod_barkodno, adi, eklenme_tarihi) VALUES "
                      "(1, '04E-115 561', 'HF 300', '1k0.698.151', '8691234567890', 'FİLTRE', '2026-01-01'),"
                      "(2, 'A-1', '', 'hf300', '', 'BALATA', '2026-01-01');"
                      "INSERT INTO stok_barkodlari (barkod, stokno) VALUES ('8680000000011', 2);");
        // Without a version argument the schema is brought up to kSchemaVersion, which must fill
        // part_codes from the existing rows.
        ensureSchema(db);
        QCOMPARE(schemaVersion(db), kSchemaVersion);
        QCOMPARE(partCodesDifferFromTheParts(db), 0);
        QCOMPARE(findPartsByCode(db, "04e115561", 10), std::vector<qint64>{1});
        QCOMPARE(findPartsByCode(db, "1K0 698 151", 10), std::vector<qint64>{1});
        // Part 1's producer code 'HF 300' and part 2's OE code 'hf300' fold to the same code, so
        // both are found.
        QCOMPARE(findPartsByCode(db, "HF-300", 10), (std::vector<qint64>{1, 2}));
        // The migration also takes codes from stok_barkodlari, not only from the columns of
        // stoklar.
        QCOMPARE(findPartsByCode(db, "8680000000011", 10), std::vector<qint64>{2});
        QCOMPARE(findPartsByCode(db, "FİLTRE", 10), std::vector<qint64>{}); // a name is no code
        // Clearing the OE code removes part 2's folded code, so the triggers exist after the
        // migration.
        db.execScript("UPDATE stoklar SET oem1 = '' WHERE stokno = 2"); // the triggers came with the table
        QCOMPARE(findPartsByCode(db, "HF-300", 10), std::vector<qint64>{1});
    }

    void searchAnswerIsPricedForTheAccount_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("carino");
        QTest::addColumn<int>("stokno");
        QTest::addColumn<QString>("discounts");
        QTest::addColumn<double>("unit");
        QTest::addColumn<double>("campaign");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("withVat");
        QTest::addColumn<int>("k");
        // 1000 × 0.85 × 0.95 = 807.5, and adding 20 % VAT gives 969.
        QTest::newRow("make rates beat the account's own") << 1 << 10 << 10 << "15+5+0+0" << 1000.0 << 0.0 << 807.5 << 969.0 << 0;
        // 200 × 0.75 × 0.95 × 0.975 = 138.9375, which rounds to 138.94, and adding 20 % VAT gives
        // 166.73.
        QTest::newRow("make and group beat make") << 1 << 10 << 11 << "25+5+2,5+0" << 200.0 << 0.0 << 138.94 << 166.73 << 0;
        // With a campaign price of 80 no rates apply, and 10 % VAT gives 88. K marks the campaign.
        QTest::newRow("campaign price, no rates on it") << 1 << 10 << 12 << "0+0+0+0" << 80.0 << 80.0 << 80.0 << 88.0 << 1;
        // 100 less 20 % is 80, and 10 % VAT gives 88.
        QTest::newRow("no campaigns for type 4: group rates") << 5 << 10 << 12 << "20+0+0+0" << 100.0 << 0.0 << 80.0 << 88.0 << 0;
        // 1000 plus 20 % VAT.
        QTest::newRow("account without rates") << 2 << 11 << 10 << "0+0+0+0" << 1000.0 << 0.0 << 1000.0 << 1200.0 << 0;
    }
    void searchAnswerIsPricedForTheAccount()
    {
        QFETCH(int, user);
        QFETCH(int, carino);
        QFETCH(int, stokno);
        QFETCH(QString, discounts);
        QFETCH(double, unit);
        QFETCH(double, campaign);
        QFETCH(double, net);
        QFETCH(double, withVat);
        QFETCH(int, k);
        Fixture f;
        {
            Db db(f.path);
            // Account 11 is closed in the fixture. It is reopened so that user 2 can be priced on
            // it.
            db.execScript("UPDATE cariler SET aktif = 1 WHERE carino = 11");
        }
        TSonucBilgisi record;
        record.setCARINO(carino);
        // The record claims type 3, but the price follows the signed-in user's type. That is why
        // user 5 gets no campaign.
        record.setMusteriTipi(3); // the record's type grants nothing: the user's counts
        // Each part is looked up by one of its codes. Part 10's code has dashes, and the search
        // folds them away.
        const QString code = stokno == 10 ? "04E-115-561" : stokno == 11 ? "04E115999" : "X-9";
        const auto answer = f.callAs(f.sessionOf(user), QStringLiteral("StokAraGetirDovrek"), {WireValue::string(code), WireValue::object(record.toWire())});
        // The answer is a Packet, not a bare value.
        QCOMPARE(answer.at(0).type(), WireType::Packet);
        const auto t = answer.at(0).toTable();
        QCOMPARE(t->rowCount, 1);
        QCOMPARE(t->columns.size(), size_t(38));
        // Reads the named column of the only row.
        const auto value = [&](const char *name) { return t->columns[size_t(t->columnIndex(name))].variantAt(0); };
        QCOMPARE(value("STOK_STOKNO").toInt(), stokno);
        QCOMPARE(value("INDIRIMYAZI").toString(), discounts);
        QCOMPARE(value("FIYAT").toDouble(), unit);
        QCOMPARE(value("KAMPFIYAT").toDouble(), campaign);
        QCOMPARE(value("NETFIYAT").toDouble(), net);
        QCOMPARE(value("KDVDAHIL").toDouble(), withVat);
        QCOMPARE(value("K").toInt(), k);
        QCOMPARE(value("MARKA").toString(), QString(stokno == 12 ? "FIAT" : "VOLKSWAGEN"));
    }

    void methodsWithoutHandlerSayNotImplemented()
    {
        Fixture f;
        // Any catalogue method still without a handler.
        QString missing;
        // The names of the methods that have handlers. Any catalogue entry not among them should
        // give ENotImplemented.
        const QStringList handled = f.service->registry().names();
        // Takes the first unhandled catalogue method. If every method has a handler, this part of
        // the test does nothing.
        for (const MethodSpec &m : methodCatalogue())
            if (missing.isEmpty() && !handled.contains(m.name))
                missing = m.name;
        if (!missing.isEmpty()) {
            try {
                f.call(missing, {});
                QFAIL("answered");
            } catch (const MethodError &e) {
                QCOMPARE(e.className(), QString("ENotImplemented"));
                QVERIFY(e.message().contains(missing));
            }
        }
        // Arguments of the wrong type never reach a handler as garbage.
        try {
            // SepetHepsiniSil is given an argument of a type it does not take. The call must be
            // refused before any handler runs.
            f.callAs(f.sessionOf(1), QStringLiteral("SepetHepsiniSil"), {WireValue::int32(10)});
            QFAIL("answered");
        } catch (const MethodError &e) {
            QVERIFY(e.message().startsWith("Geçersiz argüman"));
        }
        // A name outside the catalogue also fails with MethodError.
        QVERIFY_THROWS_EXCEPTION(MethodError, f.call(QStringLiteral("YokBoyleBirMetot")));
    }
};

// Creates the QCoreApplication and runs the slots. The moc include is needed because the Q_OBJECT
// class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestServerMethods)
#include "tst_methods.moc"
