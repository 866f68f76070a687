/*
 * Builds the order detail window from a lines grid over `sepet` and the OrderInfoPanel below it,
 * and wires its buttons. "Kapat" accepts, "Excel Kaydet" saves the grid, and the added "Tekrar
 * Sipariş Ver" sets m_orderAgain before accepting. SepetHesapla shows the totals, then DipYaz
 * writes the footer and places the window.
 */
#include "client/history/ayrintisiparis.h"

#include "client/basket/baskettotals.h"
#include "client/basket/totalspanel.h"
#include "client/history/orderinfopanel.h"
#include "client/history/orderlinesgrid.h"
#include "client/history/placement.h"
#include "widgets/grid/gridsaveas.h"
#include "widgets/grid/gridview.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace dovrek {

Tayrinti_siparis::Tayrinti_siparis(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ayrinti_siparis"));
    setWindowTitle(QStringLiteral("Sipariş Ayrıntısı"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The grid gets the address of the dialog's own `sepet`.
    cxGrid2 = makeOrderLinesGrid(OrderLinesGrid::Detail, &sepet, this);
    column->addWidget(cxGrid2, 1);
    Panel1 = new OrderInfoPanel(this);
    column->addWidget(Panel1);
    // Every resize spreads the column widths again by their weights.
    connect(cxGrid2, &GridView::resized, this, &Tayrinti_siparis::SepetGridDuzenle);
    connect(Panel1->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Panel1->Button2, &QPushButton::clicked, this, &Tayrinti_siparis::Button2Click);
    connect(Panel1->addButton(QStringLiteral("Tekrar Sipariş Ver"), "orderAgainButton"), &QPushButton::clicked, this,
        [this] {
            m_orderAgain = true;
            accept();
        });
}

Tayrinti_siparis::~Tayrinti_siparis()
{
    // Members are destroyed before the QDialog base deletes its children, so without this the grid
    // would outlive `sepet`.
    delete cxGrid2; // it reads `sepet`
}

void Tayrinti_siparis::SepetHesapla()
{
    // Controls stay disabled during the pass over the lines and the move back to the first line.
    sepet.disableControls();
    Panel1->totals->showTotals(lineTotals(sepet, Lines::All));
    sepet.first();
    sepet.enableControls();
    DipYaz();
}

void Tayrinti_siparis::DipYaz()
{
    // true adds the salesperson's note below the note of the one who took the order.
    Panel1->DipYaz(asagi, true);
    placeOnScreen(this, -1);
}

void Tayrinti_siparis::SepetGridDuzenle()
{
    cxGrid2->beginUpdate();
    cxGrid2->applyWeightedWidths();
    cxGrid2->endUpdate();
}

void Tayrinti_siparis::Button2Click() { saveGridAsExcel(*cxGrid2, this); }

} // namespace dovrek
