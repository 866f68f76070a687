#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

#include <vector>

namespace dovrek {

// The grids' small pictures, drawn rather than loaded so they stay sharp at any size.
// The status legend of the main window shows the same ones.
class GridIcons {
public:
    static constexpr int kStatusCount = 6; // DURUM 0..5

    // 0 "Yok", 1 "Var", 2 "Telefon Açınız", 3 "Yolda", 4 "Özel Sipariş", 5 "Tedarik Sürecinde";
    // a null pixmap for any other code.
    static QPixmap status(int code, int size = 16, qreal dpr = 1.0);
    static QString statusText(int code);
    // The colour of the code's icon (the legend's), for the code in words.
    static QColor statusColour(int code);
    // Index = code, ready to be a status column's image list.
    static std::vector<QPixmap> statusList(int size = 16, qreal dpr = 1.0);

    static QPixmap picture(int size = 16, qreal dpr = 1.0);  // the item has a photo
    static QPixmap newItem(int size = 16, qreal dpr = 1.0);  // new product
    static QPixmap campaign(int size = 16, qreal dpr = 1.0); // on campaign
};

} // namespace dovrek
