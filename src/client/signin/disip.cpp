#include "client/signin/disip.h"

#include "platform/async.h"
#include "rpc/httpclient.h"

#include <QThread>

namespace dovrek {

QString DisIpAl2(const QString &ipHost, const QString &caFile)
{
    for (;;) {
        if (JobGuard::shuttingDown())
            return {};
        if (auto client = makeHttpClient(ipHost, caFile)) {
            client->set_read_timeout(std::chrono::milliseconds(1500));
            client->set_connection_timeout(std::chrono::milliseconds(15000));
            client->set_keep_alive(false);
            if (auto res = client->Get("/ip"); res && res->status == 200)
                return QString::fromUtf8(res->body).trimmed();
        }
        QThread::msleep(1000);
    }
}

} // namespace dovrek
