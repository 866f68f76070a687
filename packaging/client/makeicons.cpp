// Makes the program's icons from its logo: the wheel on the logo's left, cut out square and scaled
// to each size the icon theme holds.
//
//   dovrek_makeicons LOGO.png OUTDIR SIZE...   writes OUTDIR/<SIZE>x<SIZE>/dovrek-b2b.png

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>

namespace {

// The logo's background is the colour of its corner; anything else is drawn.
bool isInk(const QImage &image, int x, int y)
{
    const QRgb bg = image.pixel(0, 0), c = image.pixel(x, y);
    const auto far = [](int a, int b) { return std::abs(a - b) > 40; };
    return far(qAlpha(c), qAlpha(bg)) || (qAlpha(c) > 0 && (far(qRed(c), qRed(bg)) || far(qGreen(c), qGreen(bg)) || far(qBlue(c), qBlue(bg))));
}

bool columnHasInk(const QImage &image, int x)
{
    for (int y = 0; y < image.height(); ++y)
        if (isInk(image, x, y))
            return true;
    return false;
}

// The emblem: the first run of columns with anything drawn in them, and the rows those columns use.
QRect emblemRect(const QImage &image)
{
    int left = 0;
    while (left < image.width() && !columnHasInk(image, left))
        ++left;
    int right = left;
    while (right < image.width() && columnHasInk(image, right))
        ++right;
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < right; ++x)
            if (isInk(image, x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right - 1, bottom));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s LOGO.png OUTDIR SIZE...\n", argv[0]);
        return 2;
    }
    const QImage logo = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    const QRect emblem = emblemRect(logo);
    if (emblem.isEmpty()) {
        std::fprintf(stderr, "%s: no emblem found in %s\n", argv[0], argv[1]);
        return 1;
    }
    // Square, with a little air around the wheel, and transparent outside its rim: the logo's
    // background stays only inside the wheel.
    const int diameter = std::max(emblem.width(), emblem.height());
    const int side = diameter * 17 / 16;
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    {
        QPainter p(&square);
        const QPoint corner((side - emblem.width()) / 2, (side - emblem.height()) / 2);
        p.drawImage(corner, logo, emblem);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(corner, QSizeF(emblem.size())).adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0 || size > side) {
            std::fprintf(stderr, "%s: size %s is not between 1 and %d (the emblem's own size)\n", argv[0], argv[i], side);
            return 2;
        }
        const QString dir = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/%1x%1").arg(size);
        QDir().mkpath(dir);
        const QImage icon = square.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!icon.save(dir + QStringLiteral("/dovrek-b2b.png"))) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
