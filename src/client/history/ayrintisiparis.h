#pragma once

#include "data/dataset.h"
#include "wire/records.h"

#include <QDialog>

namespace dovrek {

class GridView;
class OrderInfoPanel;

// "Sipariş Ayrıntısı": the lines of one sent order (`sepet`), their totals, and the order's
// information and notes (`asagi`). Its opener fills both, then calls SepetHesapla and shows it.
class Tayrinti_siparis final : public QDialog {
    Q_OBJECT

public:
    explicit Tayrinti_siparis(QWidget *parent = nullptr);
    ~Tayrinti_siparis() override;

    Dataset sepet;
    TSiparisDipAyrinti asagi;

    GridView *cxGrid2;
    OrderInfoPanel *Panel1;

    void SepetHesapla(); // the totals of every line, then DipYaz
    void DipYaz();       // the order's information, the salesperson's note, the window's size
    void SepetGridDuzenle();
    void Button2Click(); // "Excel Kaydet"

    // "Tekrar Sipariş Ver" closes the window; its opener then orders the lines again.
    bool orderAgainAsked() const { return m_orderAgain; }

private:
    bool m_orderAgain = false;
};

} // namespace dovrek
