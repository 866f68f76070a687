#pragma once

class QWidget;

namespace dovrek {

// The strip `Panel3` (27 pixels) that explains the availability icons: "Durum Açıklaması:" and
// each icon with its name. Under the main window's tabs and under the balances list.
QWidget *makeStatusLegend(QWidget *parent);

} // namespace dovrek
