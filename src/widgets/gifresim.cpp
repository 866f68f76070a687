/*
 * Picture label that shows either a still pixmap or an animated GIF played by a QMovie over its
 * own buffer, which the label owns and frees in clearPicture. The Animate flag and the
 * AnimationGate's visibility answer are combined in applyAnimation, which runs on every change of
 * either. TBusyIndicator builds its spinner GIF once, with the encoder, and loads it like any
 * other picture.
 */
#include "widgets/gifresim.h"

#include "widgets/gifencoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QMovie>
#include <QPainter>
#include <QtMath>

namespace dovrek {

TGifResim::TGifResim(QWidget *parent)
    : QLabel(parent)
    , m_gate(new AnimationGate(this, [this](bool) { applyAnimation(); }))
{
    setAlignment(Qt::AlignCenter);
}

TGifResim::~TGifResim()
{
    delete m_gate; // see AnimationGate
}

void TGifResim::setAnimate(bool value)
{
    if (value == m_animate)
        return;
    m_animate = value;
    if (m_gif) {
        setAutoFillBackground(false); // the parent shows through the GIF's transparent pixels
        applyAnimation();
    }
}

void TGifResim::GosterAnim()
{
    setAnimate(true);
    show();
}

void TGifResim::GizleDurdur()
{
    // Hiding first lets the gate pause the movie before Animate stops it.
    hide();
    setAnimate(false);
}

// Animate says whether the GIF plays; it only plays while it can be seen, and a hidden or minimised
// one keeps its frame, paused.
void TGifResim::applyAnimation()
{
    if (!m_gif)
        return;
    if (!m_animate) {
        // stop rewinds; a later start plays from the first frame.
        m_gif->stop();
    } else if (!m_gate->isOpen()) {
        // Only a running movie is paused; one that is stopped stays stopped.
        if (m_gif->state() == QMovie::Running)
            m_gif->setPaused(true);
    } else if (m_gif->state() == QMovie::Paused) {
        m_gif->setPaused(false);
    } else if (m_gif->state() == QMovie::NotRunning) {
        m_gif->start();
    }
}

bool TGifResim::loadPicture(const QByteArray &bytes)
{
    // A separate buffer only for sniffing the format, so the movie gets its own buffer read from
    // the start.
    QBuffer probe;
    probe.setData(bytes);
    probe.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&probe);
    if (format.isEmpty())
        return false;

    if (format == "gif") {
        // Held in unique_ptrs until the GIF is accepted; a rejected one is freed here and the
        // bytes are tried below as a still image.
        auto buffer = std::make_unique<QBuffer>(this);
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        auto movie = std::make_unique<QMovie>(buffer.get(), "gif", this);
        // Caching every frame is what lets jumpToFrame(0) decode the first frame for the check
        // below.
        movie->setCacheMode(QMovie::CacheAll);
        // An empty GIF (no frame, or a frame of no size) is a picture without animation.
        if (movie->isValid() && movie->jumpToFrame(0) && !movie->currentImage().isNull()) {
            // Clears the old picture before the new members are assigned, so clearPicture frees
            // only the previous movie and buffer.
            clearPicture();
            m_gifBuffer = buffer.release();
            m_gif = movie.release();
            setMovie(m_gif);
            applyAnimation();
            fitToPicture();
            return true;
        }
    }
    QImage image;
    if (!image.loadFromData(bytes, format.constData()))
        return false;
    setStillPicture(QPixmap::fromImage(image));
    return true;
}

void TGifResim::setStillPicture(const QPixmap &pixmap)
{
    clearPicture();
    setPixmap(pixmap);
    fitToPicture();
}

void TGifResim::clearPicture()
{
    if (m_gif) {
        // The label lets go of the movie before the movie and its buffer are deleted.
        QLabel::clear();
        m_gif->stop();
        delete m_gif;
        delete m_gifBuffer;
        m_gif = nullptr;
        m_gifBuffer = nullptr;
    } else {
        QLabel::clear();
    }
}

void TGifResim::setAutoSize(bool on)
{
    m_autoSize = on;
    fitToPicture();
}

QSize TGifResim::pictureSize() const
{
    if (m_gif)
        return m_gif->currentImage().size();
    // Device-independent, so a high-DPI pixmap is sized in logical pixels.
    return pixmap().isNull() ? QSize() : pixmap().deviceIndependentSize().toSize();
}

void TGifResim::fitToPicture()
{
    // Without auto size, a size set by the caller (such as the busy indicator's 28 by 27) stays.
    if (m_autoSize && pictureSize().isValid())
        setFixedSize(pictureSize());
}

namespace {
// Twelve bars around the centre; the bright one walks round with a fading tail.
QList<QImage> spinnerFrames(QSize size)
{
    constexpr int kBars = 12;
    const QColor head(26, 64, 112);
    const QColor rest(200, 208, 220);
    QList<QImage> frames;
    for (int frame = 0; frame < kBars; ++frame) {
        QImage img(size, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(size.width() / 2.0, size.height() / 2.0);
        const qreal outer = qMin(size.width(), size.height()) / 2.0 - 1.5;
        for (int bar = 0; bar < kBars; ++bar) {
            // Age counts how many steps a bar is behind the head; t reaches 1 at age 6, so half of
            // the 12 bars fade and the rest keep the grey.
            const int age = (frame - bar + kBars) % kBars; // 0 = the head
            const qreal t = qMin(1.0, age / 6.0);
            QColor c;
            c.setRgbF(head.redF() + (rest.redF() - head.redF()) * t, head.greenF() + (rest.greenF() - head.greenF()) * t,
                head.blueF() + (rest.blueF() - head.blueF()) * t);
            p.save();
            p.rotate(bar * 360.0 / kBars);
            p.setPen(QPen(c, 2.6, Qt::SolidLine, Qt::RoundCap));
            // Each bar runs from 45% of the radius out to the radius; for 28 by 27 the radius is
            // 27 / 2 - 1.5 = 12.
            p.drawLine(QPointF(0, -outer * 0.45), QPointF(0, -outer));
            p.restore();
        }
        frames << img;
    }
    return frames;
}
} // namespace

TBusyIndicator::TBusyIndicator(QWidget *parent)
    : TGifResim(parent)
{
    setFixedSize(28, 27);
    loadPicture(spinnerGif());
    hide();
}

QByteArray TBusyIndicator::spinnerGif()
{
    // Built once on first use; at 80 ms a frame, that is 8 hundredths of a second, and 12 frames
    // make one turn of about a second.
    static const QByteArray gif = encodeAnimatedGif(spinnerFrames(QSize(28, 27)), 80);
    return gif;
}

} // namespace dovrek
