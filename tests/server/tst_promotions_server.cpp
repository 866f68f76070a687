/*
 * Drives the promotion-related server methods through a business fixture, calling each as a given
 * user's session and reading the first answer value as a table or an object. The tests cover the
 * new-parts and campaign lists with their prices, campaign eligibility taken from the session's
 * user rather than the sent argument, badge counts that match the lists' row counts after
 * catalogue edits, and the order and pictures of announcements and advertisements. Catalogue edits
 * run on a direct Db connection to the fixture's path before any method is called. Each test
 * builds its own Fixture, so edits never carry from one test to the next.
 */
#include "businessfixture.h"

#include "wire/records.h"

#include <QTest>

using namespace dovrek;
using namespace dovrek::server;
using Fixture = dovrek::test::BusinessFixture;

namespace {

// Users of the fixture: 1 dealer of account 10, 2 salesperson of its representative, 5 a dealer of
// account 10 without campaigns (type 4).
constexpr int kDealer = 1;
constexpr int kSalesperson = 2;
constexpr int kNoCampaigns = 5;

// Calls a list method for account 10 as the given user's session and returns the first answer
// value as a table. Only KampanyaliVer2 gets the second int argument; most tests send the default
// 3, while the eligibility test sends other values.
std::shared_ptr<const TableData> list(Fixture &f, int user, const QString &method, int satici = 3)
{
    std::vector<WireValue> params{WireValue::int32(10)};
    if (method == QLatin1String("KampanyaliVer2"))
        params.push_back(WireValue::int32(satici));
    return f.callAs(f.sessionOf(user), method, params).at(0).toTable();
}

// One column of an answer as text, values joined by blanks.
QString column(const TableData &t, const char *field)
{
    // A missing column yields the marker (none), so a test can assert that a column is absent
    // instead of indexing with a negative value.
    const int c = t.columnIndex(QLatin1String(field));
    if (c < 0)
        return QStringLiteral("(none)");
    QStringList out;
    for (int r = 0; r < t.rowCount; ++r)
        out << t.columns[size_t(c)].variantAt(r).toString();
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestPromotionsServer : public QObject {
    Q_OBJECT

private slots:
    void newPartsArePricedForTheAccount()
    {
        Fixture f;
        const auto t = list(f, kDealer, QStringLiteral("YenilerVer2"));
        // Part 2 is new but inactive; part 1 is new and in the running campaign.
        QCOMPARE(column(*t, "STOK_STOKNO"), QStringLiteral("1"));
        QCOMPARE(column(*t, "LISTEFIYAT1"), QStringLiteral("100"));
        QCOMPARE(column(*t, "FIYAT"), QStringLiteral("90"));
        QCOMPARE(column(*t, "K"), QStringLiteral("1"));
        QCOMPARE(column(*t, "INDIRIM"), QStringLiteral("10"));
        // The new-parts answer carries no ESKIFIYAT column at all, as opposed to an empty one.
        QCOMPARE(column(*t, "ESKIFIYAT"), QStringLiteral("(none)"));
    }

    void campaignPartsCarryTheCampaignAndTheListPrice()
    {
        Fixture f;
        const auto t = list(f, kDealer, QStringLiteral("KampanyaliVer2"));
        // Parts 1, 3 and 12 run in campaign 1; part 3's older price belongs to an ended campaign.
        QCOMPARE(column(*t, "STOK_STOKNO"), QStringLiteral("1 3 12"));
        QCOMPARE(column(*t, "FIYAT"), QStringLiteral("90 60 80"));
        // ESKIFIYAT carries each part's list price beside the campaign price in FIYAT.
        QCOMPARE(column(*t, "ESKIFIYAT"), QStringLiteral("100 70 100"));
        QCOMPARE(column(*t, "K"), QStringLiteral("1 1 1"));
        QCOMPARE(column(*t, "INDIRIMYAZI"), QStringLiteral("0+0+0+0 0+0+0+0 0+0+0+0")); // no rates on a campaign price
        QCOMPARE(column(*t, "KDVDAHIL"), QStringLiteral("108 72 88"));                    // part 12 at 10 % VAT
        // INDIRIM is the percentage off the list price, rounded to hundredths: (70 − 60) / 70 =
        // 14,2857 % gives 14.29, and (100 − 80) / 100 gives 20.
        QCOMPARE(column(*t, "INDIRIM"), QStringLiteral("10 14.29 20"));
    }

    // Whether campaigns apply is the session's user's type; what the client sends says nothing.
    void campaignsFollowTheCallerNotTheArgument_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("claimed");
        QTest::addColumn<int>("rows");
        // A type-4 user gets no rows whatever type it claims, and a type-3 dealer keeps its three
        // campaign rows even when it claims type 4.
        QTest::newRow("type 4 claiming type 3") << kNoCampaigns << 3 << 0;
        QTest::newRow("type 4 claiming a salesperson") << kNoCampaigns << 2 << 0;
        QTest::newRow("type 3 claiming type 4") << kDealer << 4 << 3;
        // The salesperson sees the dealer's three rows while sending 0 as the second argument.
        QTest::newRow("salesperson for the dealer") << kSalesperson << 0 << 3;
    }
    void campaignsFollowTheCallerNotTheArgument()
    {
        QFETCH(int, user);
        QFETCH(int, claimed);
        Fixture f;
        const auto t = list(f, user, QStringLiteral("KampanyaliVer2"), claimed);
        // QTEST reads the expected count straight from the rows column, so that column needs no
        // QFETCH.
        QTEST(t->rowCount, "rows");
        QVERIFY(t->columnIndex(QStringLiteral("FIYAT")) >= 0); // the columns come even without rows
        // The stock search and the new-products list of such a user carry no campaign price either.
        if (user == kNoCampaigns)
            QCOMPARE(column(*list(f, user, QStringLiteral("YenilerVer2")), "K"), QStringLiteral("0"));
    }

    // A badge counts its list's rows, whatever changed in the catalogue.
    void badgesEqualTheListsRowCounts_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("as made") << "";
        QTest::newRow("a campaign part taken off") << "UPDATE stoklar SET aktif = 0 WHERE stokno = 12";
        QTest::newRow("the campaign ended") << "UPDATE kampanyalar SET bitis = '2001-01-01' WHERE kampanyano = 1";
        QTest::newRow("the campaign switched off") << "UPDATE kampanyalar SET aktif = 0 WHERE kampanyano = 1";
        // Part 1 gets a second campaign price of 85 in campaign 3. The badge must still agree with
        // however many rows the list returns for it.
        QTest::newRow("a part in two running campaigns")
            << "INSERT INTO kampanyalar VALUES (3, 'İKİNCİ', '2000-01-01', '2999-12-31', 1);"
               "INSERT INTO kampanya_fiyatlari VALUES (3, 1, 85), (3, 11, 150)";
        // Parts 10, 11 and 13 become new, one of them inactive, which must stay out of both the
        // list and its badge.
        QTest::newRow("more new parts, one inactive") << "UPDATE stoklar SET yeni = 1 WHERE stokno IN (10, 11, 13)";
    }
    void badgesEqualTheListsRowCounts()
    {
        QFETCH(QString, change);
        Fixture f;
        // An empty change means the fixture as made. Otherwise the SQL runs on a connection that
        // is closed before any method is called.
        if (!change.isEmpty()) {
            Db db(f.path);
            db.execScript(change.toUtf8().constData());
        }
        // The check runs for a dealer, a salesperson and a user without campaigns, because
        // eligibility changes both lists.
        for (int user : {kDealer, kSalesperson, kNoCampaigns}) {
            // badges gives five numbers for the user and account 10. Index 1 must equal the
            // new-parts row count and index 2 the campaign-parts row count.
            const std::vector<double> badges = f.badges(user, 10);
            QCOMPARE(badges.size(), size_t(5));
            QCOMPARE(int(badges[1]), list(f, user, QStringLiteral("YenilerVer2"))->rowCount);
            QCOMPARE(int(badges[2]), list(f, user, QStringLiteral("KampanyaliVer2"))->rowCount);
        }
    }

    void announcementsInTheirOrderWithTheirPictures()
    {
        Fixture f;
        {
            // The edit connection lives in its own scope, so it is closed before the server reads
            // the table.
            Db db(f.path);
            // A gets the picture bytes and order 2, and B gets order 1, so B must come first.
            db.query("UPDATE duyurular SET resim = ?, sira = 2, arama = '#YENİ#' WHERE baslik = 'A'")
                .bindBlob(1, QByteArray::fromHex("FFD80A"))
                .exec();
            db.execScript("UPDATE duyurular SET sira = 1, arama = 'FREN' WHERE baslik = 'B';");
        }
        const auto answer = f.callAs(f.sessionOf(kDealer), QStringLiteral("AcilisEkranlarVer2"));
        // The first answer value is an object, decoded into the announcement list type.
        const auto list = TAcilisEkranlariki::fromWire(*answer.at(0).toObject());
        QCOMPARE(list->Ekranlar().size(), 2); // C is inactive
        QCOMPARE(list->Ekranlar()[0].Baslik(), QStringLiteral("B"));
        QCOMPARE(list->Ekranlar()[0].Arama(), QStringLiteral("FREN"));
        // B has no picture, which arrives as an empty string.
        QVERIFY(list->Ekranlar()[0].Resim().isEmpty());
        QCOMPARE(list->Ekranlar()[1].Baslik(), QStringLiteral("A"));
        // The picture comes back as upper-case hex text of the stored bytes.
        QCOMPARE(list->Ekranlar()[1].Resim(), QStringLiteral("FFD80A"));
        QCOMPARE(list->Ekranlar()[1].Arama(), QStringLiteral("#YENİ#"));
    }

    // Positions from 0 among the active advertisements; none outside them.
    void advertisementByPosition_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("title");
        QTest::newRow("first") << 0 << "R1";
        // R2 is inactive, so position 1 is already past the only active advertisement.
        QTest::newRow("past the end (R2 is inactive)") << 1 << "";
        QTest::newRow("negative") << -1 << "";
        // The largest int32 must also give no advertisement.
        QTest::newRow("largest") << std::numeric_limits<qint32>::max() << "";
    }
    void advertisementByPosition()
    {
        QFETCH(int, position);
        QFETCH(QString, title);
        Fixture f;
        const auto answer = f.callAs(f.sessionOf(kDealer), QStringLiteral("AcilisREklamVer"), {WireValue::int32(position)});
        // An empty expected title means the answer must be a null object.
        if (title.isEmpty()) {
            QVERIFY(answer.at(0).isNullObject());
            return;
        }
        QCOMPARE(TAcilisEkran::fromWire(*answer.at(0).toObject())->Baslik(), title);
    }
};

QTEST_MAIN(TestPromotionsServer)
#include "tst_promotions_server.moc"
