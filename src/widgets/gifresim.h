#pragma once

#include <QByteArray>
#include <QLabel>
#include <QPixmap>

#include "widgets/animationgate.h"

class QBuffer;
class QMovie;

namespace dovrek {

// A picture control that can hold an animated GIF. Its Animate property switches the GIF's own
// animation; setting Animate to the value it already has does nothing, and without a non-empty
// GIF it is only stored (a GIF loaded later starts the way Animate says). An animated GIF plays
// only while the control can be seen (AnimationGate): hidden or minimised, it waits, paused.
class TGifResim : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool Animate READ Animate WRITE setAnimate)

public:
    explicit TGifResim(QWidget *parent = nullptr);
    ~TGifResim() override;

    bool Animate() const { return m_animate; }
    void setAnimate(bool value);

    // Animate on, then show; hide, then animate off.
    void GosterAnim();
    void GizleDurdur();

    // Loads a picture whose format is recognised from its content; a GIF becomes the animation.
    // False (and the picture unchanged) when the bytes are not a picture.
    bool loadPicture(const QByteArray &bytes);
    void setStillPicture(const QPixmap &pixmap);
    void clearPicture();

    // Sized to the picture, as the header banner and the top strip are.
    void setAutoSize(bool on);
    bool autoSize() const { return m_autoSize; }

    bool holdsGif() const { return m_gif != nullptr; }
    QMovie *gifMovie() const { return m_gif; }
    QSize pictureSize() const;

private:
    void applyAnimation();
    void fitToPicture();

    AnimationGate *m_gate;
    bool m_animate = false;
    bool m_autoSize = false;
    QMovie *m_gif = nullptr;
    QBuffer *m_gifBuffer = nullptr;
};

// The small busy indicator of the search bar and dialogs: a spinner GIF, 28 by 27, hidden until
// GosterAnim.
class TBusyIndicator : public TGifResim {
    Q_OBJECT

public:
    explicit TBusyIndicator(QWidget *parent = nullptr);

    // The spinner's GIF bytes (made once).
    static QByteArray spinnerGif();
};

} // namespace dovrek
