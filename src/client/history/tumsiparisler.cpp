/*
 * Shows the lines of every order of one account, or of one part, in a modal dialog with a Close
 * and an Excel export button. `TumSiparisVer` drives it in a fixed order: it builds the dialog and
 * applies the user's column rules to `cxGrid1`. It then loads the lines with `Getir` and only then
 * places and shows the dialog. `Getir` asks the server through `bagim`, a cloned connection kept
 * for the dialog's life, and loads the answer into `bakiyesepet`, which the grid reads. A failed
 * load ends `TumSiparisVer` before the dialog is ever shown.
 */
#include "client/history/tumsiparisler.h"

#include "client/excelexport.h"
#include "client/history/orderlinesgrid.h"
#include "client/history/placement.h"
#include "client/page.h"
#include "data/money.h"
#include "rpc/servercall.h"
#include "widgets/grid/gridview.h"
#include "widgets/named.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrek {

Ttumsiparisler::Ttumsiparisler(Connection &bagc, const TSonucBilgisi &bilgi, int stokno, QWidget *parent)
    : QDialog(parent)
    , bilgi(bilgi)
    , stokno(stokno)
    , bagim(bagc.clone())
{
    setObjectName(QStringLiteral("tumsiparisler"));
    setWindowTitle(QStringLiteral("Sipariş Hareketleri"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The grid's columns are the movements set, over `bakiyesepet`.
    cxGrid1 = makeOrderLinesGrid(OrderLinesGrid::Movements, &bakiyesepet, this);
    column->addWidget(cxGrid1, 1);
    // The columns share the grid's width.
    connect(cxGrid1, &GridView::resized, cxGrid1, [this] { cxGrid1->applyWeightedWidths(); });

    auto *panel = named(new QWidget(this), "Panel1");
    panel->setFixedHeight(68);
    auto *row = new QHBoxLayout(panel);
    row->addStretch(1);
    auto *kapat = named(new QPushButton(QStringLiteral("Kapat"), panel), "Button1");
    auto *excel = named(new QPushButton(QStringLiteral("Excel Kaydet"), panel), "Button2");
    for (QPushButton *b : {kapat, excel}) {
        b->setFixedSize(120, 41);
        row->addWidget(b);
    }
    // "Kapat" closes the dialog by accepting it.
    connect(kapat, &QPushButton::clicked, this, &QDialog::accept);
    connect(excel, &QPushButton::clicked, this, &Ttumsiparisler::Button2Click);
    column->addWidget(panel);
}

Ttumsiparisler::~Ttumsiparisler()
{
    // The grid is a child of the dialog, so Qt would otherwise delete it only after `bakiyesepet`
    // is destroyed.
    delete cxGrid1; // it reads `bakiyesepet`
}

bool Ttumsiparisler::Getir()
{
    TableData satirlar;
    // On a failed call `bakiyesepet` keeps what it had and the caller does not show the dialog.
    if (!serverCall(*bagim, Via::Main, Report::Errors, [&](TServerMethods1Client &proxy) {
            if (const TableData *t = proxy.TumSiparislerVer(bilgi.CARINO(), stokno))
                satirlar = *t;
        }))
        return false;
    bakiyesepet.disableControls();
    bakiyesepet.load(std::move(satirlar));
    ParaDuzenle(bakiyesepet);
    bakiyesepet.enableControls();
    return true;
}

// 50 pixels below the screen's top rather than centred.
void Ttumsiparisler::Goster() { placeOnScreen(this, 50); }

void Ttumsiparisler::Button2Click() { exportGridToExcel(*cxGrid1, this); }

void TumSiparisVer(const PageContext &ctx, int Stokno)
{
    Ttumsiparisler w(ctx.bagc, ctx.sbilgi, Stokno, ctx.sheet->window());
    // Column rules are applied before the data loads.
    applyColumnRules(ctx.kolonKurallari, UserGrid::OrderMovements, *w.cxGrid1);
    if (!w.Getir())
        return;
    w.Goster();
    w.exec();
}

} // namespace dovrek
