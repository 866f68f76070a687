/*
 * Draws the client's pictures with QPainter at run time: the sign-in background, the header logo,
 * the default banner, the search, clear and menu icons, and the tab icons chosen by index.
 * Pictures that must be see-through start from tuval, a transparent pixmap. The background and
 * banner paint every pixel themselves and start from an unfilled one. teker draws the shared wheel
 * mark at any radius and in any colour, so the logo and the background carry the same mark.
 */
#include "client/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace dovrek {

namespace {
const QColor kLacivert(26, 64, 112);
const QColor kMavi(46, 49, 146);

QPixmap tuval(const QSize &size)
{
    // A new QPixmap's content is undefined, so it is filled transparent before drawing.
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    return pm;
}

void teker(QPainter &p, const QPointF &c, qreal r, const QColor &renk)
{
    // A stylised wheel: the distributor sells parts for cars.
    p.setPen(QPen(renk, r * 0.22));
    // The rim is an outline, so the brush is cleared. The hub sets its own brush at the end.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
    p.setPen(QPen(renk, r * 0.12));
    for (int i = 0; i < 5; ++i) {
        // save and restore undo each translate and rotate. Every spoke is therefore turned 72°
        // from the unrotated frame, not from the previous spoke.
        p.save();
        p.translate(c);
        p.rotate(i * 72);
        p.drawLine(QPointF(0, r * 0.25), QPointF(0, r * 0.85));
        p.restore();
    }
    p.setBrush(renk);
    p.drawEllipse(c, r * 0.22, r * 0.22);
}
} // namespace

QPixmap girisArkaPlan(const QSize &size)
{
    // No transparent fill is needed: the first gradient covers the whole rectangle.
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(235, 241, 250));
    g.setColorAt(1, Qt::white);
    p.fillRect(pm.rect(), g);
    // A 170 px header band sits over the page gradient. The wheel is centred at y 62 with radius
    // 34, so it spans y 28 to 96, above the title box that starts at 104.
    QLinearGradient bas(0, 0, 0, 170);
    bas.setColorAt(0, kMavi);
    bas.setColorAt(1, kLacivert);
    p.fillRect(QRect(0, 0, size.width(), 170), bas);
    teker(p, QPointF(size.width() / 2.0, 62), 34, Qt::white);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 104, size.width(), 30), Qt::AlignCenter, QStringLiteral("DOVREK OTOMOTİV"));
    f.setPixelSize(13);
    p.setFont(f);
    p.drawText(QRect(0, 134, size.width(), 24), Qt::AlignCenter, QStringLiteral("B2B Sipariş Sistemi"));
    p.setPen(QPen(QColor(159, 179, 209), 1));
    p.drawLine(20, 392, size.width() - 20, 392);
    return pm;
}

QPixmap logoResmi(const QSize &size)
{
    QPixmap pm = tuval(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything scales with the height. For height 100: r = 32 and the wheel is centred at x 40,
    // with its rim reaching x 72 plus half the pen. The text starts at x = 84 in 30 px and 15 px
    // fonts.
    const qreal r = size.height() * 0.32;
    teker(p, QPointF(r + 8, size.height() / 2.0), r, kLacivert);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(int(size.height() * 0.30));
    f.setBold(true);
    p.setFont(f);
    p.setPen(kLacivert);
    const int x = int(2 * r + 20);
    // The upper box ends, and the lower one begins, at half the height plus 4. The bottom-aligned
    // title and the top-aligned subtitle therefore meet there.
    p.drawText(QRect(x, 0, size.width() - x, size.height() / 2 + 4), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("DOVREK"));
    f.setPixelSize(int(size.height() * 0.15));
    f.setBold(false);
    p.setFont(f);
    p.setPen(kMavi);
    p.drawText(QRect(x, size.height() / 2 + 4, size.width() - x, size.height() / 2), Qt::AlignLeft | Qt::AlignTop,
        QStringLiteral("Otomotiv Yedek Parça"));
    return pm;
}

QPixmap varsayilanBanner(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, kMavi);
    g.setColorAt(1, QColor(60, 120, 200));
    QPainterPath yol;
    // The rounded band is inset 2 px at the sides and 6 px at top and bottom. The pale fill drawn
    // first shows as a margin around it.
    yol.addRoundedRect(QRectF(pm.rect()).adjusted(2, 6, -2, -6), 8, 8);
    p.fillRect(pm.rect(), QColor(244, 247, 251));
    p.fillPath(yol, g);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(20);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The explicit newline gives two lines. TextWordWrap breaks them further if the banner is too
    // narrow, inside a 12 px inset.
    p.drawText(pm.rect().adjusted(12, 0, -12, 0), Qt::AlignCenter | Qt::TextWordWrap,
        QStringLiteral("Orijinal ve yan sanayi parçada\nhızlı sipariş"));
    return pm;
}

QPixmap aramaResmi(int size)
{
    QPixmap pm = tuval(QSize(size, size));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn in fractions of the size. At 24 px the pen is about 2.9 px, the ring's box spans about
    // 2.9 to 14.9, and the handle runs diagonally from about 13.2 to 21.1.
    p.setPen(QPen(kLacivert, size * 0.12));
    p.drawEllipse(QRectF(size * 0.12, size * 0.12, size * 0.5, size * 0.5));
    p.drawLine(QPointF(size * 0.55, size * 0.55), QPointF(size * 0.88, size * 0.88));
    return pm;
}

QIcon araIkonu() { return QIcon(aramaResmi(24)); }

QIcon temizleIkonu()
{
    QPixmap pm = tuval(QSize(24, 24));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Round caps soften the ends of the two strokes of the cross.
    p.setPen(QPen(QColor(180, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(6, 6, 18, 18);
    p.drawLine(18, 6, 6, 18);
    return QIcon(pm);
}

QIcon menuIkonu()
{
    QPixmap pm = tuval(QSize(32, 32));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kLacivert, 3.5, Qt::SolidLine, Qt::RoundCap));
    for (int y : {9, 16, 23})
        p.drawLine(7, y, 25, y);
    return QIcon(pm);
}

QIcon sekmeIkonu(int index)
{
    // Every pictured index is drawn in a white outline on a 24 px transparent pixmap. Only indices
    // 0, 1, 3, 5, 6, 7, 8, 10, 12 and 20 have a picture.
    QPixmap pm = tuval(QSize(24, 24));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen kalem(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(kalem);
    switch (index) {
    case 0: // stock list: lines of a list
        for (int y : {6, 12, 18}) {
            p.drawPoint(5, y);
            p.drawLine(9, y, 20, y);
        }
        break;
    case 1: // statement: a sheet with a fold
        p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(15, 3), QPointF(19, 7), QPointF(19, 21), QPointF(6, 21)}));
        p.drawLine(9, 11, 16, 11);
        p.drawLine(9, 15, 16, 15);
        break;
    case 3: // previous orders: a clock
        p.drawEllipse(QRectF(3.5, 3.5, 17, 17));
        p.drawLine(12, 12, 12, 7);
        p.drawLine(12, 12, 16, 14);
        break;
    case 5: // announcements: a megaphone
        p.drawPolygon(QPolygonF({QPointF(4, 9), QPointF(9, 9), QPointF(18, 4), QPointF(18, 20), QPointF(9, 15), QPointF(4, 15)}));
        p.drawLine(8, 15, 10, 20);
        break;
    case 6: // campaign: a percent sign
        p.drawEllipse(QRectF(4, 4, 5, 5));
        p.drawEllipse(QRectF(15, 15, 5, 5));
        p.drawLine(18, 5, 6, 19);
        break;
    case 7: // balances: scales
        p.drawLine(12, 4, 12, 20);
        p.drawLine(6, 20, 18, 20);
        p.drawLine(4, 8, 20, 8);
        // Arc angles are in sixteenths of a degree. A start of 180° and a span of 180° draw the
        // lower half of each circle as a pan.
        p.drawArc(QRectF(2, 8, 8, 8), 180 * 16, 180 * 16);
        p.drawArc(QRectF(14, 8, 8, 8), 180 * 16, 180 * 16);
        break;
    case 8: // basket
        p.drawPolyline(QPolygonF({QPointF(2, 5), QPointF(5, 5), QPointF(8, 16), QPointF(19, 16), QPointF(21, 8), QPointF(6, 8)}));
        p.drawEllipse(QRectF(8, 18, 3, 3));
        p.drawEllipse(QRectF(16, 18, 3, 3));
        break;
    case 10: // new products: a star
    {
        QPolygonF yildiz;
        // Ten points, 36° apart, alternate between radius 9.5 and radius 4. The first is rotated
        // to −90°, so the star points straight up from its centre at (12, 12.5).
        for (int i = 0; i < 10; ++i) {
            const qreal r = i % 2 ? 4.0 : 9.5;
            const qreal a = (i * 36 - 90) * M_PI / 180.0;
            yildiz << QPointF(12 + r * std::cos(a), 12.5 + r * std::sin(a));
        }
        p.drawPolygon(yildiz);
        break;
    }
    case 12: // card payment: a card
        p.drawRoundedRect(QRectF(3, 6, 18, 12), 2, 2);
        p.drawLine(3, 10, 21, 10);
        p.drawLine(6, 15, 10, 15);
        break;
    case 20: // documents: a folder
        p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(9, 6), QPointF(11, 8), QPointF(21, 8), QPointF(21, 19), QPointF(3, 19)}));
        break;
    default:
        // The painted pixmap is dropped and a null icon is returned.
        return {};
    }
    return QIcon(pm);
}

} // namespace dovrek
