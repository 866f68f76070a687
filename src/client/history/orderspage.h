#pragma once

#include "client/page.h"
#include "client/tabload.h"
#include "data/dataset.h"

class QMenu;

namespace dovrek {

class GridView;
class TSiparisDipAyrinti;

// The tab "Önceki Siparişler": the current account's sent orders in `ONCEKILER` and the grid
// `cxGrid3`, loaded in the background each time the tab is shown; its menu `poponceki` opens an
// order's detail, the open balances and the movements of every order.
class OrdersPage final : public TabPage {
    Q_OBJECT

public:
    explicit OrdersPage(PageContext context);
    ~OrdersPage() override;

    Dataset ONCEKILER;

    void shown() override { soncekiShow(); }
    void customerChanged() override;

    void soncekiShow();
    void S1Click(); // "Siparişi İncele", and a double click on an order
    void cxGridDBTableView2DblClick() { S1Click(); }
    void SiparisAyrintisiAl(Dataset &d, int _id);           // the lines of order _id
    void AltAyrintisiAl(TSiparisDipAyrinti &s, int sirasi); // its information and notes
    void T1Click();                                         // "Tüm Siparişler"
    void SipariBakiyeleriniz1Click();                       // "Sipariş Bakiyeleriniz"
    // "Tekrar Sipariş Ver": the focused order's lines through the quick order, priced today.
    void orderAgainClick();
    void orderAgain(Dataset &lines); // lines of an order as SiparisAyrintisi2 answers them

signals:
    // A load of the list has ended (its continuation has run).
    void loadFinished(bool hata);

private:
    GridView *m_grid;
    QMenu *m_menu;
    TabLoader m_loader;
};

} // namespace dovrek
