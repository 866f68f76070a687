#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace dovrek {

class Connection;
class TSiparisDipAyrinti;
class TotalsPanel;

// The information and notes of order `sirasi` into `s` (SiparisAytintisiDip, on the connection
// itself); `s` is left as it was when the server cannot be reached or fails (told to the user), and
// emptied when the server knows no such order of the caller's.
void loadOrderFooter(Connection &bagc, TSiparisDipAyrinti &s, int sirasi);

// The note of the one who took the order as "Siparişi Alanın Notu:" shows it: BizimMesaj, and with
// `saticiNotu` a salesperson's note that is not blank below a line of 22 dashes and
// "Satıcı Notu:".
QString alanNotu(const TSiparisDipAyrinti &asagi, bool saticiNotu);

// The bottom panel `Panel1` (138 pixels) of the order detail and the balances: the order's
// information ("Sipariş Bilgileri"), the two notes, the totals group "Tutar" and the buttons
// "Kapat" (Button1) and "Excel Kaydet" (Button2). The notes take typing; nothing typed is kept.
class OrderInfoPanel final : public QWidget {
    Q_OBJECT

public:
    explicit OrderInfoPanel(QWidget *parent);

    // The order's information and notes from `asagi` (DipYaz).
    void DipYaz(const TSiparisDipAyrinti &asagi, bool saticiNotu);

    QLabel *_sipdurun, *_teslimcinsi, *_kargocinsi, *_kargo, *_veren;
    QPlainTextEdit *_sizin, *_bizim;
    TotalsPanel *totals;
    QPushButton *Button1, *Button2;

    // One more button below those two (the order detail's "Tekrar Sipariş Ver").
    QPushButton *addButton(const QString &caption, const char *name);

private:
    QVBoxLayout *m_buttons;
};

} // namespace dovrek
