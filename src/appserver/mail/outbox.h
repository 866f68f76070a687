#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace dovrek::server {

class Db;

// Mail the clients ask the distributor to receive. A call only writes it into the outbox table
// (giden_mailler), in the call's own transaction; the delivery thread (delivery.h) sends it later,
// so no call waits on a mail server.

// One line of a header, as user text may reach it: control characters (CR and LF first) gone,
// runs of blanks made one, at most `max` characters.
QString headerSafe(const QString &text, int max = 200);
// A body's text: line breaks as "\n", no other control character but the tab.
QString bodySafe(const QString &text);

struct OutgoingMail {
    QString kind;        // "sifre_istegi", "serbest"
    QString workstation; // of the session that asked
    QString subject;     // already headerSafe
    QString body;        // already bodySafe
};
// Writes the mail into the outbox, due at once; its number.
qint64 enqueueMail(Db &db, const OutgoingMail &mail, const QDateTime &now);

// The body of a form's fields: "Caption: value" lines, in order.
QString fieldLines(const std::vector<std::pair<QString, QString>> &fields);

// An outbox row due for delivery.
struct QueuedMail {
    qint64 mailno = 0;
    QDateTime queued;
    QString subject;
    QString body;
    int attempts = 0;
};

// The whole message, RFC 5322: headers (the subject encoded, never raw user text) and the body
// with CRLF line ends.
QByteArray composeMessage(const QueuedMail &mail, const QString &from, const QString &to, const QString &hostName);

} // namespace dovrek::server
