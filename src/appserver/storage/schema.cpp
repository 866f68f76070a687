/*
 * Creates and upgrades the database schema and reports which version a database holds. On SQLite,
 * ordered migration scripts run inside one transaction; each is followed by an optional C++ step
 * and by a row that records its version in sema_surumu, and the stored version is the largest of
 * those rows. On PostgreSQL the whole current schema from postgresSchema() is created at once, and
 * only a database without a schema is accepted. Two steps need C++ after their SQL: version 2
 * turns clear passwords into hashes, and version 6 fills the part code table for parts that
 * already exist.
 */
#include "schema.h"

#include "db.h"
#include "pgschema.h"

#include "appserver/auth/passwords.h"

#include <utility>
#include <vector>

#include <string>

namespace dovrek::server {

namespace {

// Version 1: the whole business. Names follow the fields the client reads where there is one.
constexpr const char *kVersion1 = R"SQL(
CREATE TABLE sema_surumu (surum INTEGER NOT NULL);

CREATE TABLE ayarlar (
    anahtar TEXT PRIMARY KEY,
    deger   TEXT NOT NULL
) WITHOUT ROWID;

CREATE TABLE departmanlar (
    departmanno INTEGER PRIMARY KEY,
    adi         TEXT NOT NULL,
    sira        INTEGER NOT NULL DEFAULT 0
);

-- Sales representatives; a salesperson signs in as a user of type 1 or 2 linked here.
CREATE TABLE saticilar (
    saticino INTEGER PRIMARY KEY,
    adi      TEXT NOT NULL,
    telefon  TEXT NOT NULL DEFAULT '',
    mail     TEXT NOT NULL DEFAULT '',
    aktif    INTEGER NOT NULL DEFAULT 1 CHECK (aktif IN (0, 1))
);

-- Customer accounts (cari).
CREATE TABLE cariler (
    carino         INTEGER PRIMARY KEY,
    carikod        TEXT NOT NULL UNIQUE,
    adi            TEXT NOT NULL,
    saticino       INTEGER REFERENCES saticilar,
    aktif          INTEGER NOT NULL DEFAULT 1 CHECK (aktif IN (0, 1)),
    adres1         TEXT NOT NULL DEFAULT '',
    adres2         TEXT NOT NULL DEFAULT '',
    ilce           TEXT NOT NULL DEFAULT '',
    il             TEXT NOT NULL DEFAULT '',
    ulke           TEXT NOT NULL DEFAULT 'TÜRKİYE',
    tel1           TEXT NOT NULL DEFAULT '',
    tel2           TEXT NOT NULL DEFAULT '',
    gsm            TEXT NOT NULL DEFAULT '',
    fax1           TEXT NOT NULL DEFAULT '',
    fax2           TEXT NOT NULL DEFAULT '',
    email          TEXT NOT NULL DEFAULT '',
    vergidairesi   TEXT NOT NULL DEFAULT '',
    vergino        TEXT NOT NULL DEFAULT '',
    yetkili        TEXT NOT NULL DEFAULT '',
    anagrup        TEXT NOT NULL DEFAULT '',
    altgrup        TEXT NOT NULL DEFAULT '',
    ozelkod        TEXT NOT NULL DEFAULT '',
    kod1           TEXT NOT NULL DEFAULT '',
    kod2           TEXT NOT NULL DEFAULT '',
    kod3           TEXT NOT NULL DEFAULT '',
    kod4           TEXT NOT NULL DEFAULT '',
    kod5           TEXT NOT NULL DEFAULT '',
    vade           INTEGER NOT NULL DEFAULT 0,  -- payment term in days
    vadekontrolgun INTEGER NOT NULL DEFAULT 0,
    vadekontrolay  INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX cariler_satici ON cariler (saticino);

-- Users; types: 1 salesperson, 2 salesperson with price rights, 3 customer, 4 customer without campaigns.
-- Version 2 replaces the clear password by its hash.
CREATE TABLE kullanicilar (
    kullanicino INTEGER PRIMARY KEY,
    adi         TEXT NOT NULL UNIQUE,
    sifre       TEXT NOT NULL,
    musteritipi INTEGER NOT NULL CHECK (musteritipi BETWEEN 1 AND 4),
    carino      INTEGER REFERENCES cariler,
    saticino    INTEGER REFERENCES saticilar,
    mail        TEXT NOT NULL DEFAULT '',
    aktif       INTEGER NOT NULL DEFAULT 1 CHECK (aktif IN (0, 1)),
    CHECK (musteritipi IN (1, 2) OR carino IS NOT NULL)
);
CREATE INDEX kullanicilar_cari ON kullanicilar (carino);

-- Workstations allowed to sign in, each for one user.
CREATE TABLE is_istasyonlari (
    bilgisayarid TEXT PRIMARY KEY,
    kullanicino  INTEGER NOT NULL REFERENCES kullanicilar,
    kayit_zamani TEXT NOT NULL,
    kaynak       TEXT NOT NULL DEFAULT ''  -- demo, yonetici, otomatik
) WITHOUT ROWID;

-- Vehicle makes and models the parts fit; main groups; part makers.
CREATE TABLE markalar (
    markano INTEGER PRIMARY KEY,
    adi     TEXT NOT NULL UNIQUE
);
CREATE TABLE modeller (
    modelno INTEGER PRIMARY KEY,
    markano INTEGER NOT NULL REFERENCES markalar,
    adi     TEXT NOT NULL
);
CREATE TABLE anagruplar (
    grupno INTEGER PRIMARY KEY,
    adi    TEXT NOT NULL UNIQUE
);
CREATE TABLE ureticiler (
    ureticino INTEGER PRIMARY KEY,
    adi       TEXT NOT NULL UNIQUE
);

CREATE TABLE resimler (
    resimno INTEGER PRIMARY KEY,
    veri    BLOB NOT NULL
);

CREATE TABLE stoklar (
    stokno          INTEGER PRIMARY KEY,
    barkod          TEXT NOT NULL,              -- the part's main number
    uretici_kodu    TEXT NOT NULL DEFAULT '',
    finish_kod      TEXT NOT NULL DEFAULT '',
    adi             TEXT NOT NULL,
    diger_adi       TEXT NOT NULL DEFAULT '',
    oem1            TEXT NOT NULL DEFAULT '',
    oem2            TEXT NOT NULL DEFAULT '',
    oem3            TEXT NOT NULL DEFAULT '',
    oem4            TEXT NOT NULL DEFAULT '',
    oemno           TEXT NOT NULL DEFAULT '',
    barkod_barkodno TEXT NOT NULL DEFAULT '',   -- EAN barcode
    dpkod           TEXT NOT NULL DEFAULT '',   -- shelf
    pkod            TEXT NOT NULL DEFAULT '',   -- price group
    birim           TEXT NOT NULL DEFAULT 'ADET',
    markano         INTEGER REFERENCES markalar,
    modelno         INTEGER REFERENCES modeller,
    anagrupno       INTEGER REFERENCES anagruplar,
    ureticino       INTEGER REFERENCES ureticiler,
    ozelkod         TEXT NOT NULL DEFAULT '',
    durum           INTEGER NOT NULL DEFAULT 0 CHECK (durum BETWEEN 0 AND 5),
    depo2           INTEGER NOT NULL DEFAULT 0 CHECK (depo2 IN (0, 1)),
    kalan           REAL NOT NULL DEFAULT 0,
    alinan_siparis  REAL NOT NULL DEFAULT 0,
    verilen_siparis REAL NOT NULL DEFAULT 0,
    kdv             INTEGER NOT NULL DEFAULT 20,
    liste_fiyati    REAL NOT NULL DEFAULT 0,
    yeni            INTEGER NOT NULL DEFAULT 0 CHECK (yeni IN (0, 1)),
    eklenme_tarihi  TEXT NOT NULL,
    resimno         INTEGER REFERENCES resimler,
    aktif           INTEGER NOT NULL DEFAULT 1 CHECK (aktif IN (0, 1))
);
CREATE INDEX stoklar_barkod ON stoklar (barkod);
CREATE INDEX stoklar_yeni ON stoklar (yeni) WHERE yeni = 1;

-- Further barcodes of a part.
CREATE TABLE stok_barkodlari (
    barkod TEXT PRIMARY KEY,
    stokno INTEGER NOT NULL REFERENCES stoklar
) WITHOUT ROWID;
CREATE INDEX stok_barkodlari_stok ON stok_barkodlari (stokno);

-- The parts search: one trigram index over every code, OE number, barcode and name of a part,
-- folded (dovrek_arama), kept current by triggers; rowid is the part's stokno.
CREATE VIRTUAL TABLE stok_ara USING fts5(metin, tokenize = 'trigram', columnsize = 0);
CREATE VIEW stok_ara_metni (stokno, metin) AS
    SELECT s.stokno, dovrek_arama(s.barkod, s.uretici_kodu, s.finish_kod, s.adi, s.diger_adi, s.oem1, s.oem2, s.oem3,
        s.oem4, s.oemno, s.barkod_barkodno, (SELECT group_concat(b.barkod, '|') FROM stok_barkodlari b WHERE b.stokno = s.stokno))
    FROM stoklar s;
CREATE TRIGGER stoklar_ara_ekle AFTER INSERT ON stoklar BEGIN
    INSERT INTO stok_ara (rowid, metin) SELECT stokno, metin FROM stok_ara_metni WHERE stokno = new.stokno;
END;
CREATE TRIGGER stoklar_ara_degistir AFTER UPDATE OF stokno, barkod, uretici_kodu, finish_kod, adi, diger_adi, oem1, oem2,
    oem3, oem4, oemno, barkod_barkodno ON stoklar BEGIN
    DELETE FROM stok_ara WHERE rowid = old.stokno;
    INSERT INTO stok_ara (rowid, metin) SELECT stokno, metin FROM stok_ara_metni WHERE stokno = new.stokno;
END;
CREATE TRIGGER stoklar_ara_sil AFTER DELETE ON stoklar BEGIN
    DELETE FROM stok_ara WHERE rowid = old.stokno;
END;
CREATE TRIGGER stok_barkodlari_ara_ekle AFTER INSERT ON stok_barkodlari BEGIN
    UPDATE stoklar SET barkod = barkod WHERE stokno = new.stokno;
END;
CREATE TRIGGER stok_barkodlari_ara_sil AFTER DELETE ON stok_barkodlari BEGIN
    UPDATE stoklar SET barkod = barkod WHERE stokno = old.stokno;
END;

-- Discount rates of an account, applied one after the other. markano/anagrupno 0 means any;
-- the most specific row wins (make and group, then make, then group, then the account's default).
CREATE TABLE cari_iskontolari (
    carino    INTEGER NOT NULL REFERENCES cariler,
    markano   INTEGER NOT NULL DEFAULT 0,
    anagrupno INTEGER NOT NULL DEFAULT 0,
    ind1      REAL NOT NULL DEFAULT 0 CHECK (ind1 BETWEEN 0 AND 100),
    ind2      REAL NOT NULL DEFAULT 0 CHECK (ind2 BETWEEN 0 AND 100),
    ind3      REAL NOT NULL DEFAULT 0 CHECK (ind3 BETWEEN 0 AND 100),
    ind4      REAL NOT NULL DEFAULT 0 CHECK (ind4 BETWEEN 0 AND 100),
    PRIMARY KEY (carino, markano, anagrupno)
) WITHOUT ROWID;

CREATE TABLE kampanyalar (
    kampanyano INTEGER PRIMARY KEY,
    adi        TEXT NOT NULL,
    baslangic  TEXT NOT NULL,  -- dates, inclusive
    bitis      TEXT NOT NULL,
    aktif      INTEGER NOT NULL DEFAULT 1 CHECK (aktif IN (0, 1))
);
CREATE TABLE kampanya_fiyatlari (
    kampanyano INTEGER NOT NULL REFERENCES kampanyalar,
    stokno     INTEGER NOT NULL REFERENCES stoklar,
    fiyat      REAL NOT NULL CHECK (fiyat > 0),
    PRIMARY KEY (kampanyano, stokno)
) WITHOUT ROWID;
CREATE INDEX kampanya_fiyatlari_stok ON kampanya_fiyatlari (stokno);

-- The basket of each account lives here, never on the client.
CREATE TABLE sepet (
    sepetno        INTEGER PRIMARY KEY,
    carino         INTEGER NOT NULL REFERENCES cariler,
    stokno         INTEGER NOT NULL REFERENCES stoklar,
    barkod         TEXT NOT NULL DEFAULT '',
    stokadi        TEXT NOT NULL DEFAULT '',
    miktar         REAL NOT NULL CHECK (miktar > 0),
    birimfiyat     REAL NOT NULL DEFAULT 0,
    ind1           REAL NOT NULL DEFAULT 0,
    ind2           REAL NOT NULL DEFAULT 0,
    ind3           REAL NOT NULL DEFAULT 0,
    ind4           REAL NOT NULL DEFAULT 0,
    kdv            REAL NOT NULL DEFAULT 0,
    kampanyali     INTEGER NOT NULL DEFAULT 0,
    sec            INTEGER NOT NULL DEFAULT 1 CHECK (sec IN (0, 1)),
    verenid        INTEGER REFERENCES kullanicilar,
    eklenme_zamani TEXT NOT NULL,
    aciklama       TEXT NOT NULL DEFAULT ''
);
-- One line per part and account: adding a part that is already there adds to its quantity.
CREATE UNIQUE INDEX sepet_cari_stok ON sepet (carino, stokno);

CREATE TABLE teslim_sekilleri (
    teslimno INTEGER PRIMARY KEY,
    adi      TEXT NOT NULL,
    sira     INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE gonderim_secenekleri (
    secenekno INTEGER PRIMARY KEY,
    adi       TEXT NOT NULL,
    sira      INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE kargo_firmalari (
    firmano   INTEGER PRIMARY KEY,
    secenekno INTEGER NOT NULL REFERENCES gonderim_secenekleri,
    adi       TEXT NOT NULL,
    uyari     TEXT NOT NULL DEFAULT '',
    sira      INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX kargo_firmalari_secenek ON kargo_firmalari (secenekno);

-- Order states: 1 alındı, 2 görüldü, 3 onaylandı, 4 parçalı hazırlandı, 5 hazırlandı, 6 sevk edildi, 9 iptal.
CREATE TABLE siparisler (
    siparisno   INTEGER PRIMARY KEY,
    carino      INTEGER NOT NULL REFERENCES cariler,
    tarih       TEXT NOT NULL,
    teslimno    INTEGER REFERENCES teslim_sekilleri,
    secenekno   INTEGER REFERENCES gonderim_secenekleri,
    firmano     INTEGER REFERENCES kargo_firmalari,
    aciklama    TEXT NOT NULL DEFAULT '',  -- the customer's note
    verenid     INTEGER REFERENCES kullanicilar,
    durum       INTEGER NOT NULL DEFAULT 1,
    bizim_mesaj TEXT NOT NULL DEFAULT '',
    satici_notu TEXT NOT NULL DEFAULT ''
);
CREATE INDEX siparisler_cari ON siparisler (carino, tarih);

CREATE TABLE siparis_satirlari (
    satirno        INTEGER PRIMARY KEY,
    siparisno      INTEGER NOT NULL REFERENCES siparisler,
    sepetno        INTEGER,
    stokno         INTEGER NOT NULL REFERENCES stoklar,
    barkod         TEXT NOT NULL DEFAULT '',
    stokadi        TEXT NOT NULL DEFAULT '',
    miktar         REAL NOT NULL CHECK (miktar > 0),
    teslim_miktari REAL NOT NULL DEFAULT 0,  -- delivered so far
    iptal_miktari  REAL NOT NULL DEFAULT 0,
    birimfiyat     REAL NOT NULL DEFAULT 0,
    ind1           REAL NOT NULL DEFAULT 0,
    ind2           REAL NOT NULL DEFAULT 0,
    ind3           REAL NOT NULL DEFAULT 0,
    ind4           REAL NOT NULL DEFAULT 0,
    kdv            REAL NOT NULL DEFAULT 0,
    kampanyali     INTEGER NOT NULL DEFAULT 0,
    durum          INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX siparis_satirlari_siparis ON siparis_satirlari (siparisno);
CREATE INDEX siparis_satirlari_stok ON siparis_satirlari (stokno);

CREATE TABLE faturalar (
    faturano     INTEGER PRIMARY KEY,
    carino       INTEGER NOT NULL REFERENCES cariler,
    belgeno      TEXT NOT NULL,
    tarih        TEXT NOT NULL,
    vade         TEXT NOT NULL,
    aciklama     TEXT NOT NULL DEFAULT '',
    tutar        REAL NOT NULL DEFAULT 0,  -- before discounts
    indirim      REAL NOT NULL DEFAULT 0,
    kdv_tutari   REAL NOT NULL DEFAULT 0,
    genel_toplam REAL NOT NULL DEFAULT 0
);
CREATE INDEX faturalar_cari ON faturalar (carino);
CREATE TABLE fatura_satirlari (
    satirno    INTEGER PRIMARY KEY,
    faturano   INTEGER NOT NULL REFERENCES faturalar,
    stokno     INTEGER REFERENCES stoklar,
    barkod     TEXT NOT NULL DEFAULT '',
    stokadi    TEXT NOT NULL DEFAULT '',
    miktar     REAL NOT NULL,
    birimfiyat REAL NOT NULL,
    ind1       REAL NOT NULL DEFAULT 0,
    ind2       REAL NOT NULL DEFAULT 0,
    ind3       REAL NOT NULL DEFAULT 0,
    ind4       REAL NOT NULL DEFAULT 0,
    kdv        REAL NOT NULL DEFAULT 0,
    tutar      REAL NOT NULL  -- net, before VAT
);
CREATE INDEX fatura_satirlari_fatura ON fatura_satirlari (faturano);

CREATE TABLE tahsilatlar (
    tahsilatno INTEGER PRIMARY KEY,
    carino     INTEGER NOT NULL REFERENCES cariler,
    belgeno    TEXT NOT NULL,
    tarih      TEXT NOT NULL,
    tur        TEXT NOT NULL,  -- NAKİT, KREDİ KARTI, HAVALE, ÇEK
    tutar      REAL NOT NULL CHECK (tutar > 0),
    aciklama   TEXT NOT NULL DEFAULT ''
);
CREATE INDEX tahsilatlar_cari ON tahsilatlar (carino);
-- Card-payment receipts.
CREATE TABLE sanalpos_dekontlari (
    sanalposno INTEGER PRIMARY KEY,
    tahsilatno INTEGER NOT NULL UNIQUE REFERENCES tahsilatlar,
    pdf        BLOB NOT NULL
);

-- The statement: every movement of an account with its debit or credit.
CREATE TABLE cari_hareketler (
    hareketno  INTEGER PRIMARY KEY,
    carino     INTEGER NOT NULL REFERENCES cariler,
    tarih      TEXT NOT NULL,
    vade       TEXT NOT NULL,
    tur        TEXT NOT NULL,  -- DEVİR, FATURA, TAHSİLAT, İADE
    belgeno    TEXT NOT NULL DEFAULT '',
    aciklama   TEXT NOT NULL DEFAULT '',
    borc       REAL NOT NULL DEFAULT 0,
    alacak     REAL NOT NULL DEFAULT 0,
    faturano   INTEGER REFERENCES faturalar,
    tahsilatno INTEGER REFERENCES tahsilatlar
);
CREATE INDEX cari_hareketler_cari ON cari_hareketler (carino, tarih);

CREATE TABLE belgeler (
    belgeno  INTEGER PRIMARY KEY,
    adi      TEXT NOT NULL,  -- file name offered for saving
    aciklama TEXT NOT NULL DEFAULT '',
    tarih    TEXT NOT NULL,
    icerik   BLOB NOT NULL
);

-- Announcements (the Duyurular tab) and opening advertisements; resim holds the picture file,
-- arama the action: #KAMPANYA#, #YENİ# or a stock search text.
CREATE TABLE duyurular (
    duyuruno INTEGER PRIMARY KEY,
    baslik   TEXT NOT NULL DEFAULT '',
    resim    BLOB,
    arama    TEXT NOT NULL DEFAULT '',
    sira     INTEGER NOT NULL DEFAULT 0,
    aktif    INTEGER NOT NULL DEFAULT 1 CHECK (aktif IN (0, 1))
);
CREATE TABLE acilis_reklamlari (
    reklamno INTEGER PRIMARY KEY,
    baslik   TEXT NOT NULL DEFAULT '',
    resim    BLOB,
    arama    TEXT NOT NULL DEFAULT '',
    sira     INTEGER NOT NULL DEFAULT 0,
    aktif    INTEGER NOT NULL DEFAULT 1 CHECK (aktif IN (0, 1))
);

-- Banner pictures by place: 1 header, 2 top strip (GIF), 3 bottom strip (Windows bitmap).
CREATE TABLE bannerlar (
    yer   INTEGER PRIMARY KEY CHECK (yer IN (1, 2, 3)),
    resim BLOB NOT NULL,
    aktif INTEGER NOT NULL DEFAULT 1 CHECK (aktif IN (0, 1))
);

-- Mails the clients ask the distributor to receive (access requests, free mails); sent by others.
CREATE TABLE giden_mailler (
    mailno       INTEGER PRIMARY KEY,
    zaman        TEXT NOT NULL,
    tur          TEXT NOT NULL,
    bilgisayarid TEXT NOT NULL DEFAULT '',
    konu         TEXT NOT NULL DEFAULT '',
    icerik       TEXT NOT NULL DEFAULT ''
);
)SQL";

// Version 2: who is calling. Passwords are kept only as Argon2id hashes; sessions and sign-in
// attempt counters live here so that several server processes share them; basket line numbers
// are never handed out twice (a stale number must not reach another part or account).
constexpr const char *kVersion2 = R"SQL(
ALTER TABLE kullanicilar ADD COLUMN password_hash TEXT NOT NULL DEFAULT '';

-- Only the SHA-256 of a session's token is kept; times are seconds since 1970.
CREATE TABLE sessions (
    token_hash  BLOB PRIMARY KEY,
    user_no     INTEGER NOT NULL REFERENCES kullanicilar ON DELETE CASCADE,
    workstation TEXT NOT NULL,
    created     INTEGER NOT NULL,
    last_used   INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX sessions_user ON sessions (user_no);

-- Failed sign-ins and unknown-workstation lookups, per workstation and per address.
CREATE TABLE sign_in_attempts (
    counter_key TEXT PRIMARY KEY,
    window_end  INTEGER NOT NULL,
    attempts    INTEGER NOT NULL
) WITHOUT ROWID;

ALTER TABLE sepet RENAME TO sepet_v1;
DROP INDEX sepet_cari_stok;
CREATE TABLE sepet (
    sepetno        INTEGER PRIMARY KEY AUTOINCREMENT,
    carino         INTEGER NOT NULL REFERENCES cariler,
    stokno         INTEGER NOT NULL REFERENCES stoklar,
    barkod         TEXT NOT NULL DEFAULT '',
    stokadi        TEXT NOT NULL DEFAULT '',
    miktar         REAL NOT NULL CHECK (miktar > 0),
    birimfiyat     REAL NOT NULL DEFAULT 0,
    ind1           REAL NOT NULL DEFAULT 0,
    ind2           REAL NOT NULL DEFAULT 0,
    ind3           REAL NOT NULL DEFAULT 0,
    ind4           REAL NOT NULL DEFAULT 0,
    kdv            REAL NOT NULL DEFAULT 0,
    kampanyali     INTEGER NOT NULL DEFAULT 0,
    sec            INTEGER NOT NULL DEFAULT 1 CHECK (sec IN (0, 1)),
    verenid        INTEGER REFERENCES kullanicilar,
    eklenme_zamani TEXT NOT NULL,
    aciklama       TEXT NOT NULL DEFAULT ''
);
INSERT INTO sepet SELECT * FROM sepet_v1;
DROP TABLE sepet_v1;
CREATE UNIQUE INDEX sepet_cari_stok ON sepet (carino, stokno);
-- Numbers already ordered are not handed out again either.
INSERT INTO sqlite_sequence (name, seq) SELECT 'sepet', 0 WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'sepet');
UPDATE sqlite_sequence SET seq = MAX(seq, (SELECT COALESCE(MAX(sepetno), 0) FROM siparis_satirlari)) WHERE name = 'sepet';
)SQL";

// Version 3: order balances. A balance line keeps the price it was ordered at when a salesperson
// with price rights changes it; every change of a balance (cancel, new quantity, new price) is
// logged with who made it.
constexpr const char *kVersion3 = R"SQL(
ALTER TABLE siparis_satirlari ADD COLUMN ilkfiyat REAL; -- the price before the first change; NULL: never changed

CREATE TABLE balance_changes (
    change_no   INTEGER PRIMARY KEY,
    line_no     INTEGER NOT NULL REFERENCES siparis_satirlari,
    changed_at  TEXT NOT NULL,
    user_no     INTEGER NOT NULL REFERENCES kullanicilar,
    kind        TEXT NOT NULL CHECK (kind IN ('cancel', 'balance', 'price')),
    old_balance REAL NOT NULL,
    new_balance REAL NOT NULL,
    old_price   REAL NOT NULL,
    new_price   REAL NOT NULL,
    old_rate    REAL NOT NULL,
    new_rate    REAL NOT NULL
);
CREATE INDEX balance_changes_line ON balance_changes (line_no);
)SQL";

// Version 4: card payments keep what their receipt shows, and the server renders the receipt
// when it is asked for, so no stored PDF goes stale. Only the card's last four digits are kept.
// Statement movements may also be returns invoices (İADE) and payments to the dealer (TEDİYE).
constexpr const char *kVersion4 = R"SQL(
ALTER TABLE sanalpos_dekontlari RENAME TO sanalpos_dekontlari_v2;
CREATE TABLE sanalpos_dekontlari (
    sanalposno   INTEGER PRIMARY KEY,
    tahsilatno   INTEGER NOT NULL UNIQUE REFERENCES tahsilatlar,
    kart_sahibi  TEXT NOT NULL DEFAULT '',
    kart_son4    TEXT NOT NULL DEFAULT '' CHECK (kart_son4 = '' OR kart_son4 GLOB '[0-9][0-9][0-9][0-9]'),
    onay_kodu    TEXT NOT NULL DEFAULT '',
    islem_zamani TEXT NOT NULL DEFAULT ''
);
INSERT INTO sanalpos_dekontlari (sanalposno, tahsilatno) SELECT sanalposno, tahsilatno FROM sanalpos_dekontlari_v2;
DROP TABLE sanalpos_dekontlari_v2;
CREATE INDEX cari_hareketler_tahsilat ON cari_hareketler (tahsilatno);
)SQL";

// Version 5: a document may lie as a file in the server's document folder (`dosya`, a plain file
// name there), sent from disk however large; `icerik` then stays empty. The outbox keeps each
// mail's delivery: when it went, how often it was tried, when to try again, the last failure.
constexpr const char *kVersion5 = R"SQL(
ALTER TABLE belgeler ADD COLUMN dosya TEXT NOT NULL DEFAULT '';
ALTER TABLE giden_mailler ADD COLUMN gonderildi TEXT;
ALTER TABLE giden_mailler ADD COLUMN deneme INTEGER NOT NULL DEFAULT 0;
ALTER TABLE giden_mailler ADD COLUMN sonraki_deneme TEXT NOT NULL DEFAULT '';
ALTER TABLE giden_mailler ADD COLUMN son_hata TEXT NOT NULL DEFAULT '';
CREATE INDEX giden_mailler_bekleyen ON giden_mailler (gonderildi, sonraki_deneme);
)SQL";

// Version 6: every code of a part (main, producer, finish, OE numbers, EAN and further barcodes),
// folded as the parts search folds it, one row each under the code: an exact code is one B-tree
// lookup instead of a search of the text index. Kept by triggers: before a part's codes change the
// ones it has go, after it the ones it has then come back. The folded pieces hold only letters and
// digits, so they make a JSON array as they are. The search index also follows a further barcode
// that is changed or moved to another part (before, only added and removed ones).
constexpr const char *kVersion6 = R"SQL(
CREATE TABLE part_codes (
    code   TEXT NOT NULL,
    stokno INTEGER NOT NULL,
    PRIMARY KEY (code, stokno)
) WITHOUT ROWID;
CREATE VIEW part_code_list (stokno, code) AS
    SELECT s.stokno, c.value
    FROM stoklar s, json_each('["' || replace(dovrek_arama(s.barkod, s.uretici_kodu, s.finish_kod, s.oem1, s.oem2, s.oem3,
        s.oem4, s.oemno, s.barkod_barkodno, (SELECT group_concat(b.barkod, '|') FROM stok_barkodlari b WHERE b.stokno = s.stokno)),
        '|', '","') || '"]') c
    WHERE c.value <> '';
CREATE TRIGGER part_codes_part_inserted AFTER INSERT ON stoklar BEGIN
    INSERT OR IGNORE INTO part_codes (code, stokno) SELECT code, stokno FROM part_code_list WHERE stokno = new.stokno;
END;
CREATE TRIGGER part_codes_part_changing BEFORE UPDATE OF stokno, barkod, uretici_kodu, finish_kod, oem1, oem2, oem3, oem4,
    oemno, barkod_barkodno ON stoklar BEGIN
    DELETE FROM part_codes WHERE stokno = old.stokno AND code IN (SELECT code FROM part_code_list WHERE stokno = old.stokno);
END;
CREATE TRIGGER part_codes_part_changed AFTER UPDATE OF stokno, barkod, uretici_kodu, finish_kod, oem1, oem2, oem3, oem4,
    oemno, barkod_barkodno ON stoklar BEGIN
    INSERT OR IGNORE INTO part_codes (code, stokno) SELECT code, stokno FROM part_code_list WHERE stokno = new.stokno;
END;
CREATE TRIGGER part_codes_part_deleting BEFORE DELETE ON stoklar BEGIN
    DELETE FROM part_codes WHERE stokno = old.stokno AND code IN (SELECT code FROM part_code_list WHERE stokno = old.stokno);
END;
CREATE TRIGGER part_codes_barcode_inserted AFTER INSERT ON stok_barkodlari BEGIN
    INSERT OR IGNORE INTO part_codes (code, stokno) SELECT code, stokno FROM part_code_list WHERE stokno = new.stokno;
END;
CREATE TRIGGER part_codes_barcode_changing BEFORE UPDATE ON stok_barkodlari BEGIN
    DELETE FROM part_codes WHERE stokno = old.stokno AND code IN (SELECT code FROM part_code_list WHERE stokno = old.stokno);
END;
CREATE TRIGGER part_codes_barcode_changed AFTER UPDATE ON stok_barkodlari BEGIN
    INSERT OR IGNORE INTO part_codes (code, stokno) SELECT code, stokno FROM part_code_list WHERE stokno IN (old.stokno, new.stokno);
END;
CREATE TRIGGER part_codes_barcode_deleting BEFORE DELETE ON stok_barkodlari BEGIN
    DELETE FROM part_codes WHERE stokno = old.stokno AND code IN (SELECT code FROM part_code_list WHERE stokno = old.stokno);
END;
CREATE TRIGGER part_codes_barcode_deleted AFTER DELETE ON stok_barkodlari BEGIN
    INSERT OR IGNORE INTO part_codes (code, stokno) SELECT code, stokno FROM part_code_list WHERE stokno = old.stokno;
END;
CREATE TRIGGER stok_barkodlari_ara_degistir AFTER UPDATE ON stok_barkodlari BEGIN
    UPDATE stoklar SET barkod = barkod WHERE stokno IN (old.stokno, new.stokno);
END;
)SQL";

// The clear passwords of version 1 become hashes; then the clear column goes.
void hashClearPasswords(Db &db)
{
    // All rows are read first, and the query is closed by its scope before any password is
    // written, so no read cursor over kullanicilar stays open while the same table is updated.
    std::vector<std::pair<int, QString>> users;
    {
        auto q = db.query("SELECT kullanicino, sifre FROM kullanicilar");
        while (q.next())
            users.emplace_back(q.toInt(0), q.toString(1));
    }
    // This runs after the version 2 script, which added the password_hash column. Every row is
    // converted, active or not, since the read above has no condition.
    for (const auto &[user, password] : users)
        setUserPassword(db, user, password);
    // The clear column goes only after every user has been handled. If any call throws, the drop
    // is never reached and ensureSchema never gets to its commit.
    db.execScript("ALTER TABLE kullanicilar DROP COLUMN sifre;");
}

} // namespace

// Empties part_codes and refills it from part_code_list, the same view the version 6 triggers
// read, so a rebuilt table matches what the triggers would keep. It is needed once at version 6,
// because those triggers fire only on later inserts, updates and deletes and never see parts
// stored before. The SELECT carries WHERE true because SQLite cannot otherwise tell an upsert's ON
// CONFLICT from a join's ON after INSERT … SELECT.
void rebuildPartCodes(Db &db)
{
    // Sorted, the rows go to the end of the tree one after the other; a part's codes that fold
    // alike lie next to each other and the conflict drops the second.
    db.execScript("DELETE FROM part_codes;"
                  "INSERT INTO part_codes (code, stokno) SELECT code, stokno FROM part_code_list WHERE true "
                  "ORDER BY code, stokno ON CONFLICT DO NOTHING;");
}

namespace {

// One schema step: the SQL that takes the database from the previous version to this one, and an
// optional C++ step run after it in the same transaction.
struct Migration {
    // Recorded in sema_surumu once the step has run; schemaVersion reports the largest recorded
    // number.
    int version;
    const char *script;
    void (*after)(Db &) = nullptr; // what SQL alone cannot do
};

// Applied in array order, so entries must stay ascending, and a new version goes at the end with a
// script that starts from the tables of the one before. The scripts depend on that order: version
// 2 rebuilds sepet from the version 1 table, and version 4 rebuilds sanalpos_dekontlari keeping
// only its two numbers. Versions 1 and 6 create views and triggers that call dovrek_arama, which
// is not an SQLite built-in, so it must be defined on the connection before they run.
const Migration kMigrations[] = {{1, kVersion1}, {2, kVersion2, hashClearPasswords}, {3, kVersion3}, {4, kVersion4}, {5, kVersion5}, {6, kVersion6, rebuildPartCodes}};

// Reports whether a base table of that name exists, asking the catalog of the engine in use:
// sqlite_master on SQLite, or information_schema limited to the current schema on PostgreSQL.
// Views and indexes do not count.
bool tableExists(Db &db, const char *name)
{
    auto q = db.query(db.engine() == Engine::PostgreSQL
            ? "SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() AND table_name = ?"
            : "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    // The name is bound as a parameter, not spliced into the SQL text.
    q.args(name);
    // Any returned row means the table exists.
    return q.next();
}

} // namespace

// Returns 0 for a database that has no sema_surumu table. ensureSchema takes 0 as an empty
// database and builds it from version 1 on SQLite, or whole on PostgreSQL.
int schemaVersion(Db &db)
{
    if (!tableExists(db, "sema_surumu"))
        return 0;
    // SQLite keeps one row per applied version, so the current version is the largest, not the
    // last inserted.
    auto q = db.query("SELECT MAX(surum) FROM sema_surumu");
    return q.next() ? q.toInt(0) : 0;
}

// Brings the database up to version, never past it and never down: a stored version at or above
// version returns with nothing done. Example on SQLite: a database at 2 asked for 6 runs steps 3,
// 4, 5 and 6 and inserts four rows; asked for 3, it runs only step 3.
void ensureSchema(Db &db, int version)
{
    // The version is read and every step is written in one transaction, and commit is reached only
    // after the last step, so a throw part way leaves no step committed.
    Transaction t(db);
    const int current = schemaVersion(db);
    // This check comes before the early return, so a database from a newer server is refused even
    // when a lower version is asked for.
    if (current > kSchemaVersion)
        throw DbError("the database has schema version " + std::to_string(current) + ", newer than this server ("
                      + std::to_string(kSchemaVersion) + ")");
    if (current >= version)
        return;
    // On PostgreSQL the version argument only decides whether anything is done; the schema built
    // always records kSchemaVersion.
    if (db.engine() == Engine::PostgreSQL) {
        // PostgreSQL storage began at the current version: it is made whole, never migrated.
        if (current != 0)
            throw DbError("the PostgreSQL database has schema version " + std::to_string(current) + "; this server makes only new ones");
        // postgresSchema() must describe exactly kSchemaVersion, since that is the number recorded
        // for it.
        db.execScript(postgresSchema());
        // A single row is stored here, where SQLite gets one row per step; schemaVersion reads
        // both the same way through MAX.
        db.query("INSERT INTO sema_surumu (surum) VALUES (?)").args(kSchemaVersion).exec();
        t.commit();
        return;
    }
    // Example: with current 4 and version 6, steps 1 to 4 are skipped as applied, and 5 and 6 run
    // in that order.
    for (const Migration &m : kMigrations) {
        if (m.version <= current || m.version > version)
            continue;
        // A script holds many statements, so it goes through execScript rather than query.
        db.execScript(m.script);
        // The C++ step sees the tables its own script has just made; hashClearPasswords relies on
        // the new password column.
        if (m.after)
            m.after(db);
        // Each version is recorded right after its step, inside the same transaction, so a version
        // row is committed only together with its step and every step before it.
        auto q = db.query("INSERT INTO sema_surumu (surum) VALUES (?)");
        q.args(m.version).exec();
    }
    // Committing here makes every step of this call permanent together.
    t.commit();
}

} // namespace dovrek::server
