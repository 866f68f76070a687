#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace dovrek {

enum class PictureError {
    None,
    Empty,         // no bytes
    NotJpeg,       // the bytes are not a JPEG stream
    CorruptJpeg,   // a JPEG stream the decoder gave up on
    TooLarge,      // more pixels than a picture of ours can have
    UnknownFormat, // no decoder recognises the bytes
};

struct DecodedPicture {
    QImage image;
    PictureError error = PictureError::None;
    QString message; // the decoder's own words
    int warnings = 0; // damage the decoder got over (a truncated stream comes out partly grey)

    bool ok() const { return error == PictureError::None; }
    // The kind as the message of a failed picture names it: "<kind>: <message>".
    QString kindName() const;
};

// JPEG through libjpeg: grey, colour and CMYK streams, into Format_Grayscale8 or Format_RGB32.
// Any other content is an error, PNG included.
DecodedPicture decodeJpeg(const QByteArray &bytes);

// Any picture: JPEG through decodeJpeg, other formats (PNG, GIF, BMP) through Qt.
DecodedPicture decodePicture(const QByteArray &bytes);

} // namespace dovrek
