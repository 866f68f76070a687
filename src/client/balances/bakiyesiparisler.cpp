/*
 * Implements the balances window. The constructor builds the order-lines grid over bakiyesepet,
 * the status legend, the order information panel and a context menu of three changes. BakiyeAlalim
 * fetches the account's open lines, reloads the dataset and recomputes the totals and footer.
 * Moving the focus to a new line fetches that line's order footer into asagi. Each menu action
 * reads the focused row into a FocusedLine, asks for confirmation or new values, and sends one
 * server call through change, which reloads the list afterwards. SiparisBakiyeleri is the modal
 * entry point; when the load fails, the window is never shown.
 */
#include "client/balances/bakiyesiparisler.h"

#include "client/balances/bakiyedegistir.h"
#include "client/balances/fiyatdegistir.h"
#include "client/basket/baskettotals.h"
#include "client/basket/totalspanel.h"
#include "client/excelexport.h"
#include "client/history/orderinfopanel.h"
#include "client/history/orderlinesgrid.h"
#include "client/history/placement.h"
#include "client/page.h"
#include "client/statuslegend.h"
#include "data/money.h"
#include "platform/message.h"
#include "rpc/servercall.h"
#include "widgets/grid/gridview.h"
#include "widgets/moneyedit.h"
#include "widgets/named.h"
#include "wire/orderrecords.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace dovrek {

namespace {

using enum OrderLineRecord::Field;

void warn(const QString &text) { BenimMesaj(text, MsgDlgType::Warning, MsgDlgBtn::OK, MsgDlgBtn::OK); }
void inform(const QString &text) { BenimMesaj(text, MsgDlgType::Information, MsgDlgBtn::OK, MsgDlgBtn::OK); }

// The result is true only when the user picks Yes; defaultButton chooses which of Yes and No is
// preselected.
bool ask(const QString &text, MsgDlgBtn defaultButton)
{
    return BenimMesaj(text, MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No, defaultButton) == mrYes;
}

// What the change calls name a line by, read from the focused row.
struct FocusedLine {
    int stokno = 0, sirano = 0, stokharNo = 0;
    double miktar = 0, kalan = 0;
    QString barkod;
};

// Reads the columns that the change calls need from the row, by their record field names; the
// integer columns are narrowed to int.
FocusedLine lineOf(const GridRow &r)
{
    const auto f = [](OrderLineRecord::Field field) { return OrderLineRecord::name(field); };
    return {int(r.asInteger(f(STOK_STOKNO))), int(r.asInteger(f(SIRANO))), int(r.asInteger(f(STOKHAR_NO))),
        r.asFloat(f(MIKTAR)), r.asFloat(f(KALAN)), r.text(f(BARKOD))};
}

} // namespace

Tbakiyesiparisler::Tbakiyesiparisler(Connection &bagim, const TSonucBilgisi &bilgi, int carino, QWidget *parent)
    : QDialog(parent)
    , bagim(bagim)
    , bilgi(bilgi)
{
    // bilgi is this window's own copy, so overwriting its CARINO makes every bilgi.copy() sent to
    // the server name this account, while the caller's record stays as it was.
    this->bilgi.setCARINO(carino);
    setObjectName(QStringLiteral("bakiyesiparisler"));
    setWindowTitle(QStringLiteral("Bakiye Siparişler"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The grid keeps a pointer to bakiyesepet, which is why the destructor deletes the grid first.
    cxGrid2 = makeOrderLinesGrid(OrderLinesGrid::Balances, &bakiyesepet, this);
    column->addWidget(cxGrid2, 1);
    column->addWidget(makeStatusLegend(this));
    Panel1 = new OrderInfoPanel(this);
    column->addWidget(Panel1);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    const auto item = [this](const char *name, const char *caption, void (Tbakiyesiparisler::*click)()) {
        QAction *a = PopupMenu1->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, click);
        return a;
    };
    const auto separator = [this] { PopupMenu1->addSeparator()->setText(QStringLiteral("-")); };
    B1 = item("B1", "Bakiyeyi Sil", &Tbakiyesiparisler::B1Click);
    separator();
    B2 = item("B2", "Bakiye Değiştir", &Tbakiyesiparisler::B2Click);
    separator();
    F1 = item("F1", "Fiyat Değiştir", &Tbakiyesiparisler::F1Click);
    // Hidden until applyUserType finds price rights for the customer type.
    F1->setVisible(false);
    cxGrid2->setPopupMenu(PopupMenu1);

    // qOverload<> picks the parameterless overload, which reads the screen width on its own.
    connect(cxGrid2, &GridView::resized, this, qOverload<>(&Tbakiyesiparisler::BakiyeSepetGridDuzenle));
    connect(cxGrid2, &GridView::focusedRecordChanged, this, &Tbakiyesiparisler::cxGridDBTableView1FocusedRecordChanged);
    connect(Panel1->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Panel1->Button2, &QPushButton::clicked, this, &Tbakiyesiparisler::Button2Click);
    // Fills the totals panel and footer before any load has taken place.
    SepetHesapla();
}

Tbakiyesiparisler::~Tbakiyesiparisler()
{
    // Child widgets are deleted only by the QWidget base destructor, and that runs after members
    // such as bakiyesepet are destroyed, so the grid is deleted here while its dataset still
    // exists.
    delete cxGrid2; // it reads `bakiyesepet`
}

void Tbakiyesiparisler::applyUserType(const std::vector<ColumnRule> &rules)
{
    applyColumnRules(rules, UserGrid::Balances, *cxGrid2);
    F1->setVisible(mayChangePrices(bilgi.MusteriTipi()));
}

void Tbakiyesiparisler::embedIn(QWidget *sheet)
{
    // Qt::Widget turns the dialog into a plain child widget without a frame; Button1 accepts and
    // so closes the window, which has no use inside a tab.
    setParent(sheet, Qt::Widget);
    Panel1->Button1->hide();
    // A layout the sheet already has is reused, and a margin-free one is created only when there
    // is none.
    if (!sheet->layout()) {
        auto *fill = new QVBoxLayout(sheet);
        fill->setContentsMargins(0, 0, 0, 0);
    }
    sheet->layout()->addWidget(this);
}

bool Tbakiyesiparisler::BakiyeAlalim()
{
    TableData satirlar;
    // When the call fails, the error is reported and the lines already shown are kept. When the
    // server returns no table, an empty table is loaded and the list empties.
    if (!serverCall(bagim, Via::Main, Report::Errors, [&](TServerMethods1Client &proxy) {
            if (const TableData *t = proxy.BakiyelerVer2(bilgi.CARINO()))
                satirlar = *t;
        }))
        return false;
    // Forgetting the focused record makes the next focus change fetch a footer, even when it lands
    // on the same row index as before the reload.
    m_focused = -1;
    bakiyesepet.disableControls();
    bakiyesepet.load(std::move(satirlar));
    ParaDuzenle(bakiyesepet);
    bakiyesepet.enableControls();
    SepetHesapla();
    // Only the tab sets this callback, so in modal use the count is not reported anywhere.
    if (loaded)
        loaded(bakiyesepet.recordCount());
    return true;
}

void Tbakiyesiparisler::Goster() { placeOnScreen(this, -1); }

void Tbakiyesiparisler::SepetHesapla()
{
    bakiyesepet.disableControls();
    // Totals cover every line, after which the first line becomes current so the grid starts at
    // the top.
    Panel1->totals->showTotals(lineTotals(bakiyesepet, Lines::All));
    if (bakiyesepet.recordCount() > 0)
        bakiyesepet.first();
    bakiyesepet.enableControls();
    DipYaz();
}

void Tbakiyesiparisler::DipYaz() { Panel1->DipYaz(asagi, false); }

void Tbakiyesiparisler::AltAyrintisiAl(TSiparisDipAyrinti &s, int sirasi) { loadOrderFooter(bagim, s, sirasi); }

void Tbakiyesiparisler::cxGridDBTableView1FocusedRecordChanged(int row)
{
    // Only a line newly focused asks for its order; leaving every line, or moving along one, does not.
    if (row < 0 || row == m_focused)
        return;
    m_focused = row;
    // The focused line's IDNO names the order whose footer is loaded into asagi and then written
    // to the panel.
    AltAyrintisiAl(asagi, int(GridRow(&bakiyesepet, row).asInteger(OrderLineRecord::name(IDNO))));
    DipYaz();
}

void Tbakiyesiparisler::BakiyeSepetGridDuzenle()
{
    const QScreen *s = screen();
    // Without a screen, the width is taken as 1920.
    BakiyeSepetGridDuzenle(s ? s->geometry().width() : 1920);
}

void Tbakiyesiparisler::BakiyeSepetGridDuzenle(int ekranGenisligi)
{
    // Narrower than kGenisEkran, the columns are fitted to their content; otherwise the width is
    // shared out by the column weights, with the redraw held until the end.
    if (ekranGenisligi < kGenisEkran) {
        cxGrid2->bestFit();
        return;
    }
    cxGrid2->beginUpdate();
    cxGrid2->applyWeightedWidths();
    cxGrid2->endUpdate();
}

std::optional<int> Tbakiyesiparisler::change(
    const std::function<int(TServerMethods1Client &, std::unique_ptr<TSonucBilgisi>)> &call)
{
    // Stays 0 when the call never reaches the lambda.
    int sonuc = 0;
    if (!serverCall(bagim, Via::Main, Report::Errors,
            [&](TServerMethods1Client &proxy) { sonuc = call(proxy, bilgi.copy()); }))
        return std::nullopt;
    // Reloads after every successful call, even when the server answers something other than 1, so
    // the list always shows the server's state; a failure of this reload is not reported to the
    // caller.
    BakiyeAlalim();
    return sonuc;
}

void Tbakiyesiparisler::B1Click()
{
    const int row = cxGrid2->focusedRecord();
    if (row < 0)
        return;
    const FocusedLine l = lineOf(GridRow(&bakiyesepet, row));
    // Deleting defaults to No, while changing a balance defaults to Yes.
    if (!ask(QStringLiteral("Sipariş Bakiyesini Silmek İstiyor musunuz ?"), MsgDlgBtn::No))
        return;
    // BakiyeDuzenleyelim
    const auto sonuc = change([&](TServerMethods1Client &proxy, std::unique_ptr<TSonucBilgisi> k) {
        // Sends the line's own ordered and remaining quantities unchanged.
        return proxy.BakiyeDuzenle(std::move(k), l.stokno, l.sirano, l.stokharNo, l.miktar, l.kalan, l.barkod);
    });
    // A failed call has already been reported, so the warning appears only for an answer other
    // than 1.
    if (sonuc && *sonuc != 1)
        warn(QStringLiteral("Sipariş bakiyesi silinemedi !"));
}

void Tbakiyesiparisler::B2Click()
{
    const int row = cxGrid2->focusedRecord();
    if (row < 0)
        return;
    const GridRow r(&bakiyesepet, row);
    const FocusedLine l = lineOf(r);
    const auto text = [&r](OrderLineRecord::Field f) { return r.text(OrderLineRecord::name(f)); };
    const auto number = [&r](OrderLineRecord::Field f) { return FloatToStr(r.asFloat(OrderLineRecord::name(f))); };
    if (!ask(QStringLiteral("Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"), MsgDlgBtn::Yes))
        return;

    Tbakiyedegistir dialog(window());
    dialog.barkod->setText(l.barkod);
    dialog.adi->setText(text(ACIKLAMA));
    dialog.finishkod->setText(text(FINISHKOD));
    dialog.marka->setText(text(MARKA));
    dialog.model->setText(text(MODEL));
    dialog.alinansiparis->setText(number(MIKTAR));
    dialog.teslimedilen->setText(number(TESLIMEDILEN));
    dialog.eskibakiye->setText(number(KALAN));
    dialog.elimizde->setText(text(ELDEKI));
    // The on-hand value label is hidden for customer type 0; its caption label stays visible.
    dialog.elimizde->setVisible(bilgi.MusteriTipi() != 0);
    // The box starts at the remaining quantity, so accepting without typing sends the current
    // balance back.
    dialog.setBalance(l.kalan);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The integer from the box is converted to double for the call.
    const double yeni = dialog.adet->value();
    // BakiyeDegistirelim: the new balance in both quantities.
    const auto sonuc = change([&](TServerMethods1Client &proxy, std::unique_ptr<TSonucBilgisi> k) {
        return proxy.BakiyeDegistir(std::move(k), l.stokno, l.sirano, l.stokharNo, yeni, yeni, l.barkod);
    });
    if (!sonuc)
        return;
    if (*sonuc == 1)
        inform(QStringLiteral("Bakiye Değiştirildi !"));
    else
        warn(QStringLiteral("Bakiye değiştirilemedi !"));
}

void Tbakiyesiparisler::F1Click()
{
    const int row = cxGrid2->focusedRecord();
    // Repeats the rights check so that the action does nothing while it is hidden.
    if (row < 0 || !F1->isVisible())
        return;
    const GridRow r(&bakiyesepet, row);
    const FocusedLine l = lineOf(r);

    Tfiyatdegistir dialog(window());
    dialog._fiyat->setValue(r.asFloat(OrderLineRecord::name(BIRIMFIYAT)));
    dialog._iskonto->setValue(r.asFloat(OrderLineRecord::name(INDIRIMORANI1)));
    // The line's VAT rate is used only for the dialog's VAT-inclusive preview.
    dialog.kdvOrani = r.asFloat(OrderLineRecord::name(KDV));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // An unreadable price or discount becomes 0, and a discount above 100 is capped at 100.
    const double fiyat = dialog.fiyat(), ind = dialog.iskonto();
    // BakiyeFiyatDegistirelim: the ordered quantity in both quantities.
    const auto sonuc = change([&](TServerMethods1Client &proxy, std::unique_ptr<TSonucBilgisi> k) {
        // Passes 0 where the other two changes pass the line's stokno.
        return proxy.BakiyeFiyatDegistir(std::move(k), 0, l.sirano, l.stokharNo, l.miktar, l.miktar, l.barkod, fiyat, ind);
    });
    if (!sonuc)
        return;
    if (*sonuc == 1)
        inform(QStringLiteral("Fiyat Değiştirildi !"));
    else
        warn(QStringLiteral("Fiyat değiştirilemedi !"));
}

void Tbakiyesiparisler::Button2Click() { exportGridToExcel(*cxGrid2, this); }

void SiparisBakiyeleri(const PageContext &ctx)
{
    // The window belongs to the sheet's top-level window and works on the current account's
    // CARINO.
    Tbakiyesiparisler w(ctx.bagc, ctx.sbilgi, ctx.sbilgi.CARINO(), ctx.sheet->window());
    w.applyUserType(ctx.kolonKurallari);
    if (!w.BakiyeAlalim())
        return;
    w.Goster();
    w.exec();
}

} // namespace dovrek
