/*
 * Tests the server's account statement, balance, invoice, collection and card-receipt calls
 * against a database seeded for account 10, along with the PDF writer, the card-payment web page
 * and the upgrade of stored receipts from an older schema. Each test builds a fresh Ledger, which
 * runs the seed script and opens the dealer and salesperson sessions. The test then calls server
 * methods through callAs, or sends pages through the service, and checks the returned tables, text
 * or HTTP status. Balances are compared as text formatted from kuruş, so sums that miss zero in
 * doubles still show as exactly zero.
 */
#include "businessfixture.h"
#include "pdftext.h"

#include "appserver/documents/pdfdocument.h"
#include "appserver/storage/ledger.h"
#include "appserver/web/webpages.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTest>

#include <thread>

using namespace dovrek;
using namespace dovrek::server;
using dovrek::test::BusinessFixture;

namespace {

// Account 10 (ÖRNEK OTO, dealer user 1, salesperson user 2): every kind of movement, amounts that
// settle to exactly zero in kuruş, an invoice with two lines, a card collection with its receipt.
constexpr const char *kStatement = R"SQL(
UPDATE cariler SET adi = 'ŞEN & OĞULLARI #2 <b>' WHERE carino = 10;
INSERT INTO faturalar (faturano, carino, belgeno, tarih, vade, tutar, indirim, kdv_tutari, genel_toplam) VALUES
    (1, 10, 'DVR001', '2026-01-10', '2026-03-11', 300, 30, 54, 324),
    (2, 10, 'DVI001', '2026-01-20', '2026-01-20', 100, 0, 20, 120);
INSERT INTO fatura_satirlari (faturano, stokno, barkod, stokadi, miktar, birimfiyat, ind1, kdv, tutar) VALUES
    (1, 1, 'A1', 'FREN BALATASI', 2, 100, 10, 20, 180), (1, 3, 'A3', 'HAVA FİLTRESİ', 1, 100, 10, 20, 90),
    (2, 1, 'A1', 'FREN BALATASI', 1, 100, 0, 20, 100);
INSERT INTO tahsilatlar (tahsilatno, carino, belgeno, tarih, tur, tutar, aciklama) VALUES
    (1, 10, 'TH001', '2026-01-15', 'KREDİ KARTI', 0.20, 'Kart'), (2, 10, 'TD001', '2026-01-25', 'HAVALE', 0.30, 'İade');
INSERT INTO sanalpos_dekontlari (sanalposno, tahsilatno, kart_sahibi, kart_son4, onay_kodu, islem_zamani) VALUES
    (57, 1, 'ŞÜKRÜ ÇAĞLAR', '4242', '123456', '2026-01-15T14:05:00');
INSERT INTO cari_hareketler (hareketno, carino, tarih, vade, tur, belgeno, aciklama, borc, alacak, faturano, tahsilatno) VALUES
    (1, 10, '2026-01-01', '2026-01-01', 'DEVİR', 'DEVİR', 'Devir', 0.10, 0, NULL, NULL),
    (2, 10, '2026-01-10', '2026-03-11', 'FATURA', 'DVR001', 'Satış', 324, 0, 1, NULL),
    (3, 10, '2026-01-15', '2026-01-15', 'TAHSİLAT', 'TH001', 'Kart', 0, 0.20, NULL, 1),
    (4, 10, '2026-01-20', '2026-01-20', 'İADE', 'DVI001', 'İade', 0, 324, 2, NULL),
    (5, 10, '2026-01-25', '2026-01-25', 'TEDİYE', 'TD001', 'Ödeme', 0.30, 0, NULL, 2),
    (6, 10, '2026-01-26', '2026-01-26', 'TAHSİLAT', 'TH002', 'Mahsup', 0, 0.30, NULL, NULL);
)SQL";

// The seed script runs in the constructor before either session is opened, so every test starts
// from the same six movements of account 10 plus whatever BusinessFixture already holds.
struct Ledger : BusinessFixture {
    QByteArray dealer, salesperson;
    Ledger()
    {
        Db db(path);
        db.execScript(kStatement);
        dealer = sessionOf(1);
        salesperson = sessionOf(2);
    }
    // Takes the first value of the answer as a table; the tests then address its columns by name
    // through cell().
    std::shared_ptr<const TableData> table(const QByteArray &token, const QString &method, std::vector<WireValue> params)
    {
        return callAs(token, method, std::move(params)).at(0).toTable();
    }
    // Builds a request the way the web front end would: a non-empty form body gets the URL-encoded
    // content type and an empty one gets none, and a token becomes a bearer Authorization header.
    // Without a token the request is anonymous, which the site tests use to expect 401.
    PageAnswer page(const QByteArray &method, const QString &path, std::vector<std::pair<QString, QString>> query = {},
        const QByteArray &token = {}, const QByteArray &form = {})
    {
        PageRequest r;
        r.method = method;
        r.path = path;
        r.query = std::move(query);
        r.body = form;
        r.contentType = form.isEmpty() ? QByteArray() : QByteArray("application/x-www-form-urlencoded");
        if (!token.isEmpty())
            r.authorization = bearerAuthorization(token);
        return service->page(r);
    }
    // Runs a one-value query on its own connection and gives -1 when no row comes back, so a
    // missing row is never mistaken for a count of zero.
    qint64 count(const char *sql)
    {
        Db db(path);
        auto q = db.query(sql);
        return q.next() ? q.toInt64(0) : -1;
    }
};

// A missing column yields the marker text "<missing>" instead of an index error, so a failed
// comparison shows a readable value.
QString cell(const TableData &t, const char *field, int row)
{
    const int c = t.columnIndex(QString::fromUtf8(field));
    return c < 0 ? QStringLiteral("<missing>") : t.columns[size_t(c)].variantAt(row).toString();
}

// Percent-encodes each value but not the key, and puts & only between pairs. For example, {a, "1
// 2"} and {b, "x"} give a=1%202&b=x.
QByteArray form(std::initializer_list<std::pair<const char *, QString>> fields)
{
    QByteArray out;
    for (const auto &[k, v] : fields)
        out += (out.isEmpty() ? "" : "&") + QByteArray(k) + '=' + QUrl::toPercentEncoding(v);
    return out;
}

} // namespace

class TestAccountStatement : public QObject {
    Q_OBJECT

private slots:
    // Each stored kind maps to the client's label (FATURA to a sales invoice, İADE to a return
    // invoice, both TAHSİLAT rows to one label), rows stay in movement order, and IDNO equals the
    // seeded movement number 1 to 6.
    void statementListsMovementsAsTheClientClassifiesThem()
    {
        Ledger l;
        const auto t = l.table(l.dealer, QStringLiteral("CariEkstreVer"), {WireValue::int32(10)});
        QCOMPARE(t->rowCount, 6);
        const QStringList kinds{"Devir", "Satış Faturası", "Tahsilat", "İade Faturası", "Tediye", "Tahsilat"};
        for (int row = 0; row < 6; ++row) {
            QCOMPARE(cell(*t, "TURADI", row), kinds[row]);
            QCOMPARE(cell(*t, "IDNO", row).toInt(), row + 1);
        }
        for (const char *f : {"CARINO", "TARIH", "EVRAK", "BORC", "ALACAK", "KUR", "BAKIYE", "D", "ACIKLAMA"})
            QVERIFY2(t->columnIndex(QString::fromLatin1(f)) >= 0, f);
        // an amount of 0 travels as an empty cell
        QVERIFY(t->columns[size_t(t->columnIndex("ALACAK"))].isNull(0));
        // Row 1 is the sale invoice, whose debt of 324 is the invoice's genel_toplam.
        QCOMPARE(cell(*t, "BORC", 1).toDouble(), 324.0);
    }

    // 0,10 + 324 − 0,20 − 324 + 0,30 − 0,30 in doubles is not 0; in kuruş it is, in every place.
    void oneBalanceEverywhere()
    {
        Ledger l;
        // Debts total 0,10 + 324 + 0,30 = 324,40 and credits 0,20 + 324 + 0,30 = 324,50, so the
        // balance text is -0,10, with the sign showing that credit exceeds debt.
        QCOMPARE(l.callAs(l.dealer, QStringLiteral("CariDurumVer"), {WireValue::int32(10)}).at(0).toString(), QString("-0,10"));
        Db db(l.path);
        // One more 0,10 debt makes the balance exactly 0 kuruş. accountBalance is compared against
        // the integer 0, and the later text and list checks must agree with it.
        db.execScript("INSERT INTO cari_hareketler (carino, tarih, vade, tur, borc) VALUES (10, '2026-02-01', '2026-02-01', 'FATURA', 0.10)");
        QCOMPARE(accountBalance(db, 10), 0);
        QCOMPARE(l.callAs(l.dealer, QStringLiteral("CariDurumVer"), {WireValue::int32(10)}).at(0).toString(), QString("0,00"));
        // The salesperson's customer search, sent with a null sign-in record and empty text; only
        // its first row is checked, for the same zero balance and an empty DURUM.
        const auto customers = l.table(l.salesperson, QStringLiteral("CariAra"), {WireValue::object(nullptr), WireValue::string(QString())});
        QCOMPARE(cell(*customers, "TLBAKIYE", 0).toDouble(), 0.0);
        QCOMPARE(cell(*customers, "DURUM", 0), QString());
        // nothing owed: no overdue warning, however old the invoice
        QCOMPARE(l.callAs(l.dealer, QStringLiteral("CariVadeGunGecmismiBul"), {WireValue::int32(10)}).at(0).toString(), QString());
    }

    // kurusText splits kuruş into lira and two-digit kuruş with a comma, groups thousands with
    // dots and keeps the sign. For example, 123456789 kuruş is 1.234.567 lira and 89 kuruş, and
    // -10 is -0,10.
    void balanceText_data()
    {
        QTest::addColumn<qint64>("kurus");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0,00";
        QTest::newRow("cents") << qint64(5) << "0,05";
        QTest::newRow("negative") << qint64(-10) << "-0,10";
        QTest::newRow("thousands") << qint64(123456789) << "1.234.567,89";
    }
    void balanceText()
    {
        QFETCH(qint64, kurus);
        QFETCH(QString, text);
        QCOMPARE(kurusText(kurus), text);
    }

    // FaturaGetir takes the account and a movement number (2, the sale movement), not an invoice
    // number. The first line's gross of 2 × 100 = 200 less its 10% discount of 20 gives the net
    // 180. VADE 60 is the day count between the seeded invoice's date and its due date.
    void invoiceLinesAndTotals()
    {
        Ledger l;
        const auto lines = l.table(l.dealer, QStringLiteral("FaturaGetir"), {WireValue::int32(10), WireValue::int32(2)});
        QCOMPARE(lines->rowCount, 2);
        QCOMPARE(cell(*lines, "STOKADI", 1), QString("HAVA FİLTRESİ"));
        QCOMPARE(cell(*lines, "STOKHAR_MIKTAR", 0).toDouble(), 2.0);
        QCOMPARE(cell(*lines, "STOKHAR_TLTUTAR", 0).toDouble(), 200.0);
        QCOMPARE(cell(*lines, "STOKHAR_TOPLAMINDIRIM", 0).toDouble(), 20.0);
        QCOMPARE(cell(*lines, "STOKHAR_NETTLTUTAR", 0).toDouble(), 180.0);
        QCOMPARE(cell(*lines, "EVRAKNO", 0), QString("DVR001"));
        QCOMPARE(cell(*lines, "STOKHAR_HAREKETTIPI2", 0), QString("Satış Faturası"));
        QCOMPARE(cell(*lines, "STOKHAR_VADE", 0).toInt(), 60);
        QCOMPARE(cell(*lines, "SATICIADI", 0), QString("AYŞE KAYA"));
        // The totals for the same movement: TOPLAM 300 less the indirim of 30 gives the MATRAH of
        // 270, and adding the kdv of 54 gives 324.
        const auto totals = l.table(l.dealer, QStringLiteral("FaturaAltGetir"), {WireValue::int32(2)});
        QCOMPARE(totals->rowCount, 1);
        QCOMPARE(cell(*totals, "TOPLAM", 0).toDouble(), 300.0);
        QCOMPARE(cell(*totals, "MATRAH", 0).toDouble(), 270.0);
        QCOMPARE(cell(*totals, "KDVDAHIL", 0).toDouble(), 324.0);
        // a movement that is not an invoice has none
        QCOMPARE(l.table(l.dealer, QStringLiteral("FaturaGetir"), {WireValue::int32(10), WireValue::int32(3)})->rowCount, 0);
    }

    // Naming one's own account does not reach another account's movement.
    void anotherAccountsMovementIsNotReachedThroughOnesOwn()
    {
        Ledger l;
        Db db(l.path);
        // Account 11 is activated and given movement 50, which points at invoice 1 of account 10's
        // data. A session of account 11 must still reach none of account 10's invoice lines,
        // totals, collection or receipt.
        db.execScript("UPDATE cariler SET aktif = 1 WHERE carino = 11;"
                      "INSERT INTO cari_hareketler (hareketno, carino, tarih, vade, tur, borc, faturano) VALUES (50, 11, '2026-01-01', '2026-01-01', 'FATURA', 324, 1);");
        const QByteArray other = l.sessionOf(4); // the dealer of account 11
        QCOMPARE(l.table(other, QStringLiteral("FaturaGetir"), {WireValue::int32(11), WireValue::int32(2)})->rowCount, 0);
        QCOMPARE(l.table(other, QStringLiteral("FaturaAltGetir"), {WireValue::int32(2)})->rowCount, 0);
        QCOMPARE(l.table(other, QStringLiteral("Tahsilat"), {WireValue::int32(3)})->rowCount, 0);
        // For a receipt outside the session's account, the call answers with an empty stream
        // rather than raising an error.
        QCOMPARE(l.callAs(other, QStringLiteral("SAnalPosPdfVer"), {WireValue::int32(57)}).at(1).toStream().size(), 0);
        // and account 10's dealer reads its own invoice rows only for its own movements
        QCOMPARE(l.table(l.dealer, QStringLiteral("FaturaGetir"), {WireValue::int32(10), WireValue::int32(50)})->rowCount, 0);
    }

    // Tahsilat takes a movement number. Movement 3 is the card collection, and it is joined to its
    // receipt so that the receipt's approval code comes back as Ref.
    void collectionAndItsReceiptNumber()
    {
        Ledger l;
        const auto t = l.table(l.dealer, QStringLiteral("Tahsilat"), {WireValue::int32(3)});
        QCOMPARE(t->rowCount, 1);
        QCOMPARE(cell(*t, "Türü", 0), QString("Tahsilat"));
        QCOMPARE(cell(*t, "Cins", 0), QString("KREDİ KARTI"));
        QCOMPARE(cell(*t, "Tutar", 0).toDouble(), 0.2);
        QCOMPARE(cell(*t, "Ref", 0), QString("123456"));
        const auto sirano = [&](int idno) {
            return l.callAs(l.dealer, QStringLiteral("SanalposSiranoVer"), {WireValue::int32(idno)}).at(0).toInt32();
        };
        QCOMPARE(sirano(3), 57);
        QCOMPARE(sirano(5), 0); // a payment to the dealer, no card
        // Movement 5 has no card receipt, yet it still returns its collection row.
        QCOMPARE(l.table(l.dealer, QStringLiteral("Tahsilat"), {WireValue::int32(5)})->rowCount, 1);
    }

    void receiptIsARealDocumentWithTurkishText()
    {
        // pdfText relies on the external pdftotext tool, so the test fails with an install hint
        // rather than passing without it.
        QVERIFY2(test::pdfTextAvailable(), "pdftotext (poppler-utils) is missing: scripts/install-deps.sh");
        Ledger l;
        const auto answer = l.callAs(l.dealer, QStringLiteral("SAnalPosPdfVer"), {WireValue::int32(57)});
        const QByteArray pdf = answer.at(1).toStream();
        // The answer is a length followed by the bytes, and the length must match the stream
        // exactly.
        QCOMPARE(answer.at(0).toInt64(), qint64(pdf.size()));
        QVERIFY(pdf.startsWith("%PDF-"));
        const QString text = test::pdfText(pdf);
        // Each expected string must survive text extraction exactly: the account name with &, #
        // and markup appears literally, the amount is formatted from kuruş, and the card shows
        // only its last four digits.
        for (const char *expected : {"ŞEN & OĞULLARI #2 <b>", "0,20 TL", "ŞÜKRÜ ÇAĞLAR", "**** **** **** 4242", "SANAL POS ÖDEME DEKONTU"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + " not in:\n" + text));
        // an unknown receipt answers nothing
        QCOMPARE(l.callAs(l.dealer, QStringLiteral("SAnalPosPdfVer"), {WireValue::int32(58)}).at(0).toInt64(), 0);
    }

    // Eight threads render the same receipt at once through one fixture. Each answer must be a
    // whole PDF, checked as larger than 1000 bytes and starting with the PDF header, so concurrent
    // calls must neither fail nor return partial output.
    void eightReceiptsAtOnce()
    {
        Ledger l;
        std::vector<std::thread> threads;
        // The counter is atomic because all eight lambdas increment it from their own threads.
        std::atomic<int> good{0};
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&] {
                const auto a = l.callAs(l.dealer, QStringLiteral("SAnalPosPdfVer"), {WireValue::int32(57)});
                if (a.at(0).toInt64() > 1000 && a.at(1).toStream().startsWith("%PDF-"))
                    ++good;
            });
        for (auto &t : threads)
            t.join();
        QCOMPARE(good.load(), 8);
    }

    // A long report breaks onto pages with its header repeated and costs time in proportion.
    void longTableBreaksOntoPages()
    {
        QVERIFY(test::pdfTextAvailable());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        PdfDocument pdf(&out, QStringLiteral("Rapor"));
        pdf.heading(QStringLiteral("UZUN RAPOR"));
        // Three columns with relative widths 1, 4 and 1.5, the third also given true. With 1000
        // rows the table must spill onto more than ten pages.
        pdf.beginTable({{QStringLiteral("Kod"), 1}, {QStringLiteral("Açıklama"), 4}, {QStringLiteral("Tutar"), 1.5, true}});
        for (int i = 0; i < 1000; ++i)
            pdf.row({QString::number(i), QStringLiteral("ÖN FREN BALATASI İĞNE ÇUBUĞU %1").arg(i), kurusText(i * 1234)});
        pdf.endTable();
        pdf.totals({{QStringLiteral("Genel Toplam"), QStringLiteral("1.234,00")}});
        QVERIFY(pdf.finish());
        QVERIFY(pdf.pageCount() > 10);
        const QString text = test::pdfText(out.data());
        QVERIFY(text.contains(QStringLiteral("ÖN FREN BALATASI İĞNE ÇUBUĞU 999")));
        QCOMPARE(text.count(QStringLiteral("Açıklama")), pdf.pageCount()); // the header on every page
        // The footer of the last page names it as Sayfa N, where N equals pageCount.
        QVERIFY(text.contains(QStringLiteral("Sayfa %1").arg(pdf.pageCount())));
    }

    void sitePagesAnswerAndEscape()
    {
        Ledger l;
        // The page service answers 200 for the home page, 404 for an unknown file and 405 for POST
        // to the home page.
        const PageAnswer home = l.page("GET", QStringLiteral("/"));
        QCOMPARE(home.status, 200);
        QVERIFY(home.body.contains("Dovrek Otomotiv"));
        QCOMPARE(l.page("GET", QStringLiteral("/yok.html")).status, 404);
        QCOMPARE(l.page("POST", QStringLiteral("/")).status, 405);

        // Without a session the page only echoes the address, escaped.
        const PageAnswer anonymous = l.page("GET", QStringLiteral("///morkelkart.html"),
            {{"carino", "10"}, {"firmasi", "<script>alert('x')</script> & Ş"}, {"bakiye", "1"}});
        // Repeated leading slashes still reach the card page, which answers 401 for no session
        // rather than 404.
        QCOMPARE(anonymous.status, 401);
        QVERIFY(!anonymous.body.contains("<script>alert"));
        QVERIFY(anonymous.body.contains("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; Ş"));
        QVERIFY(!anonymous.body.contains("<form"));
    }

    void cardPageShowsTheServersBalance()
    {
        Ledger l;
        // The query's firmasi and bakiye are ignored: the page shows the account's stored name and
        // the balance the server computes (-0,10 TL), while sube is echoed with its quote and
        // angle brackets escaped.
        const PageAnswer p = l.page("GET", QStringLiteral("//morkelkart.html"),
            {{"carino", "10"}, {"sube", "MERKEZ\"><x"}, {"firmasi", "YANLIŞ"}, {"bakiye", "999.999,99"}}, l.dealer);
        QCOMPARE(p.status, 200);
        const QString html = QString::fromUtf8(p.body);
        QVERIFY(html.contains("-0,10 TL"));
        QVERIFY(!html.contains("999.999,99"));
        QVERIFY(html.contains("ŞEN &amp; OĞULLARI #2 &lt;b&gt;")); // the server's own name for the account
        QVERIFY(html.contains("MERKEZ&quot;&gt;&lt;x"));
        QVERIFY(html.contains("<form"));
        // an account the session may not act for
        QCOMPARE(l.page("GET", QStringLiteral("/morkelkart.html"), {{"carino", "11"}}, l.dealer).status, 403);
        // A non-numeric account number is refused with the same 403 as a foreign account.
        QCOMPARE(l.page("GET", QStringLiteral("/morkelkart.html"), {{"carino", "x"}}, l.dealer).status, 403);
    }

    void paymentRecordsCollectionMovementAndReceipt()
    {
        Ledger l;
        // The card number is sent with spaces. The check at the end looks for its digits without
        // spaces, so no stored form of it may remain in the database.
        const QString card = QStringLiteral("4111 1111 1111 1111");
        const PageAnswer p = l.page("POST", QStringLiteral("//morkelkart.html"), {}, l.dealer,
            form({{"carino", "10"}, {"sube", "MERKEZ"}, {"kart_sahibi", "Ali Öztürk"}, {"kart_no", card},
                {"son_kullanma", "12/39"}, {"cvv", "123"}, {"tutar", "1.250,50"}}));
        QCOMPARE(p.status, 200);
        QVERIFY(p.body.contains("Ödemeniz alındı"));
        // The seeded -0,10 less the new collection of 1.250,50 gives -1.250,60.
        QCOMPARE(l.callAs(l.dealer, QStringLiteral("CariDurumVer"), {WireValue::int32(10)}).at(0).toString(), QString("-1.250,60"));
        const auto t = l.table(l.dealer, QStringLiteral("CariEkstreVer"), {WireValue::int32(10)});
        const int last = t->rowCount - 1;
        QCOMPARE(cell(*t, "TURADI", last), QString("Tahsilat"));
        QCOMPARE(cell(*t, "ALACAK", last).toDouble(), 1250.5);
        // The new collection is the last statement row. Its IDNO leads through SanalposSiranoVer
        // to the new receipt number, which the confirmation page must show and which must yield a
        // PDF.
        const int idno = cell(*t, "IDNO", last).toInt();
        const int sirano = l.callAs(l.dealer, QStringLiteral("SanalposSiranoVer"), {WireValue::int32(idno)}).at(0).toInt32();
        QVERIFY(sirano > 0);
        QVERIFY(p.body.contains(QByteArray::number(sirano)));
        QVERIFY(l.callAs(l.dealer, QStringLiteral("SAnalPosPdfVer"), {WireValue::int32(sirano)}).at(0).toInt64() > 0);
        // the card number is nowhere: only its last four digits
        QCOMPARE(l.count("SELECT COUNT(*) FROM sanalpos_dekontlari WHERE kart_son4 = '1111'"), 1);
        QVERIFY(!dovrek::test::databaseHolds(l.path, "4111111111111111"));
    }

    void badPaymentsRecordNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        // The helper builds a valid form and replaces only the field named by key. An empty key
        // matches no field, so good("", {}) is the untouched valid form, sent without a session to
        // expect 401.
        const auto good = [](const char *key, const QString &value) {
            std::vector<std::pair<const char *, QString>> f{{"carino", "10"}, {"kart_sahibi", "Ali Öztürk"},
                {"kart_no", "4111111111111111"}, {"son_kullanma", "12/39"}, {"cvv", "123"}, {"tutar", "100"}};
            for (auto &kv : f)
                if (QByteArray(kv.first) == key)
                    kv.second = value;
            QByteArray out;
            for (const auto &[k, v] : f)
                out += (out.isEmpty() ? "" : "&") + QByteArray(k) + '=' + QUrl::toPercentEncoding(v);
            return out;
        };
        QTest::newRow("no session") << good("", {}) << false << 401;
        // A foreign account gives 403 and every invalid field gives 400, so a signed-in user is
        // told apart from a bad form.
        QTest::newRow("another account") << good("carino", "11") << true << 403;
        QTest::newRow("card number fails its check digit") << good("kart_no", "4111111111111112") << true << 400;
        QTest::newRow("card number too short") << good("kart_no", "4111") << true << 400;
        QTest::newRow("expired card") << good("son_kullanma", "01/20") << true << 400;
        QTest::newRow("no security code") << good("cvv", "") << true << 400;
        QTest::newRow("zero amount") << good("tutar", "0,00") << true << 400;
        QTest::newRow("negative amount") << good("tutar", "-5") << true << 400;
        QTest::newRow("amount with letters") << good("tutar", "1e5") << true << 400;
        QTest::newRow("no holder") << good("kart_sahibi", "") << true << 400;
    }
    // Whatever the refusal, no movement is added, the receipts stay at the one seeded (number 57),
    // and the answer never echoes the card's leading digits.
    void badPaymentsRecordNothing()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        Ledger l;
        const qint64 before = l.count("SELECT COUNT(*) FROM cari_hareketler");
        const PageAnswer p = l.page("POST", QStringLiteral("/morkelkart.html"), {}, signedIn ? l.dealer : QByteArray(), body);
        QCOMPARE(p.status, status);
        QVERIFY(!p.body.contains("4111111111111"));
        QCOMPARE(l.count("SELECT COUNT(*) FROM cari_hareketler"), before);
        QCOMPARE(l.count("SELECT COUNT(*) FROM sanalpos_dekontlari"), 1);
    }

    // Percent-escaped UTF-8 decodes to one letter and + decodes to a space. An empty value stays
    // empty, a key without = still counts as a field, and an escaped & stays inside its value
    // instead of splitting it.
    void formFieldsDecode()
    {
        const auto f = formFields("a=%C5%9Een+Oto&b=&c&d=1%262");
        QCOMPARE(f.size(), size_t(4));
        QCOMPARE(f[0].second, QString("Şen Oto"));
        QCOMPARE(f[1].second, QString());
        QCOMPARE(f[2].first, QString("c"));
        QCOMPARE(f[3].second, QString("1&2"));
    }

    void versionTwoReceiptsKeepTheirNumbers()
    {
        QTemporaryDir dir;
        Db db(dir.filePath("v2.db"));
        // Builds the schema at version 2 and inserts a receipt row that has only a pdf blob, so
        // the next ensureSchema call must carry that row up to kSchemaVersion.
        ensureSchema(db, 2);
        db.execScript("INSERT INTO cariler (carino, carikod, adi) VALUES (10, 'C10', 'ÖRNEK');"
                      "INSERT INTO tahsilatlar (tahsilatno, carino, belgeno, tarih, tur, tutar) VALUES (4, 10, 'T', '2026-01-01', 'KREDİ KARTI', 5);"
                      "INSERT INTO sanalpos_dekontlari (sanalposno, tahsilatno, pdf) VALUES (77, 4, X'25504446');");
        ensureSchema(db);
        QCOMPARE(schemaVersion(db), kSchemaVersion);
        auto q = db.query("SELECT tahsilatno, kart_son4 FROM sanalpos_dekontlari WHERE sanalposno = 77");
        QVERIFY(q.next());
        QCOMPARE(q.toInt(0), 4);
        // The row keeps its receipt and collection numbers through the upgrade, and the added
        // kart_son4 column reads as an empty string.
        QCOMPARE(q.toString(1), QString());
    }
};

QTEST_MAIN(TestAccountStatement)
#include "tst_account_statement.moc"
