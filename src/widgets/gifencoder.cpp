/*
 * Encodes a list of images as a looping animated GIF89a. A first pass over all frames collects the
 * distinct opaque colours, blended over white, and switches to a fixed 252-colour cube when there
 * are too many. Each frame is then written as a full-size image whose pixels are palette indices,
 * or 255 for transparent ones, packed by a literal-only LZW coder.
 */
#include "widgets/gifencoder.h"

#include <QHash>

#include <vector>

namespace dovrek {

namespace {

// Reserved for transparency, so the exact palette may use only indices 0..254.
constexpr int kTransparentIndex = 255;

// GIF stores 16-bit fields low byte first.
void put16(QByteArray &out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// LZW with literal codes only: 9-bit codes and a clear code before the table would grow to
// 10 bits. Larger than real compression, but tiny frames do not care and every decoder reads it.
QByteArray lzwLiterals(const std::vector<quint8> &indices)
{
    constexpr int kClear = 256;
    constexpr int kEnd = 257;
    // After a clear, 250 literals add at most 249 entries to the decoder's table, taking it from
    // 258 to 507, so the code width never reaches the 10 bits that start at 512.
    constexpr int kLiteralsPerClear = 250;
    QByteArray bytes;
    quint32 bitBuffer = 0;
    int bitCount = 0;
    // Codes are packed from the least significant bit up, as GIF's LZW requires.
    auto put = [&](int code) {
        bitBuffer |= quint32(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            bytes.append(char(bitBuffer & 0xff));
            bitBuffer >>= 8;
            bitCount -= 8;
        }
    };
    // Starting at the limit makes the first literal follow a clear code.
    int sinceClear = kLiteralsPerClear;
    for (quint8 index : indices) {
        if (sinceClear == kLiteralsPerClear) {
            put(kClear);
            sinceClear = 0;
        }
        put(index);
        ++sinceClear;
    }
    put(kEnd);
    // Pads the last partial byte with zero bits.
    if (bitCount > 0)
        bytes.append(char(bitBuffer & 0xff));

    QByteArray blocks;
    blocks.append(char(8)); // minimum code size
    // Data sub-blocks hold up to 255 bytes each, with a length byte in front; a zero-length block
    // ends the image.
    for (qsizetype at = 0; at < bytes.size(); at += 255) {
        const QByteArray chunk = bytes.mid(at, 255);
        blocks.append(char(chunk.size()));
        blocks.append(chunk);
    }
    blocks.append(char(0));
    return blocks;
}

// Straight (not premultiplied) colour over white.
QRgb flattened(QRgb px)
{
    const int a = qAlpha(px);
    // Example: black at alpha 128 gives (0 + 255 * 127) / 255 = 127.
    auto over = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
    return qRgb(over(qRed(px)), over(qGreen(px)), over(qBlue(px)));
}

int cubeIndex(QRgb c)
{
    // Levels are rounded: red and blue to 0..5, green to 0..6.
    const int r = (qRed(c) * 5 + 127) / 255, g = (qGreen(c) * 6 + 127) / 255, b = (qBlue(c) * 5 + 127) / 255;
    // White gives (5 * 7 + 6) * 6 + 5 = 251, the highest index, so the transparent index is never
    // hit.
    return (r * 7 + g) * 6 + b; // 6 x 7 x 6 = 252 colours
}

QRgb cubeColour(int index)
{
    // Inverse of cubeIndex: 251 gives b 5, g 6, r 5.
    const int b = index % 6, g = (index / 6) % 7, r = index / 42;
    return qRgb(r * 255 / 5, g * 255 / 6, b * 255 / 5);
}

} // namespace

QByteArray encodeAnimatedGif(const QList<QImage> &input, int delayMs)
{
    // An empty list or a null first frame gives an empty array.
    if (input.isEmpty() || input.first().isNull())
        return {};
    const QSize size = input.first().size();
    QList<QImage> frames;
    for (const QImage &f : input)
        frames << f.convertToFormat(QImage::Format_ARGB32).copy(QRect(QPoint(), size));

    // Palette: exact colours when they fit, else the cube.
    QHash<QRgb, int> exact;
    bool useCube = false;
    for (const QImage &f : std::as_const(frames)) {
        for (int y = 0; y < size.height() && !useCube; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(f.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                if (qAlpha(line[x]) < 128)
                    continue;
                const QRgb c = flattened(line[x]);
                if (!exact.contains(c)) {
                    // 255 colours already fill indices 0..254; a 256th would need the transparent
                    // index, so the cube is used for every frame.
                    if (exact.size() == kTransparentIndex) {
                        useCube = true;
                        break;
                    }
                    exact.insert(c, int(exact.size()));
                }
            }
        }
    }
    // Entries not taken by a colour stay white.
    std::vector<QRgb> palette(256, qRgb(255, 255, 255));
    if (useCube) {
        for (int i = 0; i < 252; ++i)
            palette[i] = cubeColour(i);
    } else {
        for (auto it = exact.cbegin(); it != exact.cend(); ++it)
            palette[it.value()] = it.key();
    }

    QByteArray out("GIF89a");
    put16(out, size.width());
    put16(out, size.height());
    // Flags a global table, and its size field gives 2^(7+1) = 256 entries; the next two bytes are
    // the background index (255) and the pixel aspect ratio (0).
    out.append(char(0xF7)); // global colour table of 256 entries
    out.append(char(kTransparentIndex));
    out.append(char(0));
    for (QRgb c : palette) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop forever

    // GIF delays are in hundredths of a second, rounded to the nearest: 80 ms gives 8. The result
    // is never below 2, so 0 ms also gives 2.
    const int delay = qMax(2, (delayMs + 5) / 10);
    for (const QImage &f : std::as_const(frames)) {
        out.append("\x21\xF9\x04", 3);
        out.append(char(0x09)); // restore to background, transparent index in use
        put16(out, delay);
        out.append(char(kTransparentIndex));
        out.append(char(0));

        // Image descriptor: the frame covers the whole canvas and has no local colour table.
        out.append(char(0x2C));
        put16(out, 0);
        put16(out, 0);
        put16(out, size.width());
        put16(out, size.height());
        out.append(char(0));

        std::vector<quint8> indices;
        indices.reserve(size_t(size.width()) * size.height());
        for (int y = 0; y < size.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(f.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                // The same threshold as the palette pass, so every colour looked up below is
                // present in exact.
                if (qAlpha(line[x]) < 128) {
                    indices.push_back(kTransparentIndex);
                    continue;
                }
                const QRgb c = flattened(line[x]);
                indices.push_back(quint8(useCube ? cubeIndex(c) : exact.value(c)));
            }
        }
        out.append(lzwLiterals(indices));
    }
    // GIF trailer.
    out.append(char(0x3B));
    return out;
}

} // namespace dovrek
