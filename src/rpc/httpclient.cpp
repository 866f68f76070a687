#include "httpclient.h"

#include "wire/wireerror.h"

namespace dovrek {

std::unique_ptr<httplib::Client> makeHttpClient(const QString &address, const QString &caFile)
{
    QString url = address.trimmed();
    if (!url.contains(QLatin1String("://")))
        url.prepend(QStringLiteral("http://"));
    auto client = std::make_unique<httplib::Client>(url.toStdString());
    if (!client->is_valid())
        return nullptr;
    if (url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        client->enable_server_certificate_verification(true);
        if (!caFile.isEmpty())
            client->set_ca_cert_path(caFile.toStdString());
    }
    return client;
}

QString certificateFailure(httplib::Error error, const QString &caFile)
{
    if (error == httplib::Error::SSLServerVerification)
        return kCertificateRefused;
    if (error == httplib::Error::SSLLoadingCerts)
        return QStringLiteral("Güvenilen sertifika dosyası okunamadı: %1").arg(caFile);
    return {};
}

void throwTransportError(httplib::Error error, const QString &what, const QString &caFile)
{
    if (const QString refused = certificateFailure(error, caFile); !refused.isEmpty())
        throw CertificateError(refused);
    throw ConnectionError(QStringLiteral("%1: %2").arg(what, QString::fromStdString(httplib::to_string(error))));
}

} // namespace dovrek
