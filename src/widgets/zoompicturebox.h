#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QScrollArea;
class QSlider;

namespace dovrek {

// A read-only picture with a zoom bar: at 100 % the picture fits the view, proportionally and
// centred; beyond it the view scrolls. A click on the picture is announced.
class TZoomPictureBox : public QWidget {
    Q_OBJECT

public:
    explicit TZoomPictureBox(QWidget *parent = nullptr);

    static constexpr int kMinZoom = 25;
    static constexpr int kMaxZoom = 400;

    // `fitted`, when given, is the picture already scaled for the view at 100 % (made on a
    // worker), so showing it costs the UI thread no scaling.
    void setPicture(const QImage &picture, const QImage &fitted = {});
    const QImage &picture() const { return m_picture; }
    // The picture's cache key: tests tell which picture is shown without comparing pixels.
    qint64 pictureKey() const { return m_picture.cacheKey(); }

    int zoom() const;
    void setZoom(int percent);
    QSlider *zoomBar() const { return m_zoom; }
    // The room a picture has at 100 %.
    QSize viewSize() const;

    // The picture scaled to fit `room`, smoothly; a smaller picture stays as it is.
    static QImage fitted(const QImage &picture, const QSize &room);

signals:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QScrollArea *m_area;
    QLabel *m_label;
    QSlider *m_zoom;
    QImage m_picture;
    QImage m_fitted;
};

} // namespace dovrek
