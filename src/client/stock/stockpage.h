#pragma once

#include "client/page.h"
#include "client/tabload.h"
#include "data/dataset.h"

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace dovrek {

class GridView;

// The search bar's controls: the main window lays them out, the stock tab drives them.
struct SearchBar {
    QLineEdit *araedit = nullptr;
    QToolButton *SpeedButton2 = nullptr; // "Ara"
    QToolButton *SpeedButton1 = nullptr; // "Temizle"
};

// The stock tab: the grid `cxGrid1` over `stok`, its menu `popstok` and the search bar's
// behaviour. A search runs in the background on its own clone of the connection; while it runs
// the search box is disabled and "Ara", "Temizle" and the width rule do nothing.
class StockPage final : public TabPage {
    Q_OBJECT

public:
    StockPage(PageContext context, SearchBar bar);
    ~StockPage() override;

    Dataset stok;

    bool searching() const { return m_searching; }
    // Shown beside the search box after an answer that reached the server's row limit; the main
    // window places it in the search bar.
    QLabel *limitNote() const { return m_limitNote; }

    void araeditKeyPress();   // Enter in the search box
    void SpeedButton2Click(); // "Ara"
    void SpeedButton1Click(); // "Temizle"
    void cxGrid1Resize();
    void StokGridDuzenle();
    void S2Click(); // "Sepete Ekle", and a double click on a row
    void S3Click(); // "Siparişleri Göster": the movements of the focused part

    void signedIn() override;
    // The list when it has rows, else the search box.
    QWidget *keyboardEntry() const override;
    // After a change of customer the list belongs to the old one; a running search empties it
    // when it ends.
    void customerChanged() override;

signals:
    // The completion step of a search has run.
    void searchFinished(bool hata);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finished(bool hata);
    bool intoResults(); // from the search box into the list, on its first row
    void empty(const QString &caption);

    SearchBar m_bar;
    GridView *m_grid;
    QMenu *m_popstok;
    QLabel *m_limitNote;
    TabLoader m_loader;
    bool m_searching = false;
    bool m_layoutPending = false; // a resize came while searching
    bool m_emptyPending = false;  // a change of customer came while searching
    bool m_campaignPrices = true;
};

} // namespace dovrek
