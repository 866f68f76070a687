#pragma once

#include <QPixmap>
#include <QWidget>

namespace dovrek {

// A picture scaled proportionally and centred in whatever room the widget has; never enlarged
// past its own size unless asked, never distorted.
class TPictureBox : public QWidget {
    Q_OBJECT

public:
    explicit TPictureBox(QWidget *parent = nullptr);

    void setPicture(const QImage &image);
    void setPicture(const QPixmap &pixmap);
    const QPixmap &picture() const { return m_picture; }
    // The picture's cache key: tests tell which picture is shown without comparing pixels.
    qint64 pictureKey() const { return m_picture.cacheKey(); }

    void setStretch(bool stretch); // also enlarge a small picture to the available room
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    bool m_stretch = false;
};

} // namespace dovrek
