/*
 * Turns picture bytes into a QImage plus an error kind and message. Empty input and bytes starting
 * like a JPEG go through libjpeg in runDecode, whose fatal errors jump back into it instead of
 * ending the process. Other bytes go to QImage::loadFromData. decodeJpeg turns the job's state
 * after decoding, the tooLarge flag or libjpeg's message code, into a PictureError.
 */
#include "widgets/picturedecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace dovrek {

namespace {

// 67,108,864 pixels: an 8192×8192 picture is exactly at the limit and still decodes, since only a
// larger count fails.
constexpr qint64 kMaxPixels = 64LL * 1024 * 1024;

// libjpeg ends the process on a fatal error unless told otherwise: jump back instead.
struct ErrorManager {
    // pub must stay the first member: libjpeg hands back a pointer to it, and onFatal casts that
    // pointer to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onFatal(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level)
{
    // Negative levels are warnings and are counted for decodeJpeg; levels 0 and above are trace
    // messages and are dropped.
    if (level < 0)
        ++cinfo->err->num_warnings; // counted, not printed
}

// Everything the decoding touches after setjmp lives here, not in locals of the jumping frame.
struct JpegJob {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    const QByteArray *bytes;
    QImage *image;
    bool tooLarge = false;
};

// Returns 0 on success, 1 when libjpeg raised an error.
int runDecode(JpegJob *job)
{
    job->cinfo.err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = onFatal;
    job->err.pub.emit_message = onMessage;
    job->err.message[0] = 0;
    // After a fatal error setjmp returns 1 here; the decompressor is destroyed and err.message
    // already holds the formatted text.
    if (setjmp(job->err.jump)) {
        jpeg_destroy_decompress(&job->cinfo);
        return 1;
    }
    jpeg_create_decompress(&job->cinfo);
    jpeg_mem_src(&job->cinfo, reinterpret_cast<const unsigned char *>(job->bytes->constData()),
        static_cast<unsigned long>(job->bytes->size()));
    // A stream without a JPEG start marker fails here with JERR_NO_SOI, which decodeJpeg reports
    // as NotJpeg.
    jpeg_read_header(&job->cinfo, TRUE);

    const bool cmyk = job->cinfo.jpeg_color_space == JCS_CMYK || job->cinfo.jpeg_color_space == JCS_YCCK;
    const bool grey = job->cinfo.jpeg_color_space == JCS_GRAYSCALE;
    job->cinfo.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_start_decompress(&job->cinfo);

    // Computed in 64 bits, so a width times height past the int range still compares correctly; a
    // zero-sized output also counts as too large.
    const qint64 pixels = qint64(job->cinfo.output_width) * job->cinfo.output_height;
    if (pixels <= 0 || pixels > kMaxPixels) {
        job->tooLarge = true;
        jpeg_destroy_decompress(&job->cinfo);
        return 1;
    }
    *job->image = QImage(int(job->cinfo.output_width), int(job->cinfo.output_height),
        grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    // A null image means the allocation failed, which is reported as TooLarge as well.
    if (job->image->isNull()) {
        job->tooLarge = true;
        jpeg_destroy_decompress(&job->cinfo);
        return 1;
    }
    while (job->cinfo.output_scanline < job->cinfo.output_height) {
        uchar *line = job->image->scanLine(int(job->cinfo.output_scanline));
        JSAMPROW row = line;
        jpeg_read_scanlines(&job->cinfo, &row, 1);
        if (cmyk) {
            // Four bytes per pixel in place; Adobe writes them inverted, which is what these are.
            auto *out = reinterpret_cast<QRgb *>(line);
            for (int x = 0; x < job->image->width(); ++x) {
                const uchar *px = line + 4 * x;
                const int k = px[3];
                // Each channel is scaled by K: with C 200 and K 128, 200*128/255 gives 100.
                out[x] = qRgb(px[0] * k / 255, px[1] * k / 255, px[2] * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&job->cinfo);
    jpeg_destroy_decompress(&job->cinfo);
    return 0;
}

bool looksLikeJpeg(const QByteArray &bytes)
{
    return bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8;
}

} // namespace

QString DecodedPicture::kindName() const
{
    switch (error) {
    case PictureError::None: return {};
    case PictureError::Empty: return QStringLiteral("EmptyPicture");
    case PictureError::NotJpeg:
    case PictureError::CorruptJpeg: return QStringLiteral("JpegError");
    case PictureError::TooLarge: return QStringLiteral("PictureTooLarge");
    case PictureError::UnknownFormat: return QStringLiteral("UnknownPictureFormat");
    }
    return {};
}

DecodedPicture decodeJpeg(const QByteArray &bytes)
{
    DecodedPicture out;
    if (bytes.isEmpty()) {
        out.error = PictureError::Empty;
        out.message = QStringLiteral("Resim verisi boş");
        return out;
    }
    auto job = std::make_unique<JpegJob>();
    job->bytes = &bytes;
    job->image = &out.image;
    if (runDecode(job.get()) != 0) {
        // Rows already written are dropped, so a failed result never carries an image.
        out.image = QImage();
        if (job->tooLarge) {
            out.error = PictureError::TooLarge;
            out.message = QStringLiteral("Resim çok büyük");
        } else {
            // Only a missing start marker counts as NotJpeg; every other libjpeg error is
            // CorruptJpeg.
            out.error = job->err.pub.msg_code == JERR_NO_SOI ? PictureError::NotJpeg : PictureError::CorruptJpeg;
            out.message = QString::fromLatin1(job->err.message);
        }
        return out;
    }
    out.warnings = int(job->err.pub.num_warnings);
    return out;
}

DecodedPicture decodePicture(const QByteArray &bytes)
{
    // Empty bytes go to decodeJpeg so they get its Empty error rather than UnknownFormat.
    if (bytes.isEmpty() || looksLikeJpeg(bytes))
        return decodeJpeg(bytes);
    DecodedPicture out;
    if (!out.image.loadFromData(bytes)) {
        out.error = PictureError::UnknownFormat;
        out.message = QStringLiteral("Resim biçimi tanınmadı");
    }
    return out;
}

} // namespace dovrek
