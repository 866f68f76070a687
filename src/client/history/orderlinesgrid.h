#pragma once

class QWidget;

namespace dovrek {

class Dataset;
class GridView;

// The three windows that list order lines, each with its own choice of columns.
enum class OrderLinesGrid {
    Detail,    // "Sipariş Ayrıntısı": cxGrid2, no availability column
    Movements, // "Sipariş Hareketleri": cxGrid1, the first discount rate instead of the discount text
    Balances,  // "Bakiye Siparişler": cxGrid2, with the availability column
};

// The grid of order lines over `lines`: every field of the order-line record as a column named
// cxGridDBTableView1 and the field, shown, offered by the chooser or kept out of it as the window
// has it; a line count and the sums of MIKTAR and KALAN in the footer.
GridView *makeOrderLinesGrid(OrderLinesGrid which, Dataset *lines, QWidget *parent);

} // namespace dovrek
