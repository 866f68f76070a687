/*
 * Reads a whole stream from its start and returns its bytes only when their count equals the
 * length announced with it.
 */
#include "rpc/streamread.h"

#include <QIODevice>

namespace dovrek {

std::optional<QByteArray> readAnnouncedStream(QIODevice *stream, qint64 announced)
{
    if (!stream || announced == 0)
        return std::nullopt;
    constexpr qint64 kBlock = 1024;
    stream->seek(0);
    QByteArray bytes;
    for (;;) {
        const QByteArray block = stream->read(kBlock);
        bytes += block;
        // A block shorter than 1024 bytes ends the read, and so does an empty one after a stream
        // that is an exact multiple of 1024.
        if (block.size() < kBlock)
            break;
    }
    if (bytes.size() != announced)
        return std::nullopt;
    return bytes;
}

} // namespace dovrek
