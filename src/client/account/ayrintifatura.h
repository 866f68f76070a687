#pragma once

#include "data/dataset.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace dovrek {

class GridView;

// "Evrak Ayrıntısı": the lines of one invoice (`fatura`, grid cxGrid2) with its header labels and
// totals (`alt`, read once into the labels). Its opener loads both datasets first.
class Tayrinti_fatura final : public QDialog {
    Q_OBJECT

public:
    explicit Tayrinti_fatura(QWidget *owner);
    ~Tayrinti_fatura() override;

    Dataset fatura;
    Dataset alt;

    void EnIyile(); // AltYaz, then the columns fitted to the window's width
    void AltYaz();  // labels from `alt` and the first line, the window's size
    void Button2Click();
    void KapatClick();

    GridView *cxGrid2 = nullptr;
    QLabel *_tarih = nullptr, *_evrakcinsi = nullptr, *_saticiadi = nullptr, *_evrakno = nullptr, *_vadegun = nullptr;
    QLabel *aratoplaml = nullptr, *indiriml = nullptr, *nettutarl = nullptr, *vergil = nullptr, *geneltoplaml = nullptr;
    QPushButton *Kapat = nullptr, *Button2 = nullptr;
};

} // namespace dovrek
