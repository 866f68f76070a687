/*
 * Paints the grid's icons with QPainter instead of loading image files. drawIcon makes a
 * transparent pixmap at size × dpr device pixels, records the ratio so it shows at size logical
 * pixels, and scales a 24-unit canvas onto it before the drawing function runs. Status icons share
 * disc for their coloured round background and glyphPen or glyphText for white marks, and
 * statusColour supplies each disc colour. status picks a drawing function by code, statusList
 * collects codes 0 to kStatusCount - 1 in order, and picture, newItem and campaign draw standalone
 * icons on the same canvas.
 */
#include "gridicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>

namespace dovrek {

namespace {

// Every icon is drawn on a 24 x 24 grid and scaled, so the strokes keep their proportions.
QPixmap drawIcon(int size, qreal dpr, const std::function<void(QPainter &)> &draw)
{
    // Size 16 at dpr 2 gives a 32 × 32 device-pixel pixmap that still lays out as 16 × 16.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    // Cleared first, because a new pixmap's contents are undefined and the round icons leave
    // corners unpainted.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Size 16 scales by 16 / 24, so every coordinate below is in 24-unit canvas terms.
    p.scale(size / 24.0, size / 24.0);
    draw(p);
    return pm;
}

void disc(QPainter &p, const QColor &fill)
{
    // The outline is a darker shade of the fill, 1 unit wide.
    p.setPen(QPen(fill.darker(130), 1.0));
    p.setBrush(fill);
    // The disc spans 1.5 to 22.5, so the 1-unit outline stays inside the 24-unit canvas.
    p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
}

QPen glyphPen(qreal width = 3.0)
{
    // Round caps and joins give the short white strokes soft ends and corners.
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void glyphText(QPainter &p, const QRectF &r, const QString &text, int pixelSize)
{
    QFont f = p.font();
    f.setBold(true);
    // The pixel size is in canvas units and scales with everything else.
    f.setPixelSize(pixelSize);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
}

QPolygonF star(QPointF centre, qreal outer, qreal inner, int points)
{
    QPolygonF poly;
    // Makes 2 × points vertices that alternate between the outer and inner radius; with 5 points
    // each step turns 36 degrees.
    for (int i = 0; i < points * 2; ++i) {
        const qreal r = i % 2 == 0 ? outer : inner;
        // Starting at -π/2 puts the first outer point straight up, because y grows downwards.
        const qreal a = -M_PI / 2 + i * M_PI / points;
        poly << centre + QPointF(r * qCos(a), r * qSin(a));
    }
    return poly;
}

void drawNone(QPainter &p)
{
    disc(p, GridIcons::statusColour(0));
    p.setPen(glyphPen());
    // Two diagonals between (8, 8) and (16, 16) form a centred cross.
    p.drawLine(QPointF(8, 8), QPointF(16, 16));
    p.drawLine(QPointF(16, 8), QPointF(8, 16));
}

void drawInStock(QPainter &p)
{
    disc(p, GridIcons::statusColour(1));
    p.setPen(glyphPen());
    p.setBrush(Qt::NoBrush);
    // A check mark: a short stroke down-right, then a longer one up-right.
    p.drawPolyline(QPolygonF{QPointF(6.5, 12.5), QPointF(10.5, 16.5), QPointF(17.5, 8)});
}

void drawCallUs(QPainter &p)
{
    disc(p, GridIcons::statusColour(2));
    // A handset: a thick arc with an ear and a mouth piece.
    p.setPen(glyphPen(2.6));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree: this arc starts at 200 degrees and spans 140.
    p.drawArc(QRectF(6, 6, 12, 12), 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.save();
    // Each pad is moved to one end of the arc and turned 30 degrees; save and restore undo the
    // transform before the other pad.
    p.translate(7.2, 14.6);
    p.rotate(-30);
    p.drawRoundedRect(QRectF(-2.2, -1.6, 4.4, 3.2), 1.2, 1.2);
    p.restore();
    p.save();
    p.translate(16.8, 14.6);
    p.rotate(30);
    p.drawRoundedRect(QRectF(-2.2, -1.6, 4.4, 3.2), 1.2, 1.2);
    p.restore();
}

void drawOnTheWay(QPainter &p)
{
    disc(p, GridIcons::statusColour(3));
    p.setPen(glyphPen());
    p.setBrush(Qt::NoBrush);
    // A horizontal shaft and a chevron form an arrow pointing right.
    p.drawLine(QPointF(6.5, 12), QPointF(16.5, 12));
    p.drawPolyline(QPolygonF{QPointF(12.5, 7.5), QPointF(17, 12), QPointF(12.5, 16.5)});
}

void drawSpecialOrder(QPainter &p)
{
    disc(p, GridIcons::statusColour(4));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A five-point star, outer radius 7.2 and inner 3.0, centred 0.6 below the canvas centre.
    p.drawPolygon(star(QPointF(12, 12.6), 7.2, 3.0, 5));
}

void drawProcuring(QPainter &p)
{
    disc(p, GridIcons::statusColour(5));
    p.setPen(glyphPen(1.8));
    p.setBrush(Qt::NoBrush);
    // A thin ring with two hands from the centre, one up and one to the lower right.
    p.drawEllipse(QRectF(6, 6, 12, 12));
    p.setPen(glyphPen(2.0));
    p.drawLine(QPointF(12, 12), QPointF(12, 8.3));
    p.drawLine(QPointF(12, 12), QPointF(15, 13.5));
}

} // namespace

QPixmap GridIcons::status(int code, int size, qreal dpr)
{
    switch (code) {
    case 0:
        return drawIcon(size, dpr, drawNone);
    case 1:
        return drawIcon(size, dpr, drawInStock);
    case 2:
        return drawIcon(size, dpr, drawCallUs);
    case 3:
        return drawIcon(size, dpr, drawOnTheWay);
    case 4:
        return drawIcon(size, dpr, drawSpecialOrder);
    case 5:
        return drawIcon(size, dpr, drawProcuring);
    default:
        return {};
    }
}

QString GridIcons::statusText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Yok");
    case 1:
        return QStringLiteral("Var");
    case 2:
        return QStringLiteral("Telefon Açınız");
    case 3:
        return QStringLiteral("Yolda");
    case 4:
        return QStringLiteral("Özel Sipariş");
    case 5:
        return QStringLiteral("Tedarik Sürecinde");
    default:
        return {};
    }
}

QColor GridIcons::statusColour(int code)
{
    switch (code) {
    case 0:
        return {211, 47, 47};
    case 1:
        return {46, 157, 69};
    case 2:
        return {240, 140, 0};
    case 3:
        return {30, 111, 217};
    case 4:
        return {123, 63, 181};
    case 5:
        return {0, 137, 123};
    default:
        // Any code without its own colour gets this grey.
        return {67, 76, 88};
    }
}

std::vector<QPixmap> GridIcons::statusList(int size, qreal dpr)
{
    std::vector<QPixmap> list;
    // Pushed in code order, so a pixmap's index equals its code.
    for (int code = 0; code < kStatusCount; ++code)
        list.push_back(status(code, size, dpr));
    return list;
}

QPixmap GridIcons::picture(int size, qreal dpr)
{
    return drawIcon(size, dpr, [](QPainter &p) {
        p.setPen(QPen(QColor(45, 62, 110), 1.0));
        p.setBrush(QColor(69, 90, 143));
        // A rounded frame, a yellow circle and a white polygon of two peaks inside the frame.
        p.drawRoundedRect(QRectF(2, 4, 20, 16), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 214, 102));
        p.drawEllipse(QRectF(14.5, 6.8, 4.2, 4.2));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF{QPointF(4, 18), QPointF(9.5, 10.5), QPointF(13, 15), QPointF(15, 12.5), QPointF(20, 18)});
    });
}

QPixmap GridIcons::newItem(int size, qreal dpr)
{
    return drawIcon(size, dpr, [](QPainter &p) {
        p.setPen(QPen(QColor(196, 120, 0), 1.0));
        p.setBrush(QColor(245, 159, 0));
        // Twelve points whose inner radius is close to the outer one give a serrated round badge.
        p.drawPolygon(star(QPointF(12, 12), 11.3, 8.4, 12));
        glyphText(p, QRectF(0, 0.5, 24, 24), QStringLiteral("Y"), 12);
    });
}

QPixmap GridIcons::campaign(int size, qreal dpr)
{
    return drawIcon(size, dpr, [](QPainter &p) {
        // A price tag pointing left, with its hole.
        QPainterPath tag;
        tag.moveTo(1.5, 12);
        tag.lineTo(8, 4);
        tag.lineTo(21, 4);
        tag.quadTo(22.5, 4, 22.5, 5.5);
        tag.lineTo(22.5, 18.5);
        tag.quadTo(22.5, 20, 21, 20);
        tag.lineTo(8, 20);
        tag.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(QPointF(7.2, 12), 1.5, 1.5);
        p.setPen(QPen(QColor(170, 30, 30), 1.0));
        p.setBrush(QColor(224, 49, 49));
        // Subtracting the hole cuts it out of the filled shape, so the background shows through.
        p.drawPath(tag.subtracted(hole));
        glyphText(p, QRectF(8.5, 4, 14, 16), QStringLiteral("%"), 12);
    });
}

} // namespace dovrek
