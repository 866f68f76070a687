#include "client/signin/disip.h"

#include "platform/async.h"

#include <httplib.h>

#include <QThread>

namespace dovrek {

namespace {
std::pair<std::string, int> splitHost(const QString &hostPort)
{
    const QString bare = hostPort.section(QStringLiteral("://"), -1);
    const int colon = bare.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return {bare.toStdString(), 80};
    bool ok = false;
    const int port = bare.mid(colon + 1).toInt(&ok);
    return {bare.left(colon).toStdString(), ok ? port : 80};
}
} // namespace

QString DisIpAl2(const QString &ipHost)
{
    const auto [host, port] = splitHost(ipHost);
    for (;;) {
        if (JobGuard::shuttingDown())
            return {};
        httplib::Client client(host, port);
        client.set_read_timeout(std::chrono::milliseconds(1500));
        client.set_connection_timeout(std::chrono::milliseconds(15000));
        client.set_keep_alive(false);
        if (auto res = client.Get("/ip"); res && res->status == 200)
            return QString::fromUtf8(res->body).trimmed();
        QThread::msleep(1000);
    }
}

} // namespace dovrek
