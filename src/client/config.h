#pragma once

#include <QString>

namespace dovrek {

// Deployment addresses. Built-in defaults point at the local reference server; a deployment
// overrides them through the environment (names in the README).
struct DeploymentConfig {
    QString serverHost;   // application server host, may carry "https://"
    QString serverPort;   // "9090"
    QString webHost;      // the distributor's web site, host[:port]
    QString webScheme = QStringLiteral("http"); // "https" for the reference server's own pages over TLS
    QString ipHost;       // what-is-my-address service, host[:port]
    QString downloadHost; // setup program download, host[:port]
    QString caFile;       // PEM file of the authorities that verify an https server (empty: the system's)

    static DeploymentConfig fromEnvironment();
    QString webAddress() const; // scheme, "://", web host, "/"
};

} // namespace dovrek
