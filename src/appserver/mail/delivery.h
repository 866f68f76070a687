#pragma once

#include "outbox.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace dovrek::server {

// Where the outbox's mail goes.
struct MailSettings {
    QString maildir;   // a Maildir spool (tmp/, new/, cur/ made when missing); used when no SMTP URL
    QString smtpUrl;   // "smtp://host:port" or "smtps://…": sent by SMTP instead
    QString smtpUser;  // optional
    QString smtpPassword;
    QString from = QStringLiteral("b2b@dovrek.local");
    QString to = QStringLiteral("siparis@dovrek.local");
    std::chrono::milliseconds poll{5000};         // how often the outbox is looked at without a wake-up
    std::chrono::milliseconds firstRetry{2000};   // after a failure; doubled each time
    std::chrono::milliseconds maxRetry{600000};
    std::chrono::milliseconds smtpTimeout{15000};
};

// Hands one message over; an empty answer means delivered, otherwise why not.
using MailSender = std::function<QString(const QueuedMail &mail, const QByteArray &message)>;
// The Maildir writer: the message is written under tmp/ and renamed into new/, so a reader never
// sees half a message.
MailSender maildirSender(const QString &maildir);
// The SMTP sender (libcurl).
MailSender smtpSender(const MailSettings &settings);

// The thread that empties the outbox: every mail due is handed to the sender; one that fails
// stays and is tried again later, each time after twice the wait, up to maxRetry. Several
// servers on one database each claim a mail before sending it, so none is sent twice by them.
class MailDelivery {
public:
    MailDelivery(QString databasePath, MailSettings settings, MailSender sender = {});
    ~MailDelivery();
    MailDelivery(const MailDelivery &) = delete;
    MailDelivery &operator=(const MailDelivery &) = delete;

    void start();
    void stop();
    // A mail was queued: look now rather than at the next poll.
    void wake();
    // One pass over the due mail (tests, and the thread itself); how many were delivered.
    int deliverDue();

private:
    void run();

    QString m_databasePath;
    MailSettings m_settings;
    MailSender m_sender;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_woken = false;
    std::thread m_thread;
};

} // namespace dovrek::server
