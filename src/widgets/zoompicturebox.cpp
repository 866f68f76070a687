/*
 * Shows one image in a frameless scroll area above a horizontal zoom slider, and rescales it
 * whenever the slider moves or the widget is resized. setPicture stores the full image and an
 * optional copy that was already scaled elsewhere. relayout alone decides which of them, or a
 * fresh scaling, goes into the label, and how big the label is. Left-button releases on the label
 * or the viewport arrive through eventFilter, which emits clicked only while an image is held.
 */
#include "zoompicturebox.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

namespace dovrek {

TZoomPictureBox::TZoomPictureBox(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_area = new QScrollArea(this);
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setFrameShape(QFrame::NoFrame);
    // Not resizable, so the label keeps the size relayout gives it, and the area shows scroll bars
    // once that size passes the viewport.
    m_area->setWidgetResizable(false);
    m_label = new QLabel(m_area);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setCursor(Qt::PointingHandCursor);
    m_label->installEventFilter(this);
    m_area->setWidget(m_label);
    m_area->viewport()->installEventFilter(this);
    column->addWidget(m_area, 1);

    m_zoom = new QSlider(Qt::Horizontal, this);
    m_zoom->setObjectName(QStringLiteral("zoomBar"));
    m_zoom->setRange(kMinZoom, kMaxZoom);
    m_zoom->setValue(100);
    m_zoom->setToolTip(QStringLiteral("Yakınlaştır"));
    // setZoom also goes through the slider, so every zoom change, clamped to 25..400, ends in
    // relayout.
    connect(m_zoom, &QSlider::valueChanged, this, &TZoomPictureBox::relayout);
    column->addWidget(m_zoom);
}

QImage TZoomPictureBox::fitted(const QImage &picture, const QSize &room)
{
    // Example: 800x600 into a 400x400 room gives 400x300; 300x200 into the same room comes back
    // unchanged, as does any image for an empty room.
    if (picture.isNull() || room.isEmpty() || (picture.width() <= room.width() && picture.height() <= room.height()))
        return picture;
    return picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void TZoomPictureBox::setPicture(const QImage &picture, const QImage &fitted)
{
    m_picture = picture;
    m_fitted = fitted;
    relayout();
}

int TZoomPictureBox::zoom() const { return m_zoom->value(); }

void TZoomPictureBox::setZoom(int percent) { m_zoom->setValue(percent); }

QSize TZoomPictureBox::viewSize() const { return m_area->viewport()->size(); }

void TZoomPictureBox::relayout()
{
    if (m_picture.isNull()) {
        m_label->clear();
        m_label->resize(viewSize());
        return;
    }
    const QSize room = viewSize();
    const bool fits = m_picture.width() <= room.width() && m_picture.height() <= room.height();
    // base is the 100 % size: the image itself when it fits or the room is empty, otherwise the
    // image scaled into the room. Example: 2000x1000 in a 500x500 room gives 500x250, and at zoom
    // 200 the shown size is 1000x500.
    const QSize base = fits || room.isEmpty() ? m_picture.size() : m_picture.size().scaled(room, Qt::KeepAspectRatio);
    QImage shown;
    // The worker's picture only when it was made for this room: one made before the window was
    // laid out would show as a stamp.
    if (zoom() == 100 && !m_fitted.isNull() && m_fitted.size() == base)
        shown = m_fitted;
    else if (zoom() == 100 && base == m_picture.size())
        shown = m_picture;
    else
        shown = m_picture.scaled(base * (zoom() / 100.0), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_label->setPixmap(QPixmap::fromImage(shown));
    // Centred while it fits, scrolled once it does not.
    m_label->resize(shown.size().expandedTo(viewSize()));
}

void TZoomPictureBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool TZoomPictureBox::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_label || watched == m_area->viewport()) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !m_picture.isNull())
        emit clicked();
    return QWidget::eventFilter(watched, event);
}

} // namespace dovrek
