/*
 * Tests the server's mail path: memo lines through comma text, the two mail methods storing rows
 * in the giden_mailler outbox, message composition that keeps user text out of headers, and
 * delivery from the outbox into a Maildir spool or over SMTP with retries. Each test builds its
 * own BusinessFixture database, calls a method through a session, and reads the table back with
 * the outbox helper. Delivery tests then build MailDelivery on the same database path and call
 * deliverDue, whose result the tests compare with the number of mails sent in that pass.
 */
#include "businessfixture.h"
#include "smtpsink.h"

#include "appserver/mail/delivery.h"
#include "appserver/mail/outbox.h"
#include "wire/commatext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace dovrek;
using namespace dovrek::server;

using Fixture = dovrek::test::BusinessFixture;

namespace {

// The sixteen strings of a password change request; `sifre` the wanted password.
std::vector<WireValue> form(const QString &baslik, const QString &firma, const QString &sifre = QStringLiteral("YeniSifre99"))
{
    std::vector<WireValue> v;
    // Order is fixed: the title sits at index 1, the company at 2 and the password at 13; the
    // free-mail tests append a seventeenth value, the memo.
    for (const QString &s : {QStringLiteral("WS-BAYI"), baslik, firma, QStringLiteral("Sanayi Sitesi 4"), QString(),
             QStringLiteral("Bornova"), QStringLiteral("İzmir"), QStringLiteral("0232 000 00 00"), QString(), QStringLiteral("Bornova VD"),
             QStringLiteral("1234567890"), QStringLiteral("Ali Veli"), QStringLiteral("BAYI"), sifre, QStringLiteral("ali@ornek.com"),
             QStringLiteral("Aras")})
        v.push_back(WireValue::string(s));
    return v;
}

// One outbox row as read back: delivered is true when gonderildi is set, and attempts comes from
// deneme.
struct Row {
    QString kind, subject, body;
    bool delivered = false;
    int attempts = 0;
};

// Opens its own Db on the fixture's file and orders by mailno, so index 0 is the first mail
// queued.
QList<Row> outbox(const QString &path)
{
    Db db(path);
    QList<Row> rows;
    auto q = db.query("SELECT tur, konu, icerik, gonderildi IS NOT NULL, deneme FROM giden_mailler ORDER BY mailno");
    while (q.next())
        rows << Row{q.toString(0), q.toString(1), q.toString(2), q.toInt(3) != 0, q.toInt(4)};
    return rows;
}

} // namespace

// The temporary directory is shared by all tests and holds the Maildir spool.
class TestMailServer : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // The memo's lines survive the comma text both ways, whatever they hold.
    void commaTextRoundTrip_data()
    {
        // Lines holding a blank, comma, quote or tab, or with leading or trailing spaces, are
        // quoted with inner quotes doubled, so 5" jant becomes "5"" jant"; an empty line leaves
        // nothing between its commas.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringList{"bir", "iki"} << "bir,iki";
        QTest::newRow("blank in a line") << QStringList{"merhaba dünya", "iki"} << "\"merhaba dünya\",iki";
        QTest::newRow("comma") << QStringList{"a,b"} << "\"a,b\"";
        QTest::newRow("quotes") << QStringList{"5\" jant", "\"tırnak\""} << "\"5\"\" jant\",\"\"\"tırnak\"\"\"";
        QTest::newRow("empty line between") << QStringList{"üst", "", "alt"} << "üst,,alt";
        QTest::newRow("empty line first") << QStringList{"", "alt"} << ",alt";
        QTest::newRow("empty line last") << QStringList{"üst", ""} << "üst,";
        QTest::newRow("leading and trailing blanks") << QStringList{"  girinti", "son  "} << "\"  girinti\",\"son  \"";
        QTest::newRow("tab") << QStringList{"a\tb"} << "\"a\tb\"";
    }
    void commaTextRoundTrip()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, text);
        // Checking both directions proves that empty first and last lines come back, not just that
        // encoding is stable.
        QCOMPARE(encodeCommaText(lines), text);
        QCOMPARE(decodeCommaText(text), lines);
    }

    // The free mail: stored at once in the outbox with the typed lines, the subject as one safe
    // line, the caller as the session proves it, and no password whatever the client sent.
    void freeMailGoesIntoTheOutbox()
    {
        Fixture f;
        // The title carries CR LF and a Bcc header to test subject flattening; the company is a
        // value the client claims, while the body must name the session's user.
        std::vector<WireValue> args = form(QStringLiteral("Fiyat\r\nBcc: herkes@ornek.com"), QStringLiteral("SAHTE FİRMA"));
        const QStringList lines{QStringLiteral("İyi günler,"), QString(), QStringLiteral("a, b \"c\""), QStringLiteral("Saygılar")};
        // The memo holds an empty line and a comma with quotes, so decoding on the server side is
        // exercised.
        args.push_back(WireValue::string(encodeCommaText(lines)));
        const auto answer = f.callAs(f.sessionOf(1), QStringLiteral("MailGonserCariNormal"), args);
        QCOMPARE(answer.at(0).toInt32(), 1);
        const auto rows = outbox(f.path);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].kind, QStringLiteral("serbest"));
        // The line break collapses to one space: "Fiyat\r\nBcc: ..." becomes "Fiyat Bcc: ...".
        QCOMPARE(rows[0].subject, QStringLiteral("Fiyat Bcc: herkes@ornek.com"));
        // The typed lines come first, joined with \n, and the server's own text follows them.
        QVERIFY2(rows[0].body.startsWith(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')), qPrintable(rows[0].body));
        QVERIFY(rows[0].body.contains(QStringLiteral("Oturum: BAYI (kullanıcı 1)")));
        QVERIFY(!rows[0].body.contains(QStringLiteral("YeniSifre99")));
        QVERIFY(!rows[0].delivered);
    }

    // The password change request is stored without the password; no session, nothing stored;
    // a field over its bound is refused.
    void passwordRequestKeepsNoPassword()
    {
        Fixture f;
        const auto answer = f.callAs(f.sessionOf(1), QStringLiteral("MailGonserCari"),
            form(QStringLiteral("Şifre Değiştirme İsteği"), QStringLiteral("ÖRNEK OTO")));
        QCOMPARE(answer.at(0).toInt32(), 1);
        auto rows = outbox(f.path);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].subject, QStringLiteral("Şifre Değiştirme İsteği"));
        QVERIFY(rows[0].body.contains(QStringLiteral("Firma Adı: ÖRNEK OTO")));
        QVERIFY(rows[0].body.contains(QStringLiteral("Şifre: (güvenlik gereği postada yer almaz)")));
        QVERIFY(!rows[0].body.contains(QStringLiteral("YeniSifre99")));

        // No session means MethodError; the next call fails because a 600-character company
        // exceeds its bound.
        QVERIFY_THROWS_EXCEPTION(MethodError, f.call(QStringLiteral("MailGonserCari"), form(QStringLiteral("x"), QStringLiteral("y"))));
        QVERIFY_THROWS_EXCEPTION(MethodError, f.callAs(f.sessionOf(1), QStringLiteral("MailGonserCari"),
                                                  form(QStringLiteral("x"), QString(600, QLatin1Char('A')))));
        // Neither refused call stored a row, so only the first request remains.
        QCOMPARE(outbox(f.path).size(), 1);
    }

    // No user text reaches a header line unencoded: the subject is one encoded word sequence,
    // nothing a sender typed starts a header of its own, and long lines travel encoded.
    void composedMessageHeaders()
    {
        QueuedMail m;
        m.mailno = 7;
        m.queued = QDateTime(QDate(2026, 12, 13), QTime(10, 0), Qt::UTC);
        m.subject = QStringLiteral("Fiyat\r\nBcc: herkes@ornek.com\nX-Evil: 1");
        m.body = QStringLiteral("satır\r\nBcc: gövdede kalır\n.\nson");
        // The recipient also carries CR LF and a Bcc header, to check address cleaning.
        const QByteArray message = composeMessage(m, QStringLiteral("b2b@dovrek.local"), QStringLiteral("siparis@dovrek.local\r\nBcc: x@y"), QStringLiteral("h"));
        // The head runs through the CR LF ending the last header, so splitting on \n leaves pieces
        // that end in \r plus one empty tail.
        const QByteArray head = message.left(message.indexOf("\r\n\r\n") + 2);
        for (const QByteArray &line : head.split('\n')) {
            QVERIFY2(!line.startsWith("Bcc") && !line.startsWith("X-Evil"), line.constData());
            QVERIFY(line.isEmpty() || line.endsWith('\r'));
        }
        QVERIFY(head.contains("\r\nTo: <siparis@dovrek.localBcc:x@y>\r\n"));
        QVERIFY(head.contains("Subject: =?UTF-8?B?"));
        // In the body, bare \n becomes CR LF, text is UTF-8 (ı is C4 B1), and a Bcc line stays
        // body text.
        QVERIFY(message.contains("\r\n\r\nsat\xc4\xb1r\r\nBcc: g\xc3\xb6vdede kal\xc4\xb1r\r\n.\r\nson\r\n"));

        // A single 2000-character line forces base64 transfer encoding.
        m.body = QString(2000, QLatin1Char('x'));
        QVERIFY(composeMessage(m, QStringLiteral("a@b"), QStringLiteral("c@d"), QStringLiteral("h")).contains("Content-Transfer-Encoding: base64"));
    }

    // By default the mail lands in a Maildir spool: written under tmp/, then moved into new/.
    void deliveredIntoTheMaildir()
    {
        Fixture f;
        std::vector<WireValue> args = form(QStringLiteral("Konu"), QStringLiteral("F"));
        // Decodes to the two lines "ilk satır" and "ikinci".
        args.push_back(WireValue::string(QStringLiteral("\"ilk satır\",ikinci")));
        f.callAs(f.sessionOf(1), QStringLiteral("MailGonserCariNormal"), args);
        MailSettings settings;
        settings.maildir = dir.filePath("spool");
        MailDelivery delivery(f.path, settings);
        // The second pass finds nothing due, so a delivered row is never sent again.
        QCOMPARE(delivery.deliverDue(), 1);
        QCOMPARE(delivery.deliverDue(), 0); // never twice
        const QStringList files = QDir(settings.maildir + "/new").entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // Nothing is left under tmp/ once the file is moved to new/.
        QVERIFY(QDir(settings.maildir + "/tmp").entryList(QDir::Files).isEmpty());
        QFile file(settings.maildir + "/new/" + files[0]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("\r\n\r\nilk satır\r\nikinci\r\n")));
        // With no recipient configured, delivery uses the siparis address.
        QVERIFY(text.contains(QStringLiteral("To: <siparis@dovrek.local>")));
        QVERIFY(outbox(f.path)[0].delivered);
    }

    // SMTP to a relay: a mail queued while the relay is down stays, is tried again later and is
    // delivered once the relay answers; the call itself never waited.
    void smtpRetriesUntilTheRelayAnswers()
    {
        Fixture f;
        // Nothing listens on this port yet, so the first attempt fails.
        const int port = test::SmtpSink::freePort();
        std::vector<WireValue> args = form(QStringLiteral("Geç gelen"), QStringLiteral("F"));
        args.push_back(WireValue::string(QStringLiteral("tek")));
        QElapsedTimer call;
        call.start();
        f.callAs(f.sessionOf(1), QStringLiteral("MailGonserCariNormal"), args);
        // Queueing returns within a second; delivery is not part of the call.
        QVERIFY(call.elapsed() < 1000);

        MailSettings settings;
        settings.smtpUrl = QStringLiteral("smtp://127.0.0.1:%1").arg(port);
        // The 50 ms first retry is shorter than the 120 ms wait below, so the mail is due again
        // when retried.
        settings.firstRetry = std::chrono::milliseconds(50);
        settings.smtpTimeout = std::chrono::milliseconds(2000);
        MailDelivery delivery(f.path, settings);
        // The refused connection counts as one attempt and leaves the row undelivered.
        QCOMPARE(delivery.deliverDue(), 0);
        auto rows = outbox(f.path);
        QCOMPARE(rows[0].attempts, 1);
        QVERIFY(!rows[0].delivered);

        test::SmtpSink sink(port);
        QVERIFY(sink.listening());
        QTest::qWait(120);
        QCOMPARE(delivery.deliverDue(), 1);
        QCOMPARE(sink.messages().size(), 1);
        QVERIFY(sink.messages()[0].contains("\r\n\r\ntek\r\n"));
        QCOMPARE(sink.recipients(), QList<QByteArray>{"<siparis@dovrek.local>"});
        rows = outbox(f.path);
        QVERIFY(rows[0].delivered);
        // Two attempts: the refused one and the successful one.
        QCOMPARE(rows[0].attempts, 2);
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(TestMailServer)
#include "tst_mail_server.moc"
