#include "appserver/service.h"
#include "appserver/storage/db.h"
#include "appserver/storage/demodata.h"
#include "appserver/storage/schema.h"
#include "appserver/storage/workstations.h"
#include "wire/records.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

using namespace dovrek;
using namespace dovrek::server;

namespace {

// A small hand-made business: two accounts, one salesperson, known basket, orders and content,
// so every count a method answers can be checked against the rows that make it.
const char *kFixture = R"SQL(
INSERT INTO ayarlar VALUES ('istemci_surumu', '7'), ('kayan_yazi', '<b>Duyuru</b> metni');
INSERT INTO departmanlar (departmanno, adi, sira) VALUES (1, 'İZMİR', 2), (2, 'MERKEZ', 1), (3, 'ANKARA', 2);
INSERT INTO saticilar (saticino, adi, telefon, mail) VALUES (7, 'AYŞE KAYA', '0533', 'ayse@ornek.com');
INSERT INTO cariler (carino, carikod, adi, saticino, aktif) VALUES
    (10, 'C10', 'ÖRNEK OTO', 7, 1), (11, 'C11', 'PASİF OTO', 7, 0);
INSERT INTO kullanicilar (kullanicino, adi, sifre, musteritipi, carino, saticino, mail, aktif) VALUES
    (1, 'BAYI', 'SIFRE', 3, 10, NULL, 'bayi@ornek.com', 1),
    (2, 'SATICI', 'S1', 1, NULL, 7, 's@ornek.com', 1),
    (3, 'ESKI', 'E1', 3, 10, NULL, '', 0),
    (4, 'KAPALI', 'K1', 4, 11, NULL, '', 1);
INSERT INTO is_istasyonlari VALUES ('WS-BAYI', 1, '2026-01-01', 'test'), ('WS-SATICI', 2, '2026-01-01', 'test'),
    ('WS-ESKI', 3, '2026-01-01', 'test'), ('WS-KAPALI', 4, '2026-01-01', 'test');
INSERT INTO stoklar (stokno, barkod, adi, liste_fiyati, yeni, eklenme_tarihi, aktif) VALUES
    (1, 'A1', 'FREN BALATASI', 100, 1, '2026-01-01', 1),
    (2, 'A2', 'YAĞ FİLTRESİ', 50, 1, '2026-01-01', 0),
    (3, 'A3', 'HAVA FİLTRESİ', 70, 0, '2026-01-01', 1);
INSERT INTO sepet (carino, stokno, miktar, eklenme_zamani) VALUES (10, 1, 2, 'x'), (10, 3, 1, 'x'), (11, 1, 5, 'x');
INSERT INTO kampanyalar (kampanyano, adi, baslangic, bitis, aktif) VALUES
    (1, 'AÇIK', '2000-01-01', '2999-12-31', 1), (2, 'BİTMİŞ', '2000-01-01', '2000-12-31', 1);
INSERT INTO kampanya_fiyatlari VALUES (1, 1, 90), (1, 3, 60), (2, 3, 55);
INSERT INTO duyurular (baslik, arama, aktif) VALUES ('A', '', 1), ('B', '', 1), ('C', '', 0);
INSERT INTO acilis_reklamlari (baslik, arama, aktif) VALUES ('R1', '', 1), ('R2', '', 0);
INSERT INTO bannerlar (yer, resim, aktif) VALUES (1, X'47494638396101', 1), (3, X'424D00', 0);
)SQL";

const char *kOrders = R"SQL(
INSERT INTO siparisler (siparisno, carino, tarih) VALUES (1, 10, '2026-01-02');
INSERT INTO siparis_satirlari (siparisno, stokno, miktar, teslim_miktari, iptal_miktari) VALUES
    (1, 1, 4, 1.5, 0), (1, 3, 2, 2, 0), (1, 3, 3, 0, 1);
)SQL";

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath("test.db");
    std::unique_ptr<Service> service;

    explicit Fixture(ServiceOptions options = {}, bool demo = false)
    {
        Db db(path);
        ensureSchema(db);
        if (demo) {
            DemoOptions d;
            d.parts = 200;
            generateDemoData(db, d);
        } else {
            db.execScript(kFixture);
            db.execScript(kOrders);
        }
        service = std::make_unique<Service>(path, options);
    }

    std::vector<WireValue> call(const QString &method, std::vector<WireValue> params = {})
    {
        return service->dispatch(WireRequest{QStringLiteral("TServerMethods1.") + method, std::move(params)}, CallContext{});
    }

    std::unique_ptr<TSonucBilgisi> signIn(const QString &workstation)
    {
        const auto answer = call(QStringLiteral("BuyukGetir"), {WireValue::string(workstation)});
        return TSonucBilgisi::fromWire(*answer.at(0).toObject());
    }

    // The row BalonGetir answers for an account of a user type.
    std::vector<double> badges(int carino, int type)
    {
        TSonucBilgisi record;
        record.setCARINO(carino);
        record.setMusteriTipi(type);
        const auto table = call(QStringLiteral("BalonGetir"), {WireValue::object(record.toWire())}).at(0).toTable();
        std::vector<double> row;
        if (table->rowCount == 1)
            for (const Column &c : table->columns)
                row.push_back(c.doubleAt(0));
        return row;
    }
};

} // namespace

class TestServerMethods : public QObject {
    Q_OBJECT

private slots:
    void signInRecordOfEachKindOfUser_data()
    {
        QTest::addColumn<QString>("workstation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("carino");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("seller");
        QTest::newRow("dealer") << "WS-BAYI" << "BAYI" << 3 << 1 << 10 << "ÖRNEK OTO" << "AYŞE KAYA";
        QTest::newRow("salesperson, no account yet") << "WS-SATICI" << "SATICI" << 1 << 1 << 0 << "" << "AYŞE KAYA";
        QTest::newRow("inactive user") << "WS-ESKI" << "ESKI" << 3 << 0 << 10 << "ÖRNEK OTO" << "AYŞE KAYA";
        QTest::newRow("active user, closed account") << "WS-KAPALI" << "KAPALI" << 4 << 0 << 11 << "PASİF OTO" << "AYŞE KAYA";
    }
    void signInRecordOfEachKindOfUser()
    {
        QFETCH(QString, workstation);
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(int, active);
        QFETCH(int, carino);
        QFETCH(QString, account);
        QFETCH(QString, seller);
        Fixture f;
        const auto r = f.signIn(workstation);
        QVERIFY(r->Varmi());
        QCOMPARE(r->BILGISAYARID(), workstation);
        QCOMPARE(r->ADI(), name);
        QCOMPARE(r->MusteriTipi(), type);
        QCOMPARE(r->AKTIF(), active);
        QCOMPARE(r->CARINO(), carino);
        QCOMPARE(r->CariAdi(), account);
        QCOMPARE(r->SaticiAdi(), seller);
        QCOMPARE(r->SaticiTelefon(), QString("0533"));
        QCOMPARE(r->Version(), 7);
        QVERIFY(r->Sirano() > 0);
    }

    void unknownWorkstationIsToldSoUnlessTheDemoRegistersIt()
    {
        Fixture strict;
        const auto r = strict.signIn(QStringLiteral("WS-YABANCI"));
        QVERIFY(!r->Varmi());
        QCOMPARE(r->Version(), 7); // the version check comes before the registration check
        QCOMPARE(r->ADI(), QString());
        QVERIFY(!userOfWorkstation(*std::make_unique<Db>(strict.path), QStringLiteral("WS-YABANCI")));

        ServiceOptions demo;
        demo.registerAnyWorkstation = true;
        Fixture open(demo, true);
        const auto first = open.signIn(QStringLiteral("WS-YENI"));
        QVERIFY(first->Varmi());
        QCOMPARE(first->ADI(), QString::fromUtf8(kDemoDealer));
        QCOMPARE(first->AKTIF(), 1);
        // The binding stays: the next sign-in finds the same account without registering again.
        Db db(open.path);
        QCOMPARE(userOfWorkstation(db, QStringLiteral("WS-YENI")), std::optional<int>(first->Sirano()));
        QCOMPARE(open.signIn(QStringLiteral("WS-YENI"))->CARINO(), first->CARINO());
    }

    void demoUsersSignInWithTheirDocumentedPasswords()
    {
        Fixture f({}, true);
        for (const DemoUser &u : kDemoUsers) {
            const auto r = f.signIn(QStringLiteral("DEMO-") + QString::fromUtf8(u.name));
            QVERIFY2(r->Varmi(), u.name);
            QCOMPARE(r->ADI(), QString::fromUtf8(u.name));
            QCOMPARE(r->SIFRE(), QString::fromUtf8(u.password));
            QCOMPARE(r->MusteriTipi(), u.type);
            QCOMPARE(r->AKTIF(), u.active ? 1 : 0);
            QCOMPARE(r->CARINO() != 0, u.type >= 3);
        }
    }

    void badWorkstationIdentifiersAreRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "";
        QTest::newRow("blank around") << " WS-BAYI";
        QTest::newRow("control character") << "WS\nBAYI";
        QTest::newRow("too long") << QString(129, 'A');
    }
    void badWorkstationIdentifiersAreRefused()
    {
        QFETCH(QString, id);
        ServiceOptions demo;
        demo.registerAnyWorkstation = true; // not even the demo registers such an identifier
        Fixture f(demo);
        try {
            f.signIn(id);
            QFAIL("accepted");
        } catch (const MethodError &e) {
            QCOMPARE(e.message(), QString("Geçersiz bilgisayar kimliği."));
        }
        Db db(f.path);
        auto q = db.query("SELECT COUNT(*) FROM is_istasyonlari");
        QVERIFY(q.next());
        QCOMPARE(q.toInt(0), 4);
    }

    void tabBadgesCountWhatEachTabWillList()
    {
        Fixture f;
        // basket lines, new active parts, parts in a running campaign, active announcements,
        // open quantity: (4 - 1.5) + (3 - 1) for the first account; the second has no orders.
        QCOMPARE(f.badges(10, 3), (std::vector<double>{2, 1, 2, 2, 4.5}));
        QCOMPARE(f.badges(11, 3), (std::vector<double>{1, 1, 2, 2, 0}));
        QCOMPARE(f.badges(11, 4), (std::vector<double>{1, 1, 0, 2, 0}));
        QCOMPARE(f.badges(999, 3), (std::vector<double>{0, 1, 2, 2, 0}));
    }

    void badgeTableTravelsWithTypedColumns()
    {
        Fixture f;
        TSonucBilgisi record;
        record.setCARINO(10);
        const auto table = f.call(QStringLiteral("BalonGetir"), {WireValue::object(record.toWire())}).at(0).toTable();
        QCOMPARE(table->columns.size(), size_t(5));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(table->columns[size_t(i)].type(), FieldType::Int32);
        QCOMPARE(table->columns[4].type(), FieldType::Double);
    }

    void nullSignInRecordIsRefused()
    {
        Fixture f;
        QVERIFY_THROWS_EXCEPTION(MethodError, f.call(QStringLiteral("BalonGetir"), {WireValue::object(nullptr)}));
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
        QCOMPARE(header.at(1).toStream(), QByteArray("GIF89a\x01", 7));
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
            db.execScript("DELETE FROM ayarlar; DELETE FROM departmanlar;");
        }
        QCOMPARE(f.call(QStringLiteral("KayanYaziGetir")).at(0).toString(), QString());
        QCOMPARE(f.call(QStringLiteral("DepartmanlariVer")).at(0).toString(), QString());
        QCOMPARE(f.signIn(QStringLiteral("WS-BAYI"))->Version(), TSonucBilgisi().Version());
    }

    void methodsWithoutHandlerSayNotImplemented()
    {
        Fixture f;
        try {
            f.call(QStringLiteral("SepetHepsiniSil"), {WireValue::int32(10)});
            QFAIL("answered");
        } catch (const MethodError &e) {
            QCOMPARE(e.className(), QString("ENotImplemented"));
            QVERIFY(e.message().contains("SepetHepsiniSil"));
        }
        QVERIFY_THROWS_EXCEPTION(MethodError, f.call(QStringLiteral("YokBoyleBirMetot")));
    }
};

QTEST_GUILESS_MAIN(TestServerMethods)
#include "tst_methods.moc"
