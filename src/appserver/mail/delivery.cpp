/*
 * Empties the outbox: the MailDelivery thread loops over deliverDue, sleeping for the poll
 * interval unless wake() or stop() ends the wait early. Each pass reads the mail that is due,
 * claims each one in the database, builds its message with composeMessage and hands it to a
 * MailSender. The result is written back to the database: on success a sent time, on failure the
 * error and a retry time that doubles with each try. The sender either writes into a Maildir or
 * uploads over SMTP through libcurl.
 */
#include "delivery.h"

#include "appserver/storage/db.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <curl/curl.h>

#include <cstring>

#include <unistd.h>

namespace dovrek::server {

namespace {

QString hostName()
{
    // The buffer is zeroed and one byte is held back, so the name is still terminated when
    // gethostname truncates it.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return QStringLiteral("localhost");
    return QString::fromLocal8Bit(name);
}

} // namespace

MailSender maildirSender(const QString &maildir)
{
    return [maildir](const QueuedMail &mail, const QByteArray &message) -> QString {
        QDir dir(maildir);
        // mkpath also succeeds when the directory already exists, so only a real failure returns
        // early.
        for (const char *sub : {"tmp", "new", "cur"})
            if (!dir.mkpath(QString::fromLatin1(sub)))
                return QStringLiteral("cannot make %1/%2").arg(maildir, QString::fromLatin1(sub));
        // Queue time, current milliseconds, process id and mailno keep names apart; '/' would
        // split the path and ':' starts Maildir's flag suffix, so both are stripped from the host.
        const QString name = QStringLiteral("%1.M%2P%3Q%4.%5")
                                 .arg(mail.queued.toSecsSinceEpoch())
                                 .arg(QDateTime::currentMSecsSinceEpoch())
                                 .arg(::getpid())
                                 .arg(mail.mailno)
                                 .arg(hostName().remove(QLatin1Char('/')).remove(QLatin1Char(':')));
        const QString tmp = dir.filePath(QStringLiteral("tmp/") + name);
        QFile f(tmp);
        // A short write or failed flush leaves no partial file behind in tmp/.
        if (!f.open(QIODevice::WriteOnly) || f.write(message) != message.size() || !f.flush()) {
            f.remove();
            return QStringLiteral("cannot write %1").arg(tmp);
        }
        ::fsync(f.handle());
        f.close();
        // The rename happens only after fsync, so the file that appears in new/ is already
        // complete on disk.
        if (!QFile::rename(tmp, dir.filePath(QStringLiteral("new/") + name))) {
            QFile::remove(tmp);
            return QStringLiteral("cannot move %1 into new/").arg(name);
        }
        // An empty string tells deliverDue the mail was delivered.
        return {};
    };
}

namespace {

// A read cursor over a message it does not own; the message lives through curl_easy_perform
// because the transfer is synchronous.
struct Upload {
    const QByteArray *message;
    qsizetype at = 0;
};

size_t readMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    // Copies whatever fits in libcurl's buffer from the cursor; a 10-byte message with a 4-byte
    // buffer gives 4, 4, 2, then 0, which ends the upload.
    const size_t n = std::min(size * count, size_t(u->message->size() - u->at));
    std::memcpy(buffer, u->message->constData() + u->at, n);
    u->at += qsizetype(n);
    return n;
}

} // namespace

MailSender smtpSender(const MailSettings &settings)
{
    static std::once_flag curlReady;
    // curl_global_init must run once per process before any easy handle is made.
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return [settings](const QueuedMail &, const QByteArray &message) -> QString {
        CURL *curl = curl_easy_init();
        if (!curl)
            return QStringLiteral("libcurl could not start");
        const QByteArray url = settings.smtpUrl.toUtf8(), from = "<" + settings.from.toUtf8() + ">",
                         to = "<" + settings.to.toUtf8() + ">", user = settings.smtpUser.toUtf8(),
                         password = settings.smtpPassword.toUtf8();
        curl_slist *recipients = curl_slist_append(nullptr, to.constData());
        Upload upload{&message};
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        // Without signals, libcurl's timeouts cannot disturb other threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // One limit covers both the connection and the whole transfer.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(settings.smtpTimeout.count()));
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(settings.smtpTimeout.count()));
        if (!user.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
            curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL)); // never a password in clear
        }
        const CURLcode rc = curl_easy_perform(curl);
        curl_slist_free_all(recipients);
        curl_easy_cleanup(curl);
        return rc == CURLE_OK ? QString() : QString::fromUtf8(curl_easy_strerror(rc));
    };
}

MailDelivery::MailDelivery(QString databasePath, MailSettings settings, MailSender sender)
    : m_databasePath(std::move(databasePath))
    , m_settings(std::move(settings))
    , m_sender(std::move(sender))
{
    // With no sender given, an empty SMTP URL selects the Maildir writer.
    if (!m_sender)
        m_sender = m_settings.smtpUrl.isEmpty() ? maildirSender(m_settings.maildir) : smtpSender(m_settings);
}

MailDelivery::~MailDelivery() { stop(); }

void MailDelivery::start()
{
    std::lock_guard lock(m_mutex);
    // A second start() while the thread runs does nothing.
    if (m_thread.joinable())
        return;
    // Cleared so start() works again after stop().
    m_stop = false;
    m_thread = std::thread([this] { run(); });
}

void MailDelivery::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Once joined the thread is no longer joinable, so the destructor's stop() after an explicit
    // stop() only sets the flag.
    if (m_thread.joinable())
        m_thread.join();
}

void MailDelivery::wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_wake.notify_all();
}

void MailDelivery::run()
{
    for (;;) {
        try {
            // A failed pass is logged and the loop goes on, so one error does not end delivery.
            deliverDue();
        } catch (const std::exception &e) {
            qWarning("dovrek-appserver: mail delivery: %s", e.what());
        }
        std::unique_lock lock(m_mutex);
        // A wake() that arrives during deliverDue is not lost: m_woken stays true, the predicate
        // sees it, and the wait returns at once.
        m_wake.wait_for(lock, m_settings.poll, [this] { return m_stop || m_woken; });
        m_woken = false;
        if (m_stop)
            return;
    }
}

int MailDelivery::deliverDue()
{
    Db db(m_databasePath);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<QueuedMail> due;
    {
        // At most 100 mails per pass, lowest mailno first; the rest wait for the next pass.
        auto q = db.query("SELECT mailno, zaman, konu, icerik, deneme FROM giden_mailler "
                          "WHERE gonderildi IS NULL AND sonraki_deneme <= ? ORDER BY mailno LIMIT 100");
        q.args(now.toString(Qt::ISODateWithMs));
        while (q.next())
            due.push_back({q.toInt64(0), QDateTime::fromString(q.toString(1), Qt::ISODate), q.toString(2), q.toString(3), q.toInt(4)});
    }
    const QString host = hostName();
    int delivered = 0;
    for (QueuedMail &mail : due) {
        // Claimed for as long as a try may take: another server on this database leaves it alone.
        const auto lease = std::chrono::duration_cast<std::chrono::seconds>(m_settings.smtpTimeout).count() * 2 + 5;
        {
            // The update matches only while the mail is unsent and still due, so when several
            // servers race, just one changes the row; the others skip it.
            auto claim = db.query("UPDATE giden_mailler SET sonraki_deneme = ? WHERE mailno = ? AND gonderildi IS NULL "
                                  "AND sonraki_deneme <= ?");
            claim.args(now.addSecs(lease).toString(Qt::ISODateWithMs), mail.mailno, now.toString(Qt::ISODateWithMs)).exec();
            if (claim.changes() != 1)
                continue;
        }
        // A queue time that fails to parse is replaced with now before the message is composed.
        if (!mail.queued.isValid())
            mail.queued = now;
        const QByteArray message = composeMessage(mail, m_settings.from, m_settings.to, host);
        QString failure;
        // An exception from the sender is treated as a failure with its text.
        try {
            failure = m_sender(mail, message);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        const QDateTime after = QDateTime::currentDateTimeUtc();
        if (failure.isEmpty()) {
            db.query("UPDATE giden_mailler SET gonderildi = ?, deneme = deneme + 1, son_hata = '' WHERE mailno = ?")
                .args(after.toString(Qt::ISODateWithMs), mail.mailno)
                .exec();
            ++delivered;
            continue;
        }
        const int attempts = mail.attempts + 1;
        // The wait is firstRetry times 2^(attempts−1), with the shift capped at 20; with 2000 ms,
        // try 3 gives 8000 ms, and try 10 gives 1,024,000 ms, which maxRetry then limits to
        // 600,000.
        auto wait = m_settings.firstRetry * (qint64(1) << std::min(attempts - 1, 20));
        wait = std::min<std::chrono::milliseconds>(wait, m_settings.maxRetry);
        // The stored error keeps at most 500 characters.
        db.query("UPDATE giden_mailler SET deneme = ?, son_hata = ?, sonraki_deneme = ? WHERE mailno = ?")
            .args(attempts, failure.left(500), after.addMSecs(wait.count()).toString(Qt::ISODateWithMs), mail.mailno)
            .exec();
        qWarning("dovrek-appserver: mail %lld not delivered (try %d): %s", mail.mailno, attempts, qPrintable(failure.left(200)));
    }
    return delivered;
}

} // namespace dovrek::server
