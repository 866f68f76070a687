#pragma once

#include <QByteArray>
#include <QList>
#include <QImage>

namespace dovrek {

// Writes frames as an animated GIF89a that loops forever. Pixels with alpha below 128 become
// transparent; partly transparent pixels are blended over white. Up to 255 distinct colours are
// kept exactly, more are mapped onto a fixed colour cube. All frames take the first frame's size.
QByteArray encodeAnimatedGif(const QList<QImage> &frames, int delayMs);

} // namespace dovrek
