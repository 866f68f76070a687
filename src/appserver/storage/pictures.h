#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <vector>

namespace dovrek::server::pictures {

// GIF89a from frames drawn in at most 256 distinct colours; several frames loop forever,
// each shown for delayCs hundredths of a second. Empty on more than 256 colours.
QByteArray encodeGif(const std::vector<QImage> &frames, int delayCs = 50);

// Capital letters (Turkish ones included), digits and common signs in a 5×7 pixel font,
// each pixel drawn as a scale×scale square; no font machinery needed. Returns the width drawn.
int drawText(QImage &image, const QString &text, int x, int y, int scale, QColor colour);
int textWidth(const QString &text, int scale);
int textHeight(int scale);

// The distributor's pictures of the demo data.
QByteArray headerBanner();                  // GIF, animated
QByteArray topStrip();                      // GIF, animated
QByteArray bottomStrip();                   // Windows bitmap
QByteArray announcement(const QString &title, const QString &subtitle, QColor colour);   // PNG
QByteArray advertisement(const QString &title, const QString &subtitle, QColor colour);  // JPEG
QByteArray partPicture(const QString &name, int shape, QColor colour);                  // JPEG

} // namespace dovrek::server::pictures
