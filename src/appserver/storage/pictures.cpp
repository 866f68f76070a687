/*
 * Draws the demo pictures in memory and encodes them. A GIF89a writer of its own builds the
 * palette, does the LZW compression and writes 255-byte data sub-blocks for the animated strips;
 * Qt's image writers handle BMP, PNG and JPEG. Text comes from a built-in 5×7 bitmap font whose
 * pixels are written straight into 32-bit scanlines, so each function ends its QPainter before it
 * draws text. encodeGif returns empty once a frame set uses more than 256 colours, so the GIF
 * pictures use only solid fills and bitmap text.
 */
#include "pictures.h"

#include <QBuffer>
#include <QHash>
#include <QPainter>

#include <cstdint>
#include <unordered_map>

namespace dovrek::server::pictures {

namespace {

// ---- GIF -----------------------------------------------------------------------------------

class BitWriter {
public:
    // Packs variable-width LZW codes least significant bit first, as GIF requires, and frames the
    // bytes into data sub-blocks of at most 255 bytes, each preceded by its length; finish must be
    // called once, after the last code.
    explicit BitWriter(QByteArray &out) : m_out(out) {}
    void put(uint32_t code, int bits)
    {
        // Bits not yet written sit in m_acc below m_count. m_count stays under 8 between calls, so
        // a 12-bit code needs at most 19 bits and fits in 32.
        m_acc |= code << m_count;
        m_count += bits;
        // Example: a 3-bit code 4 (100) and then a 3-bit code 5 (101) leave m_acc at 101100 with
        // m_count 6; a further 3-bit code brings the count to 9, so one byte goes out and 1 bit
        // stays.
        while (m_count >= 8) {
            byte(uint8_t(m_acc & 0xff));
            m_acc >>= 8;
            m_count -= 8;
        }
    }
    void finish()
    {
        // A partly filled last byte goes out with its high bits zero.
        if (m_count > 0)
            byte(uint8_t(m_acc & 0xff));
        flushBlock();
        // This zero-length block ends the image data.
        m_out.append('\0'); // block terminator
    }

private:
    void byte(uint8_t b)
    {
        m_block.append(char(b));
        // 255 is the largest length a sub-block's one-byte count can hold.
        if (m_block.size() == 255)
            flushBlock();
    }
    void flushBlock()
    {
        // An empty block must not be written, because a zero count would read as the terminator.
        if (m_block.isEmpty())
            return;
        m_out.append(char(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }
    // Bytes are appended to the caller's array, so the writer must not outlive it.
    QByteArray &m_out;
    QByteArray m_block;
    uint32_t m_acc = 0;
    int m_count = 0;
};

// Writes one frame's compressed image data: the minimum code size byte, then codes that start with
// a clear code and end with the end code. The dictionary maps (prefix code << 8 | next pixel
// index) to a code; prefix codes stay below 4096, so the key fits in 20 bits.
void lzw(QByteArray &out, const std::vector<uint8_t> &pixels, int minCodeSize)
{
    out.append(char(minCodeSize));
    BitWriter w(out);
    // Example with minCodeSize 2: clear is 4, end is 5, the first new string gets code 6, and
    // codes start 3 bits wide.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    int codeSize = minCodeSize + 1;
    int next = end + 1;
    std::unordered_map<uint32_t, int> dict;
    w.put(uint32_t(clear), codeSize);
    // The first pixel starts the current string; the loop then tries to extend it one pixel at a
    // time.
    int prefix = pixels.empty() ? 0 : pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const uint8_t k = pixels[i];
        const uint32_t key = (uint32_t(prefix) << 8) | k;
        const auto it = dict.find(key);
        if (it != dict.end()) {
            prefix = it->second;
            continue;
        }
        // The longest known string ends before k, so its code goes out and string+k becomes a new
        // entry.
        w.put(uint32_t(prefix), codeSize);
        // Codes run up to 4094. Once next reaches 4095 no entry is added; a clear code, written at
        // the current width, resets the table and the width. With minCodeSize 2 the width becomes
        // 4 bits only after code 8 is assigned (next 9 > 8).
        if (next < 4095) {
            dict.emplace(key, next++);
            // The decoder adds its entries one code later; widen once it can see a code of this size.
            if (next > (1 << codeSize) && codeSize < 12)
                ++codeSize;
        } else {
            w.put(uint32_t(clear), codeSize);
            dict.clear();
            next = end + 1;
            codeSize = minCodeSize + 1;
        }
        // The new string starts with the pixel that did not extend the old one.
        prefix = k;
    }
    // The pending string's code has to go out before the end code.
    w.put(uint32_t(prefix), codeSize);
    w.put(uint32_t(end), codeSize);
    w.finish();
}

// Writes the low 16 bits of v little-endian, the byte order of every GIF size and delay field.
void le16(QByteArray &out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// ---- 5×7 font ------------------------------------------------------------------------------

struct Glyph {
    // Seven rows of five pixels each; bit 0x10 is the leftmost column, as drawText reads them.
    uint8_t rows[7];
    uint8_t above = 0; // mark row over capitals: dot, dots, breve
    uint8_t below = 0; // cedilla
};

// Builds the glyph table on the first call and keeps it for the process. Lookups are by upper-case
// character, so every entry is a capital, a digit or a sign.
const QHash<QChar, Glyph> &font()
{
    static const QHash<QChar, Glyph> f = [] {
        QHash<QChar, Glyph> g;
        // Each call must give exactly seven rows; above and below are optional extra rows drawn
        // over and under the letter.
        const auto add = [&](char32_t c, std::initializer_list<int> rows, uint8_t above = 0, uint8_t below = 0) {
            Glyph gl{};
            int i = 0;
            for (int r : rows)
                gl.rows[i++] = uint8_t(r);
            gl.above = above;
            gl.below = below;
            g.insert(QChar(c), gl);
        };
        add('A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11});
        add('B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E});
        add('C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E});
        add('D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E});
        add('E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F});
        add('F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10});
        add('G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F});
        add('H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11});
        add('I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E});
        add('J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C});
        add('K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11});
        add('L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F});
        add('M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11});
        add('N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11});
        add('O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E});
        add('P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10});
        add('Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D});
        add('R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11});
        add('S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E});
        add('T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04});
        add('U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E});
        add('V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04});
        add('W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A});
        add('X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11});
        add('Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04});
        add('Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F});
        // The Turkish letters repeat the plain letter's rows and add one mark row: below for Ç and
        // Ş, above for the others.
        add(u'Ç', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, 0, 0x04);
        add(u'Ğ', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}, 0x0E);
        add(u'İ', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, 0x04);
        add(u'Ö', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, 0x0A);
        add(u'Ş', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}, 0, 0x04);
        add(u'Ü', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, 0x0A);
        add('0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E});
        add('1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E});
        add('2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F});
        add('3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E});
        add('4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02});
        add('5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E});
        add('6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E});
        add('7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08});
        add('8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E});
        add('9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C});
        // The space has empty rows, so it only advances; a character missing from the table
        // advances the same way in drawText.
        add(' ', {0, 0, 0, 0, 0, 0, 0});
        add('.', {0, 0, 0, 0, 0, 0x0C, 0x0C});
        add(',', {0, 0, 0, 0, 0x0C, 0x04, 0x08});
        add('-', {0, 0, 0, 0x1F, 0, 0, 0});
        add('!', {0x04, 0x04, 0x04, 0x04, 0x04, 0, 0x04});
        add(':', {0, 0x0C, 0x0C, 0, 0x0C, 0x0C, 0});
        add('%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03});
        add('+', {0, 0x04, 0x04, 0x1F, 0x04, 0x04, 0});
        add('/', {0, 0x01, 0x02, 0x04, 0x08, 0x10, 0});
        add('\'', {0x0C, 0x04, 0x08, 0, 0, 0, 0});
        add('*', {0, 0x15, 0x0E, 0x1F, 0x0E, 0x15, 0});
        return g;
    }();
    return f;
}

// Paints one font pixel as a scale×scale square, clipped to the image, so text that runs past an
// edge is cut off. It writes QRgb values straight into scanlines, so the image must have 32 bits
// per pixel, as canvas gives.
void fillCell(QImage &image, int x, int y, int scale, QRgb rgb)
{
    for (int dy = 0; dy < scale; ++dy) {
        const int yy = y + dy;
        if (yy < 0 || yy >= image.height())
            continue;
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(yy));
        for (int dx = 0; dx < scale; ++dx) {
            const int xx = x + dx;
            if (xx >= 0 && xx < image.width())
                line[xx] = rgb;
        }
    }
}

// Encodes into memory through a QBuffer; quality -1 keeps the writer's default, and a value is
// passed here only for JPEG.
QByteArray save(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Every picture starts as an opaque 32-bit image filled with one colour, the format fillCell
// expects.
QImage canvas(int w, int h, QColor fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

void centred(QImage &image, const QString &text, int y, int scale, QColor colour)
{
    // Example: on a width of 605, "AB" at scale 5 is 2·30 − 5 = 55 wide, so it starts at x 275.
    drawText(image, text, (image.width() - textWidth(text, scale)) / 2, y, scale, colour);
}

// A poster: colour bands, a title and a subtitle; shared by announcements and advertisements.
QImage poster(int w, int h, const QString &title, const QString &subtitle, QColor colour)
{
    // Layout for h 405: top band 0–80, bottom band from 338, first line at y 20 (scale 3), title
    // at 135 (scale 5), subtitle at 135 + 45 + 20 = 200, and footer line at 355 inside the bottom
    // band.
    QImage image = canvas(w, h, colour);
    QPainter p(&image);
    // Antialiased edges bring many colours, which is fine here because posters are saved as PNG or
    // JPEG, never through encodeGif.
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(0, 0, w, h / 5, colour.darker(150));
    p.fillRect(0, h - h / 6, w, h / 6, QColor(46, 49, 146));
    p.setPen(Qt::NoPen);
    p.setBrush(colour.lighter(130));
    p.drawEllipse(QPoint(w - w / 6, h / 2), h / 4, h / 4);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(QPoint(w / 8, h / 2 + h / 8), h / 6, h / 6);
    // The painter must end before centred writes pixels straight into the image.
    p.end();
    centred(image, QStringLiteral("DOVREK OTOMOTİV"), h / 20, 3, Qt::white);
    centred(image, title, h / 3, 5, Qt::white);
    centred(image, subtitle, h / 3 + textHeight(5) + 20, 3, QColor(255, 236, 140));
    centred(image, QStringLiteral("B2B SİPARİŞ SİSTEMİ"), h - h / 8, 2, Qt::white);
    return image;
}

} // namespace

// ---- public --------------------------------------------------------------------------------

QByteArray encodeGif(const std::vector<QImage> &frames, int delayCs)
{
    // No frames give an empty result. Every frame is read at the first frame's width and height.
    if (frames.empty())
        return {};
    const int w = frames.front().width();
    const int h = frames.front().height();
    std::vector<QRgb> palette;
    QHash<QRgb, uint8_t> index;
    std::vector<std::vector<uint8_t>> pixels;
    // One global palette serves all frames: colours are numbered in order of first appearance
    // across the frames, and each frame becomes a list of palette indices.
    for (const QImage &frame : frames) {
        const QImage img = frame.convertToFormat(QImage::Format_RGB32);
        std::vector<uint8_t> px;
        px.reserve(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                // Alpha is forced opaque so that colours that differ only in alpha share one
                // entry.
                const QRgb c = line[x] | 0xff000000u;
                auto it = index.constFind(c);
                if (it == index.constEnd()) {
                    // A 257th distinct colour abandons the whole encode with an empty result.
                    if (palette.size() == 256)
                        return {};
                    it = index.insert(c, uint8_t(palette.size()));
                    palette.push_back(c);
                }
                px.push_back(*it);
            }
        }
        pixels.push_back(std::move(px));
    }
    // bits is the smallest width whose table holds the palette. Example: 5 colours give bits 3 and
    // an 8-entry table, and the 3 unused entries are written black.
    int bits = 1;
    while ((1 << bits) < int(palette.size()))
        ++bits;
    const int tableSize = 1 << bits;

    QByteArray out("GIF89a");
    le16(out, w);
    le16(out, h);
    // For bits 3 this byte is 0x80 | 0x20 | 0x02 = 0xA2: the table is present, and colour
    // resolution and table size are both stored as bits − 1.
    out.append(char(0x80 | ((bits - 1) << 4) | (bits - 1))); // global table, its size
    out.append('\0');                                          // background colour
    out.append('\0');                                          // aspect ratio
    for (int i = 0; i < tableSize; ++i) {
        const QRgb c = i < int(palette.size()) ? palette[size_t(i)] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Only an animation gets the looping application extension; a single frame is written as a
    // still GIF.
    if (frames.size() > 1) {
        out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);
        le16(out, 0); // loop forever
        out.append('\0');
    }
    for (const auto &px : pixels) {
        out.append("\x21\xf9\x04\x04", 4); // graphic control: keep the frame
        // After the delay come a transparent index of 0, unused because the flags set no
        // transparency, and the block terminator.
        le16(out, delayCs);
        out.append('\0');
        out.append('\0');
        // Image descriptor: placed at 0,0, full size, packed byte 0, so no local table and no
        // interlacing.
        out.append('\x2c');
        le16(out, 0);
        le16(out, 0);
        le16(out, w);
        le16(out, h);
        out.append('\0');
        // GIF's LZW needs a minimum code size of at least 2, so a 2-colour palette still uses 2.
        lzw(out, px, std::max(2, bits));
    }
    // The trailer byte ends the file.
    out.append('\x3b');
    return out;
}

// Each character takes 6·scale columns, 5 drawn and 1 gap, and the last gap is not counted.
// Example: "AB" at scale 2 is 24 − 2 = 22.
int textWidth(const QString &text, int scale) { return int(text.size()) * 6 * scale - (text.isEmpty() ? 0 : scale); }

// Nine rows: the mark row above, seven glyph rows and the mark row below.
int textHeight(int scale) { return 9 * scale; }

// Draws from the top-left corner (x, y). Row 0 of each cell is the mark above, so capitals start
// one scaled row lower. The returned advance is 6·scale per character, one scale more than
// textWidth for non-empty text.
int drawText(QImage &image, const QString &text, int x, int y, int scale, QColor colour)
{
    const QRgb rgb = colour.rgb();
    const auto &f = font();
    int cx = x;
    for (const QChar ch : text) {
        // Lower-case letters are drawn as their capitals; characters not in the font leave a blank
        // cell.
        const auto it = f.constFind(ch.toUpper());
        if (it != f.constEnd()) {
            const Glyph &g = *it;
            const auto row = [&](uint8_t bits, int r) {
                for (int c = 0; c < 5; ++c)
                    if (bits & (0x10 >> c))
                        fillCell(image, cx + c * scale, y + r * scale, scale, rgb);
            };
            row(g.above, 0);
            for (int r = 0; r < 7; ++r)
                row(g.rows[r], r + 1);
            row(g.below, 8);
        }
        cx += 6 * scale;
    }
    return cx - x;
}

// Three frames that differ only in the highlight colour of the right box and the second line, each
// shown 0.7 s and looped. Only solid rectangles and bitmap text are drawn, without antialiasing,
// so each frame stays within a handful of colours, far below encodeGif's 256.
QByteArray headerBanner()
{
    std::vector<QImage> frames;
    const QColor highlights[] = {QColor(255, 204, 0), Qt::white, QColor(255, 120, 0)};
    for (const QColor &hl : highlights) {
        QImage image = canvas(409, 100, QColor(46, 49, 146));
        QPainter p(&image);
        p.fillRect(0, 0, 409, 8, QColor(26, 64, 112));
        p.fillRect(0, 92, 409, 8, QColor(26, 64, 112));
        p.fillRect(330, 22, 60, 56, hl);
        p.end();
        drawText(image, QStringLiteral("DOVREK"), 16, 16, 4, Qt::white);
        drawText(image, QStringLiteral("OTOMOTİV B2B"), 16, 60, 2, hl);
        // The % sign is drawn in the background blue on top of the highlight box.
        drawText(image, QStringLiteral("%"), 348, 36, 4, QColor(46, 49, 146));
        frames.push_back(image);
    }
    return encodeGif(frames, 70);
}

QByteArray topStrip()
{
    const QString text = QStringLiteral("YAZ KAMPANYASI BAŞLADI!  SEÇİLİ ÜRÜNLERDE %25'E VARAN İNDİRİM");
    std::vector<QImage> frames;
    // Two frames swap the background colour once a second; text wider than 1200 pixels would be
    // clipped at both edges, since centring would give it a negative x.
    for (const QColor &c : {QColor(230, 90, 20), QColor(200, 40, 40)}) {
        QImage image = canvas(1200, 34, c);
        centred(image, text, 8, 2, Qt::white);
        frames.push_back(image);
    }
    return encodeGif(frames, 100);
}

QByteArray bottomStrip()
{
    QImage image = canvas(1400, 36, QColor(239, 239, 239));
    QPainter p(&image);
    p.fillRect(0, 0, 1400, 3, QColor(46, 49, 146));
    p.end();
    // Left-aligned at x 20 rather than centred; whatever passes the right edge at 1400 is clipped
    // by fillCell.
    drawText(image, QStringLiteral("DOVREK OTOMOTİV  *  0212 555 10 20  *  SİPARİŞLERİNİZ 16:00'YA KADAR AYNI GÜN KARGODA  *  "
                                   "YENİ ÜRÜNLER İÇİN YENİ STOKLAR SEKMESİNE BAKINIZ"),
             20, 10, 2, QColor(67, 76, 88));
    // A bitmap keeps every pixel as drawn, so no palette or colour limit applies.
    return save(image, "BMP");
}

QByteArray announcement(const QString &title, const QString &subtitle, QColor colour)
{
    // A 605×405 PNG is lossless, so antialiased edges and the bitmap text keep their exact
    // colours.
    return save(poster(605, 405, title, subtitle, colour), "PNG");
}

QByteArray advertisement(const QString &title, const QString &subtitle, QColor colour)
{
    // A 600×400 JPEG at quality 85.
    return save(poster(600, 400, title, subtitle, colour), "JPG", 85);
}

QByteArray partPicture(const QString &name, int shape, QColor colour)
{
    QImage image = canvas(320, 240, QColor(245, 245, 245));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(160), 3));
    p.setBrush(colour);
    // shape picks one of four drawings. A negative shape gives a negative remainder and falls to
    // the box; for example −1 % 4 is −1.
    switch (shape % 4) {
    case 0: // disc
        p.drawEllipse(QPoint(160, 105), 75, 75);
        // The hole is painted in the background colour on top of the disc.
        p.setBrush(QColor(245, 245, 245));
        p.drawEllipse(QPoint(160, 105), 22, 22);
        break;
    case 1: // pad
        p.drawRoundedRect(70, 60, 180, 90, 30, 30);
        break;
    case 2: // cylinder
        p.drawRect(120, 30, 80, 150);
        p.drawEllipse(120, 20, 80, 20);
        break;
    default: // box
        p.drawRect(80, 45, 160, 120);
        p.drawLine(80, 45, 240, 165);
        break;
    }
    p.end();
    QString label = name;
    // At scale 2 a label of n characters is 12n − 2 pixels wide, so anything over 25 characters is
    // cut to 25 (298 pixels). The size guard stops the loop at 3 characters.
    while (textWidth(label, 2) > 300 && label.size() > 3)
        label.chop(1);
    // At y 205, text 18 pixels high ends at 223, inside the 240-pixel picture.
    centred(image, label, 205, 2, QColor(46, 49, 146));
    return save(image, "JPG", 80);
}

} // namespace dovrek::server::pictures
