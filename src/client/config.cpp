#include "config.h"

#include <QProcessEnvironment>

namespace dovrek {

DeploymentConfig DeploymentConfig::fromEnvironment()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Shared reader: a value made only of blanks counts as unset.
    const auto get = [&env](const char *name, const QString &fallback) {
        const QString v = env.value(QString::fromLatin1(name)).trimmed();
        return v.isEmpty() ? fallback : v;
    };
    DeploymentConfig c;
    c.serverHost = get("DOVREK_SERVER_HOST", QStringLiteral("127.0.0.1"));
    c.serverPort = get("DOVREK_SERVER_PORT", QStringLiteral("9090"));
    const QString local = c.serverHost.section(QStringLiteral("://"), -1) + QLatin1Char(':') + c.serverPort;
    c.webHost = get("DOVREK_WEB_HOST", local);
    // the reference server answers /ip and serves the web pages itself, over TLS when it serves TLS
    const bool tls = c.serverHost.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    // An explicitly set web host keeps the plain "http" scheme even under TLS. Only the derived
    // default switches to "https".
    if (tls && env.value(QStringLiteral("DOVREK_WEB_HOST")).trimmed().isEmpty())
        c.webScheme = QStringLiteral("https");
    c.ipHost = get("DOVREK_IP_HOST", tls ? QStringLiteral("https://") + local : local);
    c.downloadHost = get("DOVREK_DOWNLOAD_HOST", tls ? QStringLiteral("https://") + local : local);
    // An empty default means no CA file is set.
    c.caFile = get("DOVREK_CA_FILE", QString());
    return c;
}

QString DeploymentConfig::webAddress() const { return webScheme + QStringLiteral("://") + webHost + QLatin1Char('/'); }

} // namespace dovrek
