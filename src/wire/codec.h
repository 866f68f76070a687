#pragma once

#include "wirevalue.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace dovrek {

// One call: the qualified method name and the inputs by position.
struct WireRequest {
    QString method;
    std::vector<WireValue> params;
};

// An answer body is compact JSON, a line feed, then the raw bytes of its streams in order.
QByteArray encodeRequest(const WireRequest &request);
WireRequest decodeRequest(const QByteArray &body); // throws ProtocolError

QByteArray encodeResponse(const std::vector<WireValue> &values); // out-parameters, then the result
// An answer whose last stream may stay in a file: the body, then the file's bytes.
struct EncodedAnswer {
    QByteArray body;
    std::shared_ptr<const FileStream> file;
};
EncodedAnswer encodeAnswer(const std::vector<WireValue> &values);
QByteArray encodeError(const QString &className, const QString &message);
// Throws ServerError for an error answer, ProtocolError for anything malformed.
std::vector<WireValue> decodeResponse(const QByteArray &body);
// The first line of an answer whose one stream is read apart, as it arrives: the stream comes
// back empty and its announced length in `streamLength`.
std::vector<WireValue> decodeResponse(const QByteArray &line, qint64 *streamLength);

// Tables alone, as they appear inside an answer (exposed for tests and benchmarks).
void encodeTable(QByteArray &out, const TableData &table, WireType kind);

} // namespace dovrek
