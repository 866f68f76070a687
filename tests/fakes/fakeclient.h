#pragma once

// The client's surroundings for window tests against the scripted fake server.

#include "fakeserver.h"
#include "ipservice.h"

#include "client/config.h"
#include "platform/identity.h"

namespace dovrek::test {

// A fixed workstation: the same identity whatever machine runs the test.
inline IdentitySources testIdentity(const QString &diskSerial = QStringLiteral("WD7788"))
{
    IdentitySources s;
    s.computerName = [] { return std::optional<QString>(QStringLiteral("BAYI-PC")); };
    s.userName = [] { return std::optional<QString>(QStringLiteral("ahmet")); };
    s.ownAddress = [] { return std::optional<QString>(QStringLiteral("192.168.1.20")); };
    s.adapterAddresses = [] { return QStringList(); };
    s.diskSerial = [diskSerial] { return diskSerial; };
    s.aliases = [] { return QMap<QString, QString>(); };
    return s;
}

// The client pointed at the fake server; with an address service, the web addresses too.
inline DeploymentConfig fakeClientConfig(const FakeServer &server, const IpService *ip = nullptr)
{
    DeploymentConfig c;
    c.serverHost = QStringLiteral("127.0.0.1");
    c.serverPort = QString::number(server.port());
    if (ip) {
        c.webHost = QStringLiteral("web.dovrek.test");
        c.ipHost = ip->host();
        c.downloadHost = c.webHost;
    }
    return c;
}

} // namespace dovrek::test
