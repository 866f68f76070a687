/*
 * Cleans user text for mail headers and bodies, stores mails in the outbox table, and later builds
 * the wire form of a queued mail. headerSafe and bodySafe shape text before it is stored.
 * enqueueMail makes a mail due at once by writing the same UTC time into zaman and sonraki_deneme.
 * composeMessage turns a QueuedMail into a CRLF message: the subject goes through headerSafe again
 * and is then encoded, and addresses and the host name are cut down to printable ASCII.
 */
#include "outbox.h"

#include "appserver/storage/db.h"

#include <QLocale>
#include <QTimeZone>

namespace dovrek::server {

QString headerSafe(const QString &text, int max)
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), max));
    // blank marks a run of blanks that follows some kept character, and it becomes one space only
    // before the next kept character, so leading and trailing blanks vanish: "  a \r\n b " gives
    // "a b".
    bool blank = false;
    for (const QChar c : text) {
        const bool space = c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
                           || c.category() == QChar::Separator_Paragraph;
        if (space) {
            blank = !out.isEmpty();
            continue;
        }
        // Format characters are dropped without starting or ending a blank run.
        if (c.category() == QChar::Other_Format)
            continue;
        if (blank)
            out += QLatin1Char(' ');
        blank = false;
        out += c;
        // Checked after each append, so the result never exceeds max characters.
        if (out.size() >= max)
            break;
    }
    return out;
}

QString bodySafe(const QString &text)
{
    QString t = text;
    // CRLF is replaced first so that it becomes one LF rather than two; "a\r\nb\rc" becomes
    // "a\nb\nc".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    out.reserve(t.size());
    for (const QChar c : t)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\t') || c.category() != QChar::Other_Control)
            out += c;
    return out;
}

QString fieldLines(const std::vector<std::pair<QString, QString>> &fields)
{
    QString out;
    for (const auto &[caption, value] : fields)
        out += caption + QStringLiteral(": ") + headerSafe(value, 1000) + QLatin1Char('\n');
    return out;
}

qint64 enqueueMail(Db &db, const OutgoingMail &mail, const QDateTime &now)
{
    const QString at = now.toUTC().toString(Qt::ISODateWithMs);
    auto q = db.query("INSERT INTO giden_mailler (zaman, tur, bilgisayarid, konu, icerik, sonraki_deneme) VALUES (?, ?, ?, ?, ?, ?) "
                      "RETURNING mailno");
    q.args(at, mail.kind, mail.workstation, mail.subject, mail.body, at);
    const qint64 id = q.next() ? q.toInt64(0) : 0;
    q.exec();
    return id;
}

namespace {

// RFC 2047: the subject as UTF-8 in base64 words short enough for a header line.
QByteArray encodedWord(const QString &text)
{
    if (text.isEmpty())
        return {};
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    qsizetype i = 0;
    while (i < utf8.size()) {
        // 45 bytes give 60 base64 characters, about 72 with the =?UTF-8?B? ... ?= wrapper; a byte
        // of the form 10xxxxxx continues a character, so n is cut back until the chunk ends on a
        // character boundary.
        qsizetype n = std::min<qsizetype>(45, utf8.size() - i);
        // never split a character
        while (i + n < utf8.size() && (uchar(utf8[i + n]) & 0xC0) == 0x80)
            --n;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + utf8.mid(i, n).toBase64() + "?=";
        i += n;
    }
    return out;
}

QByteArray plainAddress(const QString &address)
{
    // Configured by the administrator, but still kept to one line of printable ASCII.
    QByteArray out;
    // Bytes outside printable ASCII, which includes every byte of a non-ASCII character, are
    // dropped along with the address delimiters.
    for (const char c : address.toUtf8())
        if (c > ' ' && c < 127 && c != '<' && c != '>' && c != ',' && c != ';')
            out += c;
    return out;
}

} // namespace

QByteArray composeMessage(const QueuedMail &mail, const QString &from, const QString &to, const QString &hostName)
{
    // A host name with nothing left after cleaning falls back to a fixed name, so the Message-ID
    // always has a domain part.
    const QByteArray host = plainAddress(hostName).isEmpty() ? QByteArray("dovrek-appserver") : plainAddress(hostName);
    QByteArray m;
    m += "From: Dovrek B2B <" + plainAddress(from) + ">\r\n";
    m += "To: <" + plainAddress(to) + ">\r\n";
    // The C locale gives English day and month names whatever the system locale, and the time is
    // already UTC, so +0000 is correct.
    m += "Date: " + QLocale::c().toString(mail.queued.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + " +0000\r\n";
    m += "Message-ID: <" + QByteArray::number(mail.mailno) + "." + QByteArray::number(mail.queued.toSecsSinceEpoch()) + "@" + host
         + ">\r\n";
    m += "Subject: " + encodedWord(headerSafe(mail.subject)) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    QByteArray body = bodySafe(mail.body).toUtf8();
    body.replace("\n", "\r\n");
    if (!body.endsWith("\r\n"))
        body += "\r\n";
    // Mail lines end by 998 bytes; a longer typed line travels encoded.
    bool longLine = false;
    // Pieces split on LF still carry their CR; 900 leaves a margin below the 998-byte line limit.
    for (const QByteArray &line : body.split('\n'))
        longLine = longLine || line.size() > 900;
    m += longLine ? "Content-Transfer-Encoding: base64\r\n" : "Content-Transfer-Encoding: 8bit\r\n";
    m += "X-Dovrek-Mail: " + QByteArray::number(mail.mailno) + "\r\n";
    m += "\r\n";
    if (longLine) {
        const QByteArray b64 = body.toBase64();
        // Encoded body lines are 76 characters each.
        for (qsizetype i = 0; i < b64.size(); i += 76)
            m += b64.mid(i, 76) + "\r\n";
    } else {
        m += body;
    }
    return m;
}

} // namespace dovrek::server
