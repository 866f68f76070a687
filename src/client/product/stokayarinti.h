#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;
class QSpinBox;

namespace dovrek {

class Dataset;
class TMoneyEdit;
class TPictureBox;

// "Sepete Ekle": a part's picture, codes and prices, a quantity and the line total with VAT.
// Used for the stock, new and campaign lists and for changing a basket line.
class Tstokayarinti : public QDialog {
    Q_OBJECT

public:
    explicit Tstokayarinti(QWidget *parent = nullptr);

    TPictureBox *Image1;
    QLabel *barkod, *adi, *finishkod, *marka, *model;
    QSpinBox *adet;
    QLabel *stockState; // the part's stock state in words, beside the quantity
    QLabel *Label2, *indirimoran;
    TMoneyEdit *birimfiyat, *indtutar, *kdvdahiltutar, *geneltutar;
    QPushButton *ParcaliTus1, *ParcaliTus2;

    // The VAT-inclusive unit price the total starts from when the dialog is shown.
    double kdvlifiyat = 0;
    // The VAT rate of a basket line being changed.
    double kdvoran = 0;

    static constexpr int kMinAdet = 1;
    static constexpr int kMaxAdet = 10000;

    void KdvliYaz();    // total := quantity × kdvlifiyat, rounded
    void GenelHesapla(); // total := quantity × the VAT-inclusive box, rounded

    // The confirmed quantity; nullopt while the box holds no number.
    std::optional<int> quantity() const;
    // The stock state (DURUM) in words and in the legend's colour; nothing for an unknown code.
    void setStockState(std::optional<int> durum);

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirm();

    QLabel *m_stockStateIcon;
};

// The DURUM of a list's current record; nullopt when the list has none.
std::optional<int> stockStateOf(Dataset &record);

// The unit price box is read-only for every user type: the server prices every basket line
// itself, so a typed price would reach nothing.

// Fills the dialog from the current record of a stock list: codes, picture left as it is, and
// the prices of a normal (K = 0) or campaign (K > 0) part; any other K fills no price.
void fillFromStockRecord(Tstokayarinti &dialog, Dataset &record);

// The new-products list's variant (AyrintiGosterYeniler): a part on campaign (K > 0) as in the
// stock list; any other K with the VAT-inclusive price worked out from NETFIYAT and KDV, rounded
// to two decimals, and the total starts from that same price.
void fillFromNewProductRecord(Tstokayarinti &dialog, Dataset &record);

// The campaign list's variant (KampAyrintiGoster): always the campaign captions; FIYAT is the
// campaign price.
void fillFromCampaignRecord(Tstokayarinti &dialog, Dataset &record);

} // namespace dovrek
