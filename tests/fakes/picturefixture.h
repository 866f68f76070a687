#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace dovrek::test {

// A picture file of one colour in the format given ("JPEG", "PNG"), as the server would store it.
inline QByteArray pictureBytes(QSize size, const char *format, QColor colour = QColor(200, 40, 40))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return bytes;
}

} // namespace dovrek::test
