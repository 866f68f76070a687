#pragma once

// A bare HTTP client for the server tests: sends codec-built or hand-made bodies and decodes answers.

#include "wire/codec.h"
#include "wire/wireerror.h"

#include <httplib.h>

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace testing {

inline std::unique_ptr<httplib::Client> makeClient(int port)
{
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);
    c->set_connection_timeout(std::chrono::seconds(5));
    c->set_read_timeout(std::chrono::seconds(20));
    return c;
}

inline httplib::Result postBody(httplib::Client &c, const QByteArray &body)
{
    return c.Post("/datasnap/call", body.constData(), size_t(body.size()), "application/json");
}

// What one call came back with: the HTTP status and either the values or the server's error.
struct Answer {
    int status = 0;
    bool transportFailed = false;
    std::vector<dovrek::WireValue> values;
    std::optional<dovrek::ServerError> error;
    QString protocolError; // an answer the codec refused
};

inline Answer decodeAnswer(const httplib::Result &res)
{
    Answer a;
    if (!res) {
        a.transportFailed = true;
        return a;
    }
    a.status = res->status;
    try {
        a.values = dovrek::decodeResponse(QByteArray::fromStdString(res->body));
    } catch (const dovrek::ServerError &e) {
        a.error = e;
    } catch (const dovrek::ProtocolError &e) {
        a.protocolError = e.message();
    }
    return a;
}

inline Answer call(httplib::Client &c, const QString &method, std::vector<dovrek::WireValue> params = {})
{
    return decodeAnswer(postBody(c, dovrek::encodeRequest({QStringLiteral("TServerMethods1.") + method, std::move(params)})));
}

} // namespace testing
