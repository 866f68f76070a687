/*
 * Checks that each method acting for an account serves only sessions entitled to that account.
 * Target reopens account 11, whose dealer is user 4, and gives it orders, an invoice, a card
 * collection and a salesperson with price rights; state() folds the tables a call could change
 * into one string. scopedCalls maps each scoped method to parameters aimed at account 11 and to
 * whether it writes. The tests run those calls under five wrong callers, expecting an empty answer
 * or a session-expired error with state unchanged, then under the right session, expecting data or
 * a change. The table is tied to the server's method registry so no Account method escapes it.
 */
#include "businessfixture.h"

#include "wire/catalogue.h"
#include "wire/quickorder.h"
#include "wire/wiredate.h"

#include <QDate>
#include <QTest>

#include <functional>
#include <set>

using namespace dovrek;
using namespace dovrek::server;
using dovrek::test::BusinessFixture;

namespace {

// Account 11 (opened for these tests) is the victim: its dealer is user 4, and every call below
// is aimed at its data. User 1 is the dealer of account 10.
constexpr int kVictim = 11;
// User 4 is account 11's dealer; claimedRecord claims this user, and most served calls run in its
// session.
constexpr int kVictimUser = 4;
// User 1's session plays "another dealer's session".
constexpr int kOtherDealer = 1;

// Fixture in which account 11 has something for every scoped method to read or change.
struct Target : BusinessFixture {
    Target()
    {
        Db db(path);
        // Reactivating 11 makes it servable. The debt row, order 2 with one line, and user 6 of
        // representative 7 give reads and writes something to act on.
        db.execScript("UPDATE cariler SET aktif = 1 WHERE carino = 11;"
                      "INSERT INTO cari_hareketler (carino, tarih, vade, tur, borc) VALUES (11, '2000-01-01', '2000-01-01', 'FATURA', 100);"
                      "INSERT INTO siparisler (siparisno, carino, tarih) VALUES (2, 11, '2026-01-02');"
                      "INSERT INTO siparis_satirlari (siparisno, stokno, miktar) VALUES (2, 3, 4);"
                      // A salesperson with price rights for the victim's representative.
                      "INSERT INTO kullanicilar (kullanicino, adi, musteritipi, saticino) VALUES (6, 'YETKILI', 2, 7);");
        // The victim's invoice (movement 9001) and card collection (movement 9002, receipt 9003).
        db.execScript("INSERT INTO faturalar (faturano, carino, belgeno, tarih, vade, tutar, genel_toplam) "
                      "VALUES (9001, 11, 'F1', '2026-01-01', '2026-03-01', 100, 120);"
                      "INSERT INTO fatura_satirlari (faturano, stokno, stokadi, miktar, birimfiyat, tutar) VALUES (9001, 1, 'X', 1, 100, 100);"
                      "INSERT INTO tahsilatlar (tahsilatno, carino, belgeno, tarih, tur, tutar) VALUES (9002, 11, 'T1', '2026-01-05', 'KREDİ KARTI', 50);"
                      "INSERT INTO sanalpos_dekontlari (sanalposno, tahsilatno, kart_son4) VALUES (9003, 9002, '1234');"
                      "INSERT INTO cari_hareketler (hareketno, carino, tarih, vade, tur, borc, faturano) VALUES (9001, 11, '2026-01-01', '2026-03-01', 'FATURA', 120, 9001);"
                      "INSERT INTO cari_hareketler (hareketno, carino, tarih, vade, tur, alacak, tahsilatno) VALUES (9002, 11, '2026-01-05', '2026-01-05', 'TAHSİLAT', 50, 9002);");
    }

    // The victim's open order line.
    int victimOrderLine()
    {
        // Line number of order 2, or 0 if none is found. It is read at call time because the
        // insert above leaves satirno to the database.
        Db db(path);
        auto q = db.query("SELECT satirno FROM siparis_satirlari WHERE siparisno = 2");
        return q.next() ? q.toInt(0) : 0;
    }

    // Basket line of account 11, or 0 if none is found, read fresh so updates and deletes aim at
    // an existing row.
    int victimLine()
    {
        Db db(path);
        auto q = db.query("SELECT sepetno FROM sepet WHERE carino = 11");
        return q.next() ? q.toInt(0) : 0;
    }

    // Everything a call could change, as one text.
    QString state()
    {
        // Concatenates the baskets, orders, order lines and the balance_changes row count. A null
        // ilkfiyat is shown as "-" because concatenating NULL in SQLite gives NULL, and
        // group_concat would then drop that whole line.
        Db db(path);
        auto q = db.query(
            "SELECT (SELECT group_concat(sepetno || ':' || carino || ':' || stokno || ':' || miktar || ':' || sec, ' "
            "') FROM sepet)"
            " || ' | ' || (SELECT group_concat(siparisno || ':' || carino, ' ') FROM siparisler)"
            " || ' | ' || (SELECT group_concat(satirno || ':' || miktar || ':' || iptal_miktari || ':' || birimfiyat"
            "     || ':' || ind1 || ':' || COALESCE(CAST(ilkfiyat AS TEXT), '-'), ' ') FROM siparis_satirlari)"
            " || ' | ' || (SELECT COUNT(*) FROM balance_changes)");
        return q.next() ? q.toString(0) : QString();
    }
};

// The sign-in record a client sends; here it claims to be the victim's own dealer with price rights.
WireValue claimedRecord(int carino)
{
    // Every field claims the victim's dealer, so only the session can tell a caller apart from
    // user 4.
    TSonucBilgisi r;
    r.setSirano(kVictimUser);
    r.setCARINO(carino);
    r.setMusteriTipi(2);
    r.setADI(QStringLiteral("KAPALI"));
    return WireValue::object(r.toWire());
}

struct ScopedCall {
    bool changes; // a change: compare the state; a read: compare the answer
    // Parameters are built per test from the fresh Target, so line numbers come from that test's
    // own database.
    std::function<std::vector<WireValue>(Target &)> params;
    int servedUser = kVictimUser; // whose own call is served (a price change needs price rights)
};

// Every method that acts for an account, aimed at the victim. A method added to the server
// without a row here fails scopeTableCoversEveryAccountMethod.
const std::map<QString, ScopedCall> &scopedCalls()
{
    // Small builders for wire int32, double and string values used throughout the table.
    const auto i = [](int v) { return WireValue::int32(v); };
    const auto d = [](double v) { return WireValue::dbl(v); };
    const auto s = [](const char *v) { return WireValue::string(QString::fromUtf8(v)); };
    // Built once per process; the lambdas receive the Target, so line numbers are still looked up
    // per test.
    static const std::map<QString, ScopedCall> calls{
        {"SepetVer2", {false, [=](Target &) { return std::vector<WireValue>{i(kVictim)}; }}},
        {"BalonGetir", {false, [=](Target &) { return std::vector<WireValue>{claimedRecord(kVictim)}; }}},
        {"StokAraGetirDovrek",
            {false,
                [=](Target &) {
                    return std::vector<WireValue>{s("FİLTRESİ"), claimedRecord(kVictim)};
                }}},
        {"CariVadeGunGecmismiBul", {false, [=](Target &) { return std::vector<WireValue>{i(kVictim)}; }}},
        {"YenilerVer2", {false, [=](Target &) { return std::vector<WireValue>{i(kVictim)}; }}},
        {"KampanyaliVer2",
            {false,
                [=](Target &) {
                    return std::vector<WireValue>{i(kVictim), i(3)};
                }}},
        {"SepetEkle2",
            {true,
                [=](Target &) {
                    return std::vector<WireValue>{claimedRecord(kVictim), i(kVictim), i(11), s("B"), s("A"), d(3),
                        d(20), d(1), d(0), i(kVictimUser), i(0), d(0), d(0), d(0)};
                }}},
        {"SepetGuncelle2",
            {true,
                [=](Target &t) {
                    // Uses victimLine(), so the update aims at account 11's own basket row.
                    return std::vector<WireValue>{claimedRecord(kVictim), i(kVictim), i(0), s(""), s(""), d(9), d(20),
                        d(1), d(0), i(kVictimUser), i(t.victimLine()), d(0), d(0), d(0)};
                }}},
        {"SepetSatirSil",
            {true,
                [=](Target &t) {
                    return std::vector<WireValue>{claimedRecord(kVictim), i(t.victimLine()), s("-")};
                }}},
        {"SepetHepsiniSil", {true, [=](Target &) { return std::vector<WireValue>{claimedRecord(kVictim)}; }}},
        {"QuickOrderMatch",
            {false,
                [=](Target &) {
                    return std::vector<WireValue>{
                        i(kVictim), WireValue::table(quickOrderCodes({QStringLiteral("A3")}))};
                }}},
        {"QuickOrderAdd",
            {true,
                [=](Target &) {
                    return std::vector<WireValue>{i(kVictim), WireValue::table(quickOrderLines({{3, 2}}))};
                }}},
        {"SepetSecimGuncelle",
            {true,
                [=](Target &t) {
                    return std::vector<WireValue>{i(t.victimLine()), i(0)};
                }}},
        {"CariEkstreVer", {false, [=](Target &) { return std::vector<WireValue>{i(kVictim)}; }}},
        {"CariDurumVer", {false, [=](Target &) { return std::vector<WireValue>{i(kVictim)}; }}},
        {"FaturaGetir",
            {false,
                [=](Target &) {
                    // Invoice 9001 belongs to account 11 in Target's setup.
                    return std::vector<WireValue>{i(kVictim), i(9001)};
                }}},
        {"FaturaAltGetir", {false, [=](Target &) { return std::vector<WireValue>{i(9001)}; }}},
        {"Tahsilat", {false, [=](Target &) { return std::vector<WireValue>{i(9002)}; }}},
        {"SanalposSiranoVer", {false, [=](Target &) { return std::vector<WireValue>{i(9002)}; }}},
        {"SAnalPosPdfVer", {false, [=](Target &) { return std::vector<WireValue>{i(9003)}; }}},
        {"SiparisKaydet",
            {true,
                [=](Target &) {
                    return std::vector<WireValue>{
                        claimedRecord(kVictim), i(kVictim), i(2), i(1), s("not"), i(kVictimUser), i(1)};
                }}},
        {"OncekiSiparisler", {false, [=](Target &) { return std::vector<WireValue>{i(kVictim)}; }}},
        {"SiparisAyrintisi2",
            {false,
                [=](Target &) {
                    return std::vector<WireValue>{i(kVictim), i(2)};
                }}},
        {"SiparisAytintisiDip",
            {false,
                [=](Target &) {
                    // The account argument is 0, so only order number 2 ties this call to account
                    // 11.
                    return std::vector<WireValue>{i(0), i(2)};
                }}},
        {"TumSiparislerVer",
            {false,
                [=](Target &) {
                    return std::vector<WireValue>{i(kVictim), i(0)};
                }}},
        {"BakiyelerVer2", {false, [=](Target &) { return std::vector<WireValue>{i(kVictim)}; }}},
        {"BakiyeDuzenle",
            {true,
                [=](Target &t) {
                    // The victim's order line number fills both line slots.
                    const int line = t.victimOrderLine();
                    return std::vector<WireValue>{claimedRecord(kVictim), i(3), i(line), i(line), d(4), d(4), s("")};
                }}},
        {"BakiyeDegistir",
            {true,
                [=](Target &t) {
                    const int line = t.victimOrderLine();
                    return std::vector<WireValue>{claimedRecord(kVictim), i(3), i(line), i(line), d(2), d(2), s("")};
                }}},
        {"RaporGetir", {false, [=](Target &) {
             const double today = toWireDate(QDate::currentDate());
             // Report 6 of account 11 for today, served to user 2, since a dealer's own report
             // calls answer empty.
             return std::vector<WireValue>{i(6), i(6), i(kVictimUser), i(kVictim), s("."), d(today), d(today)};
         }, 2}},
        {"BakiyeFiyatDegistir",
            {true,
                [=](Target &t) {
                    const int line = t.victimOrderLine();
                    // Served to user 6, the salesperson Target adds for representative 7.
                    return std::vector<WireValue>{
                        claimedRecord(kVictim), i(0), i(line), i(line), d(4), d(4), s(""), d(55), d(5)};
                },
                6}},
    };
    return calls;
}

// The empty form of each wire type, used to decide that an out-of-scope read leaked nothing. None
// counts as empty, and a type outside the switch counts as not empty.
bool isEmptyValue(const WireValue &v)
{
    switch (v.type()) {
    case WireType::Int32:
        return v.toInt32() == 0;
    case WireType::Int64:
        return v.toInt64() == 0;
    case WireType::Double:
        return v.toDouble() == 0;
    case WireType::String:
        return v.toString().isEmpty();
    case WireType::Boolean:
        return !v.toBool();
    case WireType::Table:
    case WireType::Packet:
        // Out of scope a table has no columns either; a served one may have no rows (a customer
        // without campaigns asking for the campaign list).
        return v.toTable()->rowCount == 0 && v.toTable()->columns.empty();
    case WireType::Stream:
        return v.toStream().isEmpty();
    case WireType::Object:
        return v.isNullObject();
    case WireType::None:
        return true;
    }
    return false;
}

bool isEmptyAnswer(const std::vector<WireValue> &answer)
{
    // An answer with no values at all also counts as empty, since all_of holds on an empty range.
    return std::all_of(answer.begin(), answer.end(), isEmptyValue);
}

} // namespace

class TestScope : public QObject {
    Q_OBJECT

private slots:
    // Sorts registry methods by access kind. The Public ones must be exactly the listed content
    // methods, BuyukGetir must be the only SignIn one, and each Caller or Account method called
    // with no session must fail with the session-expired class.
    void onlyPublicContentAnswersWithoutASession()
    {
        Target t;
        std::set<QString> open, scoped;
        for (const QString &name : t.service->registry().names()) {
            switch (t.service->registry().find(name)->access.kind()) {
            case Access::Kind::Public:
                open.insert(name);
                break;
            case Access::Kind::SignIn:
                QCOMPARE(name, QString("BuyukGetir"));
                break;
            case Access::Kind::Caller:
            case Access::Kind::Account:
                scoped.insert(name);
                break;
            }
        }
        const std::set<QString> content{"KayanYaziGetir", "BannerResimVer", "BannerResimVer2", "BannerResimVer3",
            "AcilisReklamAdet", "DepartmanlariVer", "TeslimVer", "KargoVer", "KargolarVer", "ResimVer5"};
        QCOMPARE(open, content);
        for (const QString &name : scoped) {
            const MethodSpec *spec = findMethod(name);
            std::vector<WireValue> params;
            // Inputs follow each method's spec: object parameters get the claimed record and every
            // other input gets the integer 11.
            for (const MethodParam &p : spec->params)
                if (!p.out)
                    params.push_back(p.type == WireType::Object ? claimedRecord(kVictim) : WireValue::int32(kVictim));
            try {
                t.call(name, params);
                QFAIL(qPrintable(name + " answered without a session"));
            } catch (const MethodError &e) {
                QCOMPARE(e.className(), kSessionExpiredClass);
            }
        }
    }

    // Every Account-kind method in the registry needs a row in scopedCalls, so new methods are
    // covered by the scope tests.
    void scopeTableCoversEveryAccountMethod()
    {
        Target t;
        for (const QString &name : t.service->registry().names())
            if (t.service->registry().find(name)->access.kind() == Access::Kind::Account)
                QVERIFY2(scopedCalls().count(name), qPrintable(name + " has no row in the scope table"));
    }

    void callsForAnotherAccountReadNothingAndChangeNothing_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("caller");
        // One data row per scoped method and caller: the method count times five.
        for (const auto &[name, call] : scopedCalls())
            for (const char *caller : {"no session", "forged token", "expired session", "inactive user's session",
                     "another dealer's session"})
                QTest::addRow("%s, %s", qPrintable(name), caller) << name << QString::fromLatin1(caller);
    }
    void callsForAnotherAccountReadNothingAndChangeNothing()
    {
        QFETCH(QString, method);
        QFETCH(QString, caller);
        // A fixed clock for the service. It is captured by reference, so raising now after sign-in
        // makes the service see the session as idle.
        qint64 now = 1'800'000'000;
        ServiceOptions options;
        options.clock = [&now] { return now; };
        Target t;
        // The fixture's service is replaced by one built with these options, so the clock applies
        // to the calls below.
        t.options = options;
        t.service = std::make_unique<Service>(t.path, options);
        const ScopedCall &call = scopedCalls().at(method);

        QByteArray authorization;
        if (caller == "forged token")
            authorization = bearerAuthorization("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
        else if (caller == "expired session") {
            authorization = bearerAuthorization(t.sessionOf(kVictimUser));
            // One second past the idle limit, measured from the moment the session was issued.
            now += options.sessions.idleSeconds + 1;
        } else if (caller == "inactive user's session") {
            authorization = bearerAuthorization(t.sessionOf(kVictimUser));
            Db db(t.path);
            // User 4 is deactivated after its session was issued, so the token exists but its
            // owner is no longer active.
            db.execScript("UPDATE kullanicilar SET aktif = 0 WHERE kullanicino = 4");
        } else if (caller == "another dealer's session")
            authorization = bearerAuthorization(t.sessionOf(kOtherDealer));

        // Captured before the call; a refused write must leave it identical.
        const QString before = t.state();
        // Another dealer's valid session is answered, but only with empty values. Every other
        // caller must be refused as if its session had expired.
        if (caller == "another dealer's session") {
            const auto answer = t.call(method, call.params(t), authorization);
            QVERIFY2(isEmptyAnswer(answer), "something was read");
        } else {
            try {
                t.call(method, call.params(t), authorization);
                QFAIL("answered");
            } catch (const MethodError &e) {
                QCOMPARE(e.className(), kSessionExpiredClass);
            }
        }
        QCOMPARE(t.state(), before);
    }

    // The same calls in the victim's own session do read and change: the refusals above come from
    // the scope, not from calls that could never work.
    void theAccountsOwnDealerIsServed_data()
    {
        QTest::addColumn<QString>("method");
        for (const auto &[name, call] : scopedCalls())
            QTest::newRow(qPrintable(name)) << name;
    }
    void theAccountsOwnDealerIsServed()
    {
        QFETCH(QString, method);
        Target t;
        const ScopedCall &call = scopedCalls().at(method);
        const QString before = t.state();
        // The same parameters under servedUser's session: a write must change state(), and a read
        // must return a non-empty answer.
        const auto answer = t.callAs(t.sessionOf(call.servedUser), method, call.params(t));
        if (call.changes)
            QVERIFY(t.state() != before);
        else
            QVERIFY(!isEmptyAnswer(answer));
    }

    void refusalIsLoggedWithMethodAndUserOnly()
    {
        Target t;
        // Static, because the handler must be a capture-less lambda that converts to the plain
        // function pointer qInstallMessageHandler takes.
        static QStringList lines;
        lines.clear();
        const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { lines << m; });
        const QByteArray token = t.sessionOf(kOtherDealer);
        t.callAs(token, QStringLiteral("SepetVer2"), {WireValue::int32(kVictim)});
        // The previous handler is restored before any check, so a failing comparison cannot leave
        // the capture installed.
        qInstallMessageHandler(previous);
        QCOMPARE(lines.size(), 1);
        // The one log line names the method, the user and the account, but must not contain the
        // session token.
        QVERIFY2(lines[0].contains("refused SepetVer2 of user BAYI (1) for account 11"), qPrintable(lines[0]));
        QVERIFY(!lines[0].contains(QString::fromLatin1(token)));
    }
};

// A receipt is rendered with fonts, which need the application object of a GUI.
QTEST_MAIN(TestScope)
#include "tst_scope.moc"
