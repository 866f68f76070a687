#pragma once

class QWidget;

namespace dovrek {

class Dataset;
class GridView;

// The basket grid `cxGrid2` over `sepet`: every basket field as a column in the view's order,
// the tick box first, the availability icon near the end, a count and two sums in the footer.
GridView *makeBasketGrid(Dataset *sepet, QWidget *parent);

// The caption of the tick column; the double click toggles on it and opens the line elsewhere.
inline constexpr char16_t kSecCaption[] = u"Seç";

} // namespace dovrek
