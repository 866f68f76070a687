#pragma once

#include "client/page.h"
#include "data/dataset.h"

class QLabel;
class QMenu;
class QPushButton;
class QWidget;

namespace dovrek {

class GridView;
class OrderPanel;

// The basket tab "Sepet": the server's basket of the current account in `sepet` and the grid
// `cxGrid2`, ticks mirrored to the server at once, the totals of the ticked lines, changing and
// deleting lines, the Excel export, and the order panel below. Every call runs on the UI thread
// and is followed by a reload, whose result the next action depends on.
//
// It is also the door through which every list opens a part (StokAc): a part already in the
// basket opens its basket line, any other the product dialog.
class BasketPage final : public TabPage {
    Q_OBJECT

public:
    explicit BasketPage(PageContext context);
    ~BasketPage() override;

    Dataset sepet;

    void shown() override { ssepetShow(); }
    void signedIn() override;
    void customerChanged() override;

    void ssepetShow();
    void SepetKapatAc(); // reload the basket, then the caption and the totals
    void SepetHesapla(); // the totals of the ticked lines
    void SepetGridDuzenle();
    void SepetGridDuzenle(int ekranGenisligi);
    void SepetDegistir(int _sirano); // the current line of `sepet` through the product dialog
    void SepeteGuncelleyelim(int _sirano, double miktar, double birimfiyat);
    bool SepetGuncelleGonder(int sirano, int sec);

    // The door: see the class comment and PageContext::StokAc.
    void StokAc(int Stokno, Dataset &liste, const DialogFill &fill = {});
    // The product dialog for the current record of a list; on confirmation the part goes into
    // the basket (SepeteEkleyelim).
    void AyrintiGoster(int Stokno, Dataset &liste, const DialogFill &fill = {});
    // The add request (SepetEkle2) for the current record of `Dat`, built from `mik` and the
    // record alone (the server prices the line); the basket is reloaded when the answer is 1.
    // The server's answer; 0 when the call failed (told to the user).
    int SepeteEkleyelim(double mik, Dataset &Dat);

    // "Hızlı Sipariş": the window with the given lines (an order again) or empty for a paste;
    // when lines went in, the basket is reloaded and its tab shown.
    void openQuickOrder(const std::vector<PastedLine> &lines = {}, const std::vector<int> &parts = {});

    void cxGridDBTableView1DblClick();
    void Deitir1Click();
    void SatrSil1Click();
    void HepsiniSil1Click();
    void Button4Click(); // "Hepsini Seç"
    void Button5Click(); // "Seçimleri Kaldır"
    void Button2Click(); // "Excel Kaydet"
    void cxGrid2Resize();

signals:
    // The ticks were set all at once: the search box takes the focus back.
    void selectionDone();

private:
    bool goToFocusedLine(); // the focused row as the current line of `sepet`; false: none
    void toggleTick();      // of the current line, mirrored to the server; the totals follow
    void tickAll(int sec);
    void centre(QWidget *dialog) const;

    GridView *m_grid;
    QMenu *m_menu;
    QPushButton *m_selectAll, *m_clearAll, *m_quickOrder;
    OrderPanel *m_order;
};

} // namespace dovrek
