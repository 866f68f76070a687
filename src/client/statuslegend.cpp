/*
 * Builds the availability legend strip: a bold caption, then each status code's 16-pixel icon from
 * GridIcons followed by its name. A final stretch keeps the entries packed to the left.
 */
#include "client/statuslegend.h"

#include "widgets/grid/gridicons.h"
#include "widgets/named.h"

#include <QHBoxLayout>
#include <QLabel>

#include <utility>

namespace dovrek {

QWidget *makeStatusLegend(QWidget *parent)
{
    auto *lejant = named(new QWidget(parent), "Panel3");
    lejant->setFixedHeight(27);
    auto *row = new QHBoxLayout(lejant);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(2);
    const QString stil = QStringLiteral("color: rgb(67, 76, 88); font-size: 11px; font-weight: bold;");
    auto *baslik = new QLabel(QStringLiteral("Durum Açıklaması:    "), lejant);
    baslik->setStyleSheet(stil);
    row->addWidget(baslik);
    // Listed in display order, not code order: 5 comes before 4, and code 0 ("Yok") comes last.
    const std::pair<int, const char *> durumlar[] = {{1, " Stok mevcut  "}, {2, " Telefon Açınız  "}, {3, " Yolda  "},
        {5, " Tedarik Sürecinde "}, {4, " Özel Sipariş  "}, {0, " Yok  "}};
    for (const auto &[kod, metin] : durumlar) {
        auto *ikon = new QLabel(lejant);
        // Passing the device pixel ratio lets the icon be drawn sharply on high-DPI screens.
        ikon->setPixmap(GridIcons::status(kod, 16, lejant->devicePixelRatioF()));
        row->addWidget(ikon);
        auto *yazi = new QLabel(QString::fromUtf8(metin), lejant);
        yazi->setStyleSheet(stil);
        row->addWidget(yazi);
    }
    row->addStretch(1);
    return lejant;
}

} // namespace dovrek
