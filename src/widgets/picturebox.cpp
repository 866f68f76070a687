/*
 * Holds one pixmap and paints it centred, scaled with its aspect kept only when stretching is on
 * or the pixmap overflows the widget.
 */
#include "picturebox.h"

#include <QPainter>

namespace dovrek {

TPictureBox::TPictureBox(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TPictureBox::setPicture(const QImage &image) { setPicture(QPixmap::fromImage(image)); }

void TPictureBox::setPicture(const QPixmap &pixmap)
{
    m_picture = pixmap;
    update();
}

void TPictureBox::setStretch(bool stretch)
{
    m_stretch = stretch;
    update();
}

// Uses the device-independent size, so a high-DPI pixmap does not ask for double room.
QSize TPictureBox::sizeHint() const { return m_picture.isNull() ? QSize(100, 100) : m_picture.deviceIndependentSize().toSize(); }

void TPictureBox::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    // Example: a 400×300 picture in a 200×200 widget overflows, becomes 200×150 and is drawn from
    // y 25.
    const QSizeF own = m_picture.deviceIndependentSize();
    QSizeF target = own;
    if (m_stretch || own.width() > width() || own.height() > height())
        target = own.scaled(size(), Qt::KeepAspectRatio);
    const QRectF r((width() - target.width()) / 2, (height() - target.height()) / 2, target.width(), target.height());
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(r, m_picture, m_picture.rect());
}

} // namespace dovrek
