/*
 * Implements the basket tab. It holds the grid over sepet with a context menu and key bindings, a
 * row with the tick buttons and the quick order button, and the OrderPanel with its totals and
 * send button. SepetKapatAc reloads the basket from the server and recomputes the totals. A tick
 * is written to the local record first and then sent per line with SepetSecimGuncelle. Changes,
 * deletions and additions go to the server and then reload. StokAc is the entry point from other
 * lists: it opens the existing basket line for a stock, or else the details dialog that adds the
 * stock.
 */
#include "client/basket/basketpage.h"

#include "client/basket/basketgrid.h"
#include "client/basket/baskettotals.h"
#include "client/order/orderpanel.h"
#include "client/product/productpicture.h"
#include "client/product/stokayarinti.h"
#include "client/quickorder/quickorderwindow.h"
#include "data/checks.h"
#include "data/money.h"
#include "platform/message.h"
#include "rpc/servercall.h"
#include "widgets/grid/gridsaveas.h"
#include "widgets/grid/gridview.h"
#include "widgets/grid/gridvisibilitystore.h"
#include "widgets/moneyedit.h"
#include "widgets/named.h"
#include "widgets/picturebox.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace dovrek {

BasketPage::BasketPage(PageContext context)
    : TabPage(std::move(context))
{
    setObjectName(QStringLiteral("basketPage"));
    auto *column = new QVBoxLayout(sheet());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_grid = makeBasketGrid(&sepet, sheet());
    // The visibility store reads and writes the default file for the grid's column visibility.
    m_grid->setVisibilityStore(std::make_shared<GridVisibilityStore>(GridVisibilityStore::defaultFileName()));
    m_menu = named(new QMenu(sheet()), "PopupMenu1");
    const auto item = [this](const char *name, const char *caption, void (BasketPage::*click)()) {
        QAction *a = m_menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, click);
    };
    const auto separator = [this] { m_menu->addSeparator()->setText(QStringLiteral("-")); };
    item("Deitir1", "Satır Değiştir", &BasketPage::Deitir1Click);
    separator();
    item("SatrSil1", "Satır Sil", &BasketPage::SatrSil1Click);
    separator();
    item("HepsiniSil1", "Hepsini Sil", &BasketPage::HepsiniSil1Click);
    m_grid->setPopupMenu(m_menu);
    connect(m_grid, &GridView::recordDoubleClicked, this, &BasketPage::cxGridDBTableView1DblClick);
    // The keyboard's own ways with a line, whichever cell is current: Space ticks, Enter changes,
    // Delete asks to delete.
    m_grid->bindKey(QKeySequence(Qt::Key_Space), [this] {
        // Moves the dataset cursor to the focused row first, so the field reads that follow refer
        // to that line.
        if (goToFocusedLine())
            toggleTick();
    });
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
        m_grid->bindKey(QKeySequence(key), [this] {
            if (goToFocusedLine())
                SepetDegistir(sepet.fieldByName(QStringLiteral("SIRANO")).asInteger());
        });
    // Delete goes through the same confirmation as the menu's "Satır Sil".
    m_grid->bindKey(QKeySequence(Qt::Key_Delete), [this] { SatrSil1Click(); });
    connect(m_grid, &GridView::resized, this, &BasketPage::cxGrid2Resize);
    column->addWidget(m_grid, 1);

    auto *panelsec = named(new QWidget(sheet()), "panelsec");
    panelsec->setFixedHeight(41);
    auto *row = new QHBoxLayout(panelsec);
    row->setContentsMargins(0, 0, 0, 0);
    m_selectAll = named(new QPushButton(QStringLiteral("Hepsini Seç"), panelsec), "Button4");
    m_clearAll = named(new QPushButton(QStringLiteral("Seçimleri Kaldır"), panelsec), "Button5");
    for (QPushButton *b : {m_selectAll, m_clearAll}) {
        b->setFixedSize(150, 41);
        row->addWidget(b);
    }
    m_quickOrder = named(new QPushButton(QStringLiteral("Hızlı Sipariş"), panelsec), "quickOrderButton");
    m_quickOrder->setFixedSize(150, 41);
    m_quickOrder->setToolTip(QStringLiteral("Kod listesi yapıştırarak sepete ekle (Ctrl+H)"));
    row->addWidget(m_quickOrder);
    connect(m_quickOrder, &QPushButton::clicked, this, [this] { openQuickOrder(); });
    connect(m_selectAll, &QPushButton::clicked, this, &BasketPage::Button4Click);
    connect(m_clearAll, &QPushButton::clicked, this, &BasketPage::Button5Click);
    column->addWidget(panelsec);

    // The panel works on the same sepet; its balance warning label takes the remaining width of
    // the button row.
    m_order = new OrderPanel(m_ctx, sepet);
    row->addWidget(m_order->lbluyarbakiye, 1);
    connect(m_order->Button2, &QPushButton::clicked, this, &BasketPage::Button2Click);
    // After an order is sent, the basket is reloaded from the server.
    connect(m_order, &OrderPanel::sent, this, &BasketPage::SepetKapatAc);
    // Fills the totals before the basket has ever been loaded.
    SepetHesapla();
}

BasketPage::~BasketPage()
{
    // The grid also reads sepet and is deleted here too, so both go before the member dataset is
    // destroyed.
    delete m_order; // it reads `sepet` and `kargo`
    delete m_grid;
}

void BasketPage::signedIn()
{
    applyColumnRules(m_ctx.kolonKurallari, UserGrid::Basket, *m_grid);
    cxGrid2Resize(); // the widths follow the columns the user type shows
}

void BasketPage::customerChanged()
{
    // An inactive dataset has nothing to empty.
    if (sepet.active())
        sepet.emptyDataSet();
    m_order->lbluyarbakiye->clear();
    m_ctx.setCaption(QStringLiteral("Sepet"));
    SepetHesapla();
}

void BasketPage::ssepetShow()
{
    m_order->lbluyarbakiye->clear();
    // Showing the tab clears the balance warning and checks it again, reloads the basket, then
    // opens the basket information.
    m_order->CariBakiyeUyariBak();
    SepetKapatAc();
    m_order->SepetBilgileriAc();
}

void BasketPage::SepetKapatAc()
{
    TableData yeni;
    if (!serverCall(m_ctx.bagc, Via::Clone, Report::Errors, [&](TServerMethods1Client &proxy) {
            // When the server returns no table, an empty table is loaded and the basket empties. A
            // failed call keeps the old lines and the old caption.
            if (const TableData *t = proxy.SepetVer2(m_ctx.sbilgi.CARINO()))
                yeni = *t;
        }))
        return;
    sepet.load(std::move(yeni));
    ParaDuzenle(sepet);
    // The caption carries the line count, for example "3=Sepet" for three lines.
    m_ctx.setCaption(QString::number(sepet.recordCount()) + QStringLiteral("=Sepet"));
    SepetHesapla();
}

void BasketPage::SepetHesapla()
{
    // recNo is negative when there is no current record, and then no position is restored.
    const int satir = sepet.recNo();
    sepet.disableControls();
    m_order->showTotals(sepetToplamlari(sepet));
    // The line the user is on stays the current one for the next tick.
    if (satir >= 0)
        sepet.setRecNo(satir);
    sepet.enableControls();
}

void BasketPage::cxGrid2Resize()
{
    // While the grid is disabled, resizes do not refit the columns.
    if (m_grid->isEnabled())
        SepetGridDuzenle();
}

void BasketPage::SepetGridDuzenle() { SepetGridDuzenle(screenWidthOf(sheet())); }

void BasketPage::SepetGridDuzenle(int ekranGenisligi) { fitToScreen(*m_grid, ekranGenisligi); }

bool BasketPage::goToFocusedLine()
{
    const int row = m_grid->focusedRecord();
    if (row < 0)
        return false;
    // Turns the focused grid row into its SIRANO and locates it; the result is false when nothing
    // is focused or the line is not found.
    const QVariant sirano = sepet.valueAt(row, sepet.fieldByName(QStringLiteral("SIRANO")).index());
    return sepet.locate(QStringLiteral("SIRANO"), sirano);
}

void BasketPage::openQuickOrder(const std::vector<PastedLine> &lines, const std::vector<int> &parts)
{
    QuickOrderWindow window(m_ctx.bagc, m_ctx.sbilgi, sheet()->window());
    centre(&window);
    if (!lines.empty())
        window.setLines(lines, parts);
    window.exec();
    // When the quick order added nothing, the basket is not reloaded.
    if (!window.added())
        return;
    // Shown, the tab loads the basket itself; current already, it is loaded here.
    const bool current = sheet()->isVisible();
    activate();
    if (current)
        SepetKapatAc();
}

void BasketPage::cxGridDBTableView1DblClick() { Deitir1Click(); }

void BasketPage::Deitir1Click()
{
    if (!goToFocusedLine())
        return;
    const int sirano = sepet.fieldByName(QStringLiteral("SIRANO")).asInteger();
    const int kolon = m_grid->focusedColumn();
    // Only the column captioned kSecCaption counts as the tick column; any other column, or no
    // focused column (−1), opens the change dialog.
    const bool secKolonu = kolon >= 0 && m_grid->column(kolon)->caption() == QString::fromUtf16(kSecCaption);
    if (!secKolonu) {
        SepetDegistir(sirano);
        return;
    }
    toggleTick();
}

void BasketPage::toggleTick()
{
    const int sirano = sepet.fieldByName(QStringLiteral("SIRANO")).asInteger();
    Field &sec = sepet.fieldByName(QStringLiteral("SEC"));
    // 0 becomes 1, and any other value becomes 0.
    const int yeni = sec.asInteger() == 0 ? 1 : 0;
    sepet.edit();
    sec.setAsInteger(yeni);
    sepet.post();
    // The local record changes before the server is told. A failed call reports only connection
    // problems and leaves the local tick in place.
    SepetGuncelleGonder(sirano, yeni);
    SepetHesapla();
}

bool BasketPage::SepetGuncelleGonder(int sirano, int sec)
{
    // An error leaves the tick as the user set it; the next load shows the server's.
    return bool(serverCall(m_ctx.bagc, Via::Clone, Report::ConnectionOnly,
        [&](TServerMethods1Client &proxy) { proxy.SepetSecimGuncelle(sirano, sec); }));
}

void BasketPage::tickAll(int sec)
{
    // Each line is ticked locally and sent in its own call, so 20 lines make 20 server calls.
    if (TableUygunmu(sepet)) {
        Field &secField = sepet.fieldByName(QStringLiteral("SEC"));
        Field &sirano = sepet.fieldByName(QStringLiteral("SIRANO"));
        sepet.disableControls();
        for (sepet.first(); !sepet.eof(); sepet.next()) {
            sepet.edit();
            secField.setAsInteger(sec);
            sepet.post();
            SepetGuncelleGonder(sirano.asInteger(), sec);
        }
        sepet.enableControls();
    }
    // Totals are recomputed and selectionDone is emitted even when the dataset is not usable.
    SepetHesapla();
    emit selectionDone();
}

void BasketPage::Button4Click() { tickAll(1); }

void BasketPage::Button5Click() { tickAll(0); }

void BasketPage::centre(QWidget *dialog) const
{
    // On the main window, whatever the window manager prefers.
    dialog->move(sheet()->window()->frameGeometry().center() - dialog->rect().center());
}

void BasketPage::SepetDegistir(int _sirano)
{
    // Fields the dialog only shows may be missing from an older server's answer.
    const auto text = [this](const char *field) {
        const Field *f = sepet.findField(QString::fromLatin1(field));
        return f ? f->displayText() : QString();
    };
    const auto number = [this](const char *field) {
        const Field *f = sepet.findField(QString::fromLatin1(field));
        return f ? f->asFloat() : 0.0;
    };
    const int stokno = sepet.fieldByName(QStringLiteral("STOKNO")).asInteger();

    Tstokayarinti dialog(sheet()->window());
    dialog.Image1->setPicture(QPixmap(QStringLiteral(":/pictures/logo.png")));
    ResimVerx4(m_ctx.bagc, stokno, dialog.Image1);
    dialog.barkod->setText(text("BARKOD"));
    dialog.adi->setText(text("STOKADI"));
    dialog.marka->setText(text("MARKA"));
    dialog.finishkod->setText(text("FINISHKOD"));
    dialog.model->setText(text("MODEL"));
    dialog.kdvoran = number("KDV");
    dialog.birimfiyat->setValue(number("BIRIMFIYAT"));
    // The VAT-inclusive unit price is the net unit price plus VAT: 100 at a VAT rate of 18 gives
    // 118 before SATIRTUTARCEVIR.
    const double kdvli = SATIRTUTARCEVIR(number("NETBIRIMFIYAT") * (number("KDV") / 100 + 1));
    dialog.kdvdahiltutar->setValue(kdvli);
    dialog.indtutar->setValue(number("NETBIRIMFIYAT"));
    dialog.kdvlifiyat = kdvli;
    // The quantity is truncated to a whole number for the box.
    dialog.adet->setValue(int(number("MIKTAR")));
    dialog.setStockState(stockStateOf(sepet));
    centre(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SepeteGuncelleyelim(_sirano, dialog.adet->value(), dialog.birimfiyat->value());
    // Runs whatever the update returned, so the basket is also reloaded after a refused or failed
    // update; after a successful one it is loaded twice.
    SepetKapatAc();
}

void BasketPage::SepeteGuncelleyelim(int _sirano, double miktar, double birimfiyat)
{
    // Reads the current record, which the callers have already located by SIRANO or STOKNO.
    const auto text = [this](const char *field) { return sepet.fieldByName(QString::fromLatin1(field)).asString(); };
    const auto number = [this](const char *field) { return sepet.fieldByName(QString::fromLatin1(field)).asFloat(); };
    const TSonucBilgisi &bilgi = m_ctx.sbilgi;
    int sonuc = 0;
    if (!serverCall(m_ctx.bagc, Via::Main, Report::Errors, [&](TServerMethods1Client &proxy) {
            // The line keeps its stored discounts, and only the quantity and unit price come from
            // the dialog; KDV is sent as an integer.
            sonuc = proxy.SepetGuncelle2(bilgi.copy(), bilgi.CARINO(), 0, text("BARKOD"), text("STOKADI"), miktar,
                sepet.fieldByName(QStringLiteral("KDV")).asInteger(), birimfiyat, number("INDIRIMORANI1"),
                bilgi.Sirano(), _sirano, number("INDIRIMORANI2"), number("INDIRIMORANI3"), number("INDIRIMORANI4"));
        }))
        return;
    if (sonuc == 1)
        SepetKapatAc();
}

void BasketPage::SatrSil1Click()
{
    if (!goToFocusedLine())
        return;
    // Deleting defaults to No.
    if (BenimMesaj(QStringLiteral("Satırı silmek istiyor musunuz "), MsgDlgType::Confirmation,
            MsgDlgBtn::Yes | MsgDlgBtn::No, MsgDlgBtn::No)
        != mrYes)
        return;
    const int sirano = sepet.fieldByName(QStringLiteral("SIRANO")).asInteger();
    // The line is described to the server as BARKOD, a hyphen, then STOKADI.
    const QString aciklama = sepet.fieldByName(QStringLiteral("BARKOD")).asString() + QLatin1Char('-')
        + sepet.fieldByName(QStringLiteral("STOKADI")).asString();
    if (!serverCall(m_ctx.bagc, Via::Main, Report::Errors,
            [&](TServerMethods1Client &proxy) { proxy.SepetSatirSil(m_ctx.sbilgi.copy(), sirano, aciklama); }))
        return;
    SepetKapatAc();
    BenimMesaj(QStringLiteral("Satır silindi !"), MsgDlgType::Information, MsgDlgBtn::OK, MsgDlgBtn::OK);
}

void BasketPage::HepsiniSil1Click()
{
    if (!TableUygunmu(sepet))
        return;
    if (BenimMesaj(QStringLiteral("Tüm Sepeti Silmek İstiyor musunuz "), MsgDlgType::Confirmation,
            MsgDlgBtn::Yes | MsgDlgBtn::No, MsgDlgBtn::No)
        != mrYes)
        return;
    if (!serverCall(m_ctx.bagc, Via::Main, Report::Errors, [&](TServerMethods1Client &proxy) {
            proxy.SepetHepsiniSil(m_ctx.sbilgi.copy());
            // The message is shown inside the call, only after SepetHepsiniSil has returned.
            BenimMesaj(QStringLiteral("Sepet Silindi !"), MsgDlgType::Information, MsgDlgBtn::OK, MsgDlgBtn::OK);
        }))
        return;
    SepetKapatAc();
}

void BasketPage::Button2Click() { saveGridAsExcel(*m_grid, sheet()->window()); }

void BasketPage::StokAc(int Stokno, Dataset &liste, const DialogFill &fill)
{
    // The dialog reads the current record of the list.
    if (!liste.active() || !liste.locate(QStringLiteral("STOK_STOKNO"), Stokno))
        return;
    if (!sepet.active())
        SepetKapatAc();
    // A stock already in the basket opens that line's change dialog, so no second line is added
    // for it.
    if (sepet.active() && sepet.locate(QStringLiteral("STOKNO"), Stokno)) {
        SepetDegistir(sepet.fieldByName(QStringLiteral("SIRANO")).asInteger());
        return;
    }
    AyrintiGoster(Stokno, liste, fill);
}

void BasketPage::AyrintiGoster(int Stokno, Dataset &liste, const DialogFill &fill)
{
    Tstokayarinti dialog(sheet()->window());
    dialog.Image1->setPicture(QPixmap(QStringLiteral(":/pictures/logo.png")));
    ResimVerx4(m_ctx.bagc, Stokno, dialog.Image1);
    // Without a fill function, the dialog is filled from the list's stock record.
    if (fill)
        fill(dialog, liste);
    else
        fillFromStockRecord(dialog, liste);
    // Every list carries the stock record's DURUM.
    dialog.setStockState(stockStateOf(liste));
    centre(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only the quantity comes from the dialog; everything else is read from the list's current
    // record.
    SepeteEkleyelim(dialog.adet->value(), liste);
}

int BasketPage::SepeteEkleyelim(double mik, Dataset &Dat)
{
    const auto text = [&Dat](const char *field) { return Dat.fieldByName(QString::fromLatin1(field)).asString(); };
    const auto number = [&Dat](const char *field) { return Dat.fieldByName(QString::fromLatin1(field)).asFloat(); };
    const auto whole = [&Dat](const char *field) { return Dat.fieldByName(QString::fromLatin1(field)).asInteger(); };
    const TSonucBilgisi &bilgi = m_ctx.sbilgi;
    int sonuc = 0;
    if (!serverCall(m_ctx.bagc, Via::Main, Report::Errors, [&](TServerMethods1Client &proxy) {
            // The list must carry these fields; the price and discounts come from the list, not
            // from the dialog.
            sonuc = proxy.SepetEkle2(bilgi.copy(), bilgi.CARINO(), whole("STOK_STOKNO"), text("BARKOD"), text("ADI"),
                mik, whole("KDV"), number("FIYAT"), number("IND1"), bilgi.Sirano(), whole("K"), number("IND2"),
                number("IND3"), number("IND4"));
        }))
        return 0;
    if (sonuc == 1)
        SepetKapatAc();
    return sonuc;
}

} // namespace dovrek
