#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

namespace dovrek {

// "Bakiye Değiştir": a balance line's part and quantities, and its new open balance in `adet`.
// Enter in the box accepts a value of 1 or more; "Değiştir" accepts, "Vazgeç" cancels.
class Tbakiyedegistir final : public QDialog {
    Q_OBJECT

public:
    explicit Tbakiyedegistir(QWidget *parent = nullptr);

    QLabel *barkod, *adi, *finishkod, *marka, *model;
    QLabel *alinansiparis, *teslimedilen, *elimizde, *eskibakiye;
    QSpinBox *adet;
    QPushButton *Button1, *Button2;

    // The box starts at the line's open balance, so a confirmation without typing changes
    // nothing; it reaches at least 1,000 and always the balance itself.
    void setBalance(double kalan);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace dovrek
