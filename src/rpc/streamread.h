#pragma once

#include <QByteArray>

#include <optional>

class QIODevice;

namespace dovrek {

// A file the server sends as a stream with its announced length: read from the start in blocks
// of 1024 bytes until a block comes back short, and use the bytes only when they add up to the
// announced length. nullopt for a missing stream, an announced length of 0 or a short transfer.
std::optional<QByteArray> readAnnouncedStream(QIODevice *stream, qint64 announced);

} // namespace dovrek
