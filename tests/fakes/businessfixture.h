#pragma once

// A small hand-made business for the server tests: two accounts, one salesperson, parts with
// makes and groups, discount rates, a campaign, a basket, an order with partial deliveries,
// shipping choices and content, so every answer can be checked against the rows that make it.

#include "appserver/auth/authstore.h"
#include "appserver/auth/passwords.h"
#include "appserver/service.h"
#include "appserver/storage/db.h"
#include "appserver/storage/demodata.h"
#include "appserver/storage/schema.h"
#include "wire/auth.h"
#include "testdatabase.h"
#include "wire/records.h"


#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <utility>

namespace dovrek::test {

using namespace dovrek::server;


// A small hand-made business: two accounts, one salesperson, known basket, orders and content,
// so every count a method answers can be checked against the rows that make it.
inline const char *kFixture = R"SQL(
INSERT INTO ayarlar VALUES ('istemci_surumu', '7'), ('kayan_yazi', '<b>Duyuru</b> metni');
INSERT INTO departmanlar (departmanno, adi, sira) VALUES (1, 'İZMİR', 2), (2, 'MERKEZ', 1), (3, 'ANKARA', 2);
INSERT INTO saticilar (saticino, adi, telefon, mail) VALUES (7, 'AYŞE KAYA', '0533', 'ayse@ornek.com');
INSERT INTO cariler (carino, carikod, adi, saticino, aktif) VALUES
    (10, 'C10', 'ÖRNEK OTO', 7, 1), (11, 'C11', 'PASİF OTO', 7, 0);
INSERT INTO kullanicilar (kullanicino, adi, musteritipi, carino, saticino, mail, aktif) VALUES
    (1, 'BAYI', 3, 10, NULL, 'bayi@ornek.com', 1),
    (2, 'SATICI', 1, NULL, 7, 's@ornek.com', 1),
    (3, 'ESKI', 3, 10, NULL, '', 0),
    (4, 'KAPALI', 4, 11, NULL, '', 1),
    (5, 'DORT', 4, 10, NULL, '', 1);
INSERT INTO is_istasyonlari VALUES ('WS-BAYI', 1, '2026-01-01', 'test'), ('WS-SATICI', 2, '2026-01-01', 'test'),
    ('WS-ESKI', 3, '2026-01-01', 'test'), ('WS-KAPALI', 4, '2026-01-01', 'test'), ('WS-DORT', 5, '2026-01-01', 'test');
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
INSERT INTO markalar (markano, adi) VALUES (1, 'VOLKSWAGEN'), (2, 'FIAT');
INSERT INTO anagruplar (grupno, adi) VALUES (3, 'FİLTRE'), (4, 'FREN');
INSERT INTO stoklar (stokno, barkod, oem1, adi, markano, anagrupno, kdv, liste_fiyati, eklenme_tarihi, aktif) VALUES
    (10, '04E-115-561', '1K0 698 151', 'ÖN FREN BALATASI GOLF', 1, 4, 20, 1000, '2026-01-01', 1),
    (11, '04E115999', '', 'YAĞ FİLTRESİ GOLF', 1, 3, 20, 200, '2026-01-01', 1),
    (12, 'X-9', '', 'YAĞ FİLTRESİ PALIO', 2, 3, 10, 100, '2026-01-01', 1),
    (13, 'Z-1', '', 'YAĞ FİLTRESİ ESKİ', 2, 3, 20, 100, '2026-01-01', 0),
    (15, '115-561', '', 'TAKOZ', 2, 4, 20, 10, '2026-01-01', 1);
INSERT INTO kampanya_fiyatlari VALUES (1, 12, 80);
INSERT INTO cari_iskontolari (carino, markano, anagrupno, ind1, ind2, ind3, ind4) VALUES
    (10, 0, 0, 10, 0, 0, 0), (10, 1, 0, 15, 5, 0, 0), (10, 0, 3, 20, 0, 0, 0), (10, 1, 3, 25, 5, 2.5, 0);
INSERT INTO teslim_sekilleri (teslimno, adi, sira) VALUES (1, 'MAĞAZADAN TESLİM', 1), (2, 'ADRESE TESLİM', 2);
INSERT INTO gonderim_secenekleri (secenekno, adi, sira) VALUES (1, 'KARGO', 1), (2, 'AMBAR', 2);
INSERT INTO kargo_firmalari (firmano, secenekno, adi, uyari, sira) VALUES
    (1, 1, 'HIZLI KARGO', 'Saat 16:00''ya kadar', 2), (2, 1, 'ANADOLU KARGO', '', 1), (3, 2, 'DOĞU AMBARI', 'Pazartesi çıkar', 1);
)SQL";

// The fixture's pictures: blobs go in bound, which every engine reads alike.
inline void insertFixturePictures(Db &db)
{
    db.query("INSERT INTO resimler (resimno, veri) VALUES (1, ?)").bindBlob(1, QByteArray::fromHex("FFD8FFE000104A464946")).exec();
    db.execScript("UPDATE stoklar SET resimno = 1 WHERE stokno = 10");
    auto banner = db.query("INSERT INTO bannerlar (yer, resim, aktif) VALUES (?, ?, ?)");
    banner.bind(1, 1).bindBlob(2, QByteArray::fromHex("47494638396101")).bind(3, 1).exec();
    auto off = db.query("INSERT INTO bannerlar (yer, resim, aktif) VALUES (?, ?, ?)");
    off.bind(1, 3).bindBlob(2, QByteArray::fromHex("424D00")).bind(3, 0).exec();
}

inline const char *kOrders = R"SQL(
INSERT INTO siparisler (siparisno, carino, tarih) VALUES (1, 10, '2026-01-02');
INSERT INTO siparis_satirlari (siparisno, stokno, miktar, teslim_miktari, iptal_miktari) VALUES
    (1, 1, 4, 1.5, 0), (1, 3, 2, 2, 0), (1, 3, 3, 0, 1);
)SQL";

// The fixture's users and their passwords (hashed at the least cost, so tests stay fast):
// 1 dealer of account 10, 2 salesperson of representative 7 (accounts 10 and the closed 11),
// 3 inactive dealer of 10, 4 type-4 dealer of the closed 11, 5 type-4 dealer of 10.
inline const std::pair<int, const char *> kFixturePasswords[] = {{1, "SIFRE"}, {2, "S1"}, {3, "E1"}, {4, "K1"}, {5, "D1"}};

struct BusinessFixture {
    TestDatabase database;
    QString path = database.path();
    ServiceOptions options;
    std::unique_ptr<Service> service;

    explicit BusinessFixture(ServiceOptions serviceOptions = {}, bool demo = false)
        : options(std::move(serviceOptions))
    {
        Db db(path);
        ensureSchema(db);
        if (demo) {
            DemoOptions d;
            d.parts = 200;
            generateDemoData(db, d);
        } else {
            db.execScript(kFixture);
            insertFixturePictures(db);
            db.execScript(kOrders);
            for (const auto &[user, password] : kFixturePasswords)
                setUserPassword(db, user, QString::fromLatin1(password), PasswordCost::Minimal);
        }
        service = std::make_unique<Service>(path, options);
    }

    // A call from this machine with the given Authorization header (none: anonymous).
    std::vector<WireValue> call(const QString &method, std::vector<WireValue> params = {}, const QByteArray &authorization = {},
        CallContext *context = nullptr)
    {
        CallContext local;
        CallContext &ctx = context ? *context : local;
        if (ctx.peerAddress.isEmpty())
            ctx.peerAddress = QStringLiteral("127.0.0.1");
        if (!authorization.isEmpty())
            ctx.authorization = authorization;
        return service->dispatch(WireRequest{QStringLiteral("TServerMethods1.") + method, std::move(params)}, ctx);
    }

    // The same, in a session.
    std::vector<WireValue> callAs(const QByteArray &token, const QString &method, std::vector<WireValue> params = {})
    {
        return call(method, std::move(params), bearerAuthorization(token));
    }

    // A session of a user, opened as the sign-in would open it.
    QByteArray sessionOf(int user)
    {
        Db db(path);
        return DbAuthStore(db, options.sessions, options.clock).openSession(user, QStringLiteral("WS-TEST"));
    }

    // BuyukGetir for a workstation with the given credentials (none: without proof); the session
    // the answer carries goes to *token.
    std::unique_ptr<TSonucBilgisi> signIn(const QString &workstation, const std::optional<Credentials> &credentials = {},
        QByteArray *token = nullptr, const QString &address = QStringLiteral("127.0.0.1"))
    {
        CallContext ctx;
        ctx.peerAddress = address;
        const auto answer = call(QStringLiteral("BuyukGetir"), {WireValue::string(workstation)},
            credentials ? basicAuthorization(*credentials) : QByteArray(), &ctx);
        if (token) {
            token->clear();
            for (const auto &[name, value] : ctx.answerHeaders)
                if (name == kSessionHeader)
                    *token = value;
        }
        return TSonucBilgisi::fromWire(*answer.at(0).toObject());
    }

    // The row BalonGetir answers for an account, asked in a user's session.
    std::vector<double> badges(int user, int carino)
    {
        TSonucBilgisi record;
        record.setCARINO(carino);
        const auto table = callAs(sessionOf(user), QStringLiteral("BalonGetir"), {WireValue::object(record.toWire())}).at(0).toTable();
        std::vector<double> row;
        if (table->rowCount == 1)
            for (const Column &c : table->columns)
                row.push_back(c.doubleAt(0));
        return row;
    }
};

} // namespace dovrek::test
