#pragma once

#include "client/page.h"
#include "data/dataset.h"

#include <QObject>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace dovrek {

class TotalsPanel;
class TRadioGroup;
struct SepetToplamlari;

// The order panel `Panel4` at the bottom of the basket tab: delivery, shipping and cargo firm
// choices, the note, the totals of the ticked lines, "Gönder" and the overdue warning. It sends
// the ticked lines of the basket as an order; the basket reloads itself when it hears `sent`.
class OrderPanel final : public QObject {
    Q_OBJECT

public:
    // The panel is laid out at the end of the sheet's column; the basket places `lbluyarbakiye`.
    OrderPanel(const PageContext &context, Dataset &sepet);
    ~OrderPanel() override;

    Dataset kargo;

    QLabel *lbluyarbakiye; // the overdue warning
    QPushButton *Button2;  // "Excel Kaydet", the basket's

    void showTotals(const SepetToplamlari &t);

    void CariBakiyeUyariBak(); // the overdue warning, fetched beside the UI thread
    void SepetBilgileriAc();   // delivery methods and shipping options
    void KargolariGetirelim(int gn);
    void boxkargoClick();
    void kargocomboChange();
    void Button1Click(); // "Gönder"
    bool SiparisiGonderlim(int KN, int kt, int td);

signals:
    void sent(); // an order was saved

private:
    PageContext m_ctx;
    Dataset &m_sepet;
    TRadioGroup *m_teslimbox, *m_boxkargo;
    QComboBox *m_kargocombo;
    QLabel *m_uyarikargo;
    QPlainTextEdit *m_aciklamagir;
    TotalsPanel *m_totals;
};

} // namespace dovrek
