#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace dovrek {

class TMoneyEdit;

// "Fiyat Değiştir": a balance line's unit price `_fiyat` and discount rate `_iskonto`; every key
// released in either shows the net price and the VAT-inclusive price at the line's own VAT rate
// (`kdvOrani`). "Değiştir" accepts, "Vazgeç" cancels.
class Tfiyatdegistir final : public QDialog {
    Q_OBJECT

public:
    explicit Tfiyatdegistir(QWidget *parent = nullptr);

    TMoneyEdit *_fiyat, *_iskonto;
    QLabel *LBLNET, *LABELKDV;
    QPushButton *Button1, *Button2;
    double kdvOrani = 0; // percent

    static constexpr double kMaxIskonto = 100;

    void Degistir();   // the net and VAT-inclusive prices from the boxes
    double fiyat() const;   // the price typed, 0 when it cannot be read
    double iskonto() const; // the rate typed, at most 100, 0 when it cannot be read

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace dovrek
