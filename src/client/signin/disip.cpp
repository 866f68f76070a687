/*
 * Looks up the workstation's external address by asking an HTTP service for "/ip" until it answers
 * 200, the program shuts down or the server's certificate is refused. The loop blocks its thread
 * between tries, so the callers shown run it inside async jobs.
 */
#include "client/signin/disip.h"

#include "platform/async.h"
#include "platform/message.h"
#include "rpc/httpclient.h"

#include <QThread>

namespace dovrek {

QString DisIpAl2(const QString &ipHost, const QString &caFile)
{
    for (;;) {
        if (JobGuard::shuttingDown())
            return {};
        // A client that cannot be made is not an error here: it falls through to the one-second
        // pause and is tried again.
        if (auto client = makeHttpClient(ipHost, caFile)) {
            client->set_read_timeout(std::chrono::milliseconds(1500));
            client->set_connection_timeout(std::chrono::milliseconds(15000));
            client->set_keep_alive(false);
            const auto res = client->Get("/ip");
            if (res && res->status == 200)
                return QString::fromUtf8(res->body).trimmed();
            // An address that cannot be trusted does not become trustworthy by asking again.
            if (const QString refused = res ? QString() : certificateFailure(res.error(), caFile); !refused.isEmpty()) {
                BenimMesaj(refused, MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
                return {};
            }
        }
        QThread::msleep(1000);
    }
}

} // namespace dovrek
