// The basket tab of the main window: loading the server's basket, ticks, totals, line changes,
// deletions and the export.
#include "client/basket/basketgrid.h"
#include "widgets/named.h"
#include "client/basket/baskettotals.h"
#include "client/product/stokayarinti.h"
#include "client/shell/tform1.h"
#include "data/checks.h"
#include "data/money.h"
#include "platform/message.h"
#include "rpc/servercall.h"
#include "widgets/grid/gridview.h"
#include "widgets/moneyedit.h"
#include "widgets/picturebox.h"
#include "widgets/savedialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace dovrek {

namespace {

// An error raised by a server call reaches the user in its own words, as the general error
// report would show it.
void genelHata(const std::exception &e)
{
    BenimMesaj(QString::fromUtf8(e.what()), MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
}

// Looks the action up by its object name among the menu's children; nullptr when no child carries
// that name.
QAction *menuItem(QMenu *menu, const char *name)
{
    return menu->findChild<QAction *>(QString::fromLatin1(name));
}
} // namespace

// Lays the basket tab out top to bottom: the grid over `sepet` taking the spare height, a fixed
// strip with the two tick buttons and the balance warning, the order panel, and the totals inside
// GroupBox2, then wires the menu and export.
void TForm1::buildBasketPage()
{
    auto *column = new QVBoxLayout(ssepet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    cxGrid2 = makeBasketGrid(&sepet, ssepet);
    cxGrid2->setPopupMenu(PopupMenu1);
    // A double click takes the same path as the menu's change item: a tick toggle on the tick
    // column, the product dialog on any other.
    connect(cxGrid2, &GridView::recordDoubleClicked, this, [this] { cxGridDBTableView1DblClick(); });
    // cxGrid2Resize refits the columns only while the grid is enabled.
    connect(cxGrid2, &GridView::resized, this, &TForm1::cxGrid2Resize);
    column->addWidget(cxGrid2, 1);

    panelsec = named(new QWidget(ssepet), "panelsec");
    panelsec->setFixedHeight(41);
    auto *row = new QHBoxLayout(panelsec);
    row->setContentsMargins(0, 0, 0, 0);
    Button4 = named(new QPushButton(QStringLiteral("Hepsini Seç"), panelsec), "Button4");
    Button5 = named(new QPushButton(QStringLiteral("Seçimleri Kaldır"), panelsec), "Button5");
    for (QPushButton *b : {Button4, Button5}) {
        b->setFixedSize(150, 41);
        row->addWidget(b);
    }
    lbluyarbakiye = named(new QLabel(panelsec), "lbluyarbakiye");
    // Its own sheet, so the visual style leaves the warning as it is.
    lbluyarbakiye->setStyleSheet(QStringLiteral("QLabel { color: red; font: bold 16px \"Tahoma\"; }"));
    lbluyarbakiye->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The warning text is shown as it is, never read as rich text.
    lbluyarbakiye->setTextFormat(Qt::PlainText);
    // A long warning can't widen the strip: the label gets the width the two 150-pixel buttons
    // leave, and its text is cut there.
    lbluyarbakiye->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(lbluyarbakiye, 1);
    column->addWidget(panelsec);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);

    buildOrderPanel(ssepet);

    Panel6 = named(new QWidget(GroupBox2), "Panel6");
    Panel6->setStyleSheet(QStringLiteral("QLabel { font: 13px \"Tahoma\"; color: rgb(67, 76, 88); }"
                                         "QLabel#Label7, QLabel#geneltoplaml { font-weight: bold; }"));
    auto *totals = new QGridLayout(Panel6);
    totals->setContentsMargins(6, 0, 6, 0);
    totals->setVerticalSpacing(1);
    const auto pair = [&](int r, QLabel *&caption, const char *captionName, const char *text, QLabel *&value,
                          const char *valueName) {
        // The object names matter: Panel6's sheet makes Label7 and geneltoplaml bold through them.
        caption = named(new QLabel(QString::fromUtf8(text), Panel6), captionName);
        value = named(new QLabel(moneyText(0), Panel6), valueName);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(90);
        totals->addWidget(caption, r, 0);
        totals->addWidget(value, r, 1);
    };
    pair(0, Label2, "Label2", "Toplam:", aratoplaml, "aratoplaml");
    pair(1, Label4, "Label4", "İndirim Toplam:", indiriml, "indiriml");
    pair(2, Label8, "Label8", "Ara Toplam:", nettutarl, "nettutarl");
    pair(3, Label6, "Label6", "Vergi:", vergil, "vergil");
    pair(4, Label7, "Label7", "Genel Toplam:", geneltoplaml, "geneltoplaml");
    // The stretch in the row below the last keeps the five rows packed at the top.
    totals->setRowStretch(5, 1);
    GroupBox2->layout()->addWidget(Panel6);

    // Puts a separator above the delete item and another above the delete-all item.
    PopupMenu1->insertSeparator(menuItem(PopupMenu1, "SatrSil1"))->setText(QStringLiteral("-"));
    PopupMenu1->insertSeparator(menuItem(PopupMenu1, "HepsiniSil1"))->setText(QStringLiteral("-"));
    connect(menuItem(PopupMenu1, "Deitir1"), &QAction::triggered, this, &TForm1::Deitir1Click);
    connect(menuItem(PopupMenu1, "SatrSil1"), &QAction::triggered, this, &TForm1::SatrSil1Click);
    connect(menuItem(PopupMenu1, "HepsiniSil1"), &QAction::triggered, this, &TForm1::HepsiniSil1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    // Runs only once every total label exists, so the labels show the sums of whatever `sepet`
    // holds.
    SepetHesapla();
}

void TForm1::SepetKapatAc()
{
    // The user type is known only after sign-in; its rules reach the grid on the first load after,
    // and the widths follow the columns they show.
    if (m_sepetKurallari != kolonKurallari().size()) {
        applyBasketColumnRules(cxGrid2, kolonKurallari());
        m_sepetKurallari = kolonKurallari().size();
        cxGrid2Resize();
    }
    // When the call reports failure or throws, `sepet`, the caption and the totals keep their
    // previous state.
    TableData yeni;
    try {
        if (!SunucuCagir(bagc, Via::Clone, 1, [&](TServerMethods1Client &proxy) {
                // A null answer leaves `yeni` a default TableData, which is what the basket then
                // loads.
                if (const TableData *t = proxy.SepetVer2(sbilgi.CARINO()))
                    yeni = *t;
            }))
            return;
    } catch (const std::exception &e) {
        genelHata(e);
        return;
    }
    sepet.load(std::move(yeni));
    ParaDuzenle(sepet);
    // Three lines give the tab caption "3=Sepet".
    setTabCaption(ssepet, QString::number(sepet.recordCount()) + QStringLiteral("=Sepet"));
    SepetHesapla();
}

void TForm1::SepetHesapla()
{
    const int satir = sepet.recNo();
    // lineTotals walks every record to the end, so the cursor is remembered above and bound
    // controls are held off until enableControls.
    sepet.disableControls();
    const SepetToplamlari t = sepetToplamlari(sepet);
    aratoplaml->setText(moneyText(t.brut));
    indiriml->setText(moneyText(t.indirim));
    vergil->setText(moneyText(t.vergi));
    // With no tax on the ticked lines the tax row is hidden, and the net and grand totals are
    // equal.
    const bool vergiVar = t.vergi != 0;
    vergil->setVisible(vergiVar);
    Label6->setVisible(vergiVar);
    nettutarl->setText(moneyText(t.net));
    geneltoplaml->setText(moneyText(t.genel));
    // The line the user is on stays the current one for the next tick.
    if (satir >= 0)
        sepet.setRecNo(satir);
    sepet.enableControls();
}

void TForm1::cxGrid2Resize()
{
    if (cxGrid2->isEnabled())
        SepetGridDuzenle();
}

void TForm1::SepetGridDuzenle()
{
    // Without a screen the width is taken as 1920, which chooses the weighted widths.
    const QScreen *s = screen();
    SepetGridDuzenle(s ? s->geometry().width() : 1920);
}

void TForm1::SepetGridDuzenle(int ekranGenisligi)
{
    // Below 1153 pixels the columns fit their content; at 1024 this branch runs, at 1920 the
    // weighted widths share the grid's width.
    if (ekranGenisligi < 1153) {
        cxGrid2->bestFit();
        return;
    }
    // The widths change inside one update, so the grid repaints once.
    cxGrid2->beginUpdate();
    cxGrid2->applyWeightedWidths();
    cxGrid2->endUpdate();
}

// Maps the grid's focused row to `sepet` by reading that row's SIRANO and locating it, which makes
// it the current record; false with no focused row or no match.
bool TForm1::sepetSatirinaGit()
{
    const int row = cxGrid2->focusedRecord();
    if (row < 0)
        return false;
    const QVariant sirano = sepet.valueAt(row, sepet.fieldByName(QStringLiteral("SIRANO")).index());
    return sepet.locate(QStringLiteral("SIRANO"), sirano);
}

void TForm1::cxGridDBTableView1DblClick() { Deitir1Click(); }

void TForm1::Deitir1Click()
{
    if (!sepetSatirinaGit())
        return;
    const int sirano = sepet.fieldByName(QStringLiteral("SIRANO")).asInteger();
    const int kolon = cxGrid2->focusedColumn();
    // The tick column is recognised by its caption alone.
    const bool secKolonu = kolon >= 0 && cxGrid2->column(kolon)->caption() == QString::fromUtf16(kSecCaption);
    if (!secKolonu) {
        SepetDegistir(sirano);
        return;
    }
    Field &sec = sepet.fieldByName(QStringLiteral("SEC"));
    // A 0 becomes 1 and any other value 0, so a SEC of 1 turns into 0.
    const int yeni = sec.asInteger() == 0 ? 1 : 0;
    sepet.edit();
    sec.setAsInteger(yeni);
    sepet.post();
    // The answer is ignored: the local tick stays, and the totals below follow the local ticks.
    SepetGuncelleGonder(sirano, yeni);
    SepetHesapla();
}

bool TForm1::SepetGuncelleGonder(int sirano, int sec)
{
    try {
        // True only when SunucuCagir reports that the call went through; an exception gives false
        // with no message to the user.
        return SunucuCagir(bagc, Via::Clone, 1, [&](TServerMethods1Client &proxy) { proxy.SepetSecimGuncelle(sirano, sec); });
    } catch (const std::exception &) {
        // The tick stays as the user set it; the next load shows the server's.
        return false;
    }
}

void TForm1::sepetTumSecim(int secim)
{
    // When TableUygunmu rejects `sepet`, only the totals and the focus step run.
    if (TableUygunmu(sepet)) {
        Field &sec = sepet.fieldByName(QStringLiteral("SEC"));
        Field &sirano = sepet.fieldByName(QStringLiteral("SIRANO"));
        sepet.disableControls();
        // One server call per line in dataset order, so 20 lines make 20 calls; a failed call
        // doesn't stop the loop.
        for (sepet.first(); !sepet.eof(); sepet.next()) {
            sepet.edit();
            sec.setAsInteger(secim);
            sepet.post();
            SepetGuncelleGonder(sirano.asInteger(), secim);
        }
        sepet.enableControls();
    }
    SepetHesapla();
    // The search box takes the focus back only when it is enabled.
    if (araedit->isEnabled()) {
        araedit->selectAll();
        araedit->setFocus();
    }
}

void TForm1::Button4Click() { sepetTumSecim(1); }

void TForm1::Button5Click() { sepetTumSecim(0); }

// Fills the product dialog from the current record of `sepet`, so the caller must have placed it
// on the line `_sirano` names.
void TForm1::SepetDegistir(int _sirano)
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
    // Unlike the shown-only fields, STOKNO is looked up through fieldByName.
    const int stokno = sepet.fieldByName(QStringLiteral("STOKNO")).asInteger();

    Tstokayarinti dialog(this);
    dialog.Image1->setPicture(QPixmap(QStringLiteral(":/pictures/logo.png")));
    ResimVerx4(stokno, dialog.Image1);
    dialog.barkod->setText(text("BARKOD"));
    dialog.adi->setText(text("STOKADI"));
    dialog.marka->setText(text("MARKA"));
    dialog.finishkod->setText(text("FINISHKOD"));
    dialog.model->setText(text("MODEL"));
    dialog.kdvoran = number("KDV");
    dialog.birimfiyat->setValue(number("BIRIMFIYAT"));
    // The price with VAT: a NETBIRIMFIYAT of 100 with KDV 18 gives 100 × 1.18 = 118.00 after
    // rounding.
    const double kdvli = SATIRTUTARCEVIR(number("NETBIRIMFIYAT") * (number("KDV") / 100 + 1));
    dialog.kdvdahiltutar->setValue(kdvli);
    dialog.indtutar->setValue(number("NETBIRIMFIYAT"));
    dialog.kdvlifiyat = kdvli;
    // The quantity is truncated to a whole number: 2.7 becomes 2.
    dialog.adet->setValue(int(number("MIKTAR")));
    // Centred on the main window.
    dialog.move(frameGeometry().center() - dialog.rect().center());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The basket is reloaded after the request whatever the answer, even when SepeteGuncelleyelim
    // returned early on a failure.
    SepeteGuncelleyelim(_sirano, dialog.adet->value(), dialog.birimfiyat->value());
    SepetKapatAc();
}

void TForm1::SepeteGuncelleyelim(int _sirano, double miktar, double birimfiyat)
{
    // Here every field goes through fieldByName: the barcode, name, KDV and the four discount
    // rates come from the current record.
    const auto text = [this](const char *field) { return sepet.fieldByName(QString::fromLatin1(field)).asString(); };
    const auto number = [this](const char *field) { return sepet.fieldByName(QString::fromLatin1(field)).asFloat(); };
    int sonuc = 0;
    try {
        if (!SunucuCagir(bagc, Via::Main, 1, [&](TServerMethods1Client &proxy) {
                // Only the quantity and unit price come from the caller; `_sirano` names the line
                // to change, and the rest is the record as loaded.
                sonuc = proxy.SepetGuncelle2(sbilgi.copy(), sbilgi.CARINO(), 0, text("BARKOD"), text("STOKADI"), miktar,
                    sepet.fieldByName(QStringLiteral("KDV")).asInteger(), birimfiyat, number("INDIRIMORANI1"),
                    sbilgi.Sirano(), _sirano, number("INDIRIMORANI2"), number("INDIRIMORANI3"), number("INDIRIMORANI4"));
            }))
            return;
    } catch (const std::exception &e) {
        genelHata(e);
        return;
    }
    // Only an answer of 1 reloads the basket; any other answer leaves the grid as it was.
    if (sonuc == 1)
        SepetKapatAc();
}

void TForm1::SatrSil1Click()
{
    if (!sepetSatirinaGit())
        return;
    // The default button is No, so Enter doesn't delete.
    if (BenimMesaj(QStringLiteral("Satırı silmek istiyor musunuz "), MsgDlgType::Confirmation,
            MsgDlgBtn::Yes | MsgDlgBtn::No, MsgDlgBtn::No)
        != mrYes)
        return;
    const int sirano = sepet.fieldByName(QStringLiteral("SIRANO")).asInteger();
    // The description sent with the deletion: barcode "A1" and name "Vida" give "A1-Vida".
    const QString aciklama = sepet.fieldByName(QStringLiteral("BARKOD")).asString() + QLatin1Char('-')
        + sepet.fieldByName(QStringLiteral("STOKADI")).asString();
    try {
        if (!SunucuCagir(bagc, Via::Main, 1,
                [&](TServerMethods1Client &proxy) { proxy.SepetSatirSil(sbilgi.copy(), sirano, aciklama); }))
            return;
    } catch (const std::exception &e) {
        genelHata(e);
        return;
    }
    // The reload comes before the message, so the grid already lacks the line when the user reads
    // it.
    SepetKapatAc();
    BenimMesaj(QStringLiteral("Satır silindi !"), MsgDlgType::Information, MsgDlgBtn::OK, MsgDlgBtn::OK);
}

void TForm1::HepsiniSil1Click()
{
    if (!TableUygunmu(sepet))
        return;
    if (BenimMesaj(QStringLiteral("Tüm Sepeti Silmek İstiyor musunuz "), MsgDlgType::Confirmation,
            MsgDlgBtn::Yes | MsgDlgBtn::No, MsgDlgBtn::No)
        != mrYes)
        return;
    try {
        if (!SunucuCagir(bagc, Via::Main, 1, [&](TServerMethods1Client &proxy) {
                proxy.SepetHepsiniSil(sbilgi.copy());
                // The message appears from inside the call, once SepetHepsiniSil has returned
                // without throwing, and before the reload below.
                BenimMesaj(QStringLiteral("Sepet Silindi !"), MsgDlgType::Information, MsgDlgBtn::OK, MsgDlgBtn::OK);
            }))
            return;
    } catch (const std::exception &e) {
        genelHata(e);
        return;
    }
    SepetKapatAc();
}

void TForm1::Button2Click()
{
    std::optional<QString> dosya = SaveDialogExecute(this, QStringLiteral("Excel (*.xls*)"));
    if (!dosya)
        return;
    // The workbook is of the current kind; a name typed without an extension gets its one.
    if (QFileInfo(*dosya).suffix().isEmpty())
        *dosya += QStringLiteral(".xlsx");
    QString hata;
    // The grid's own error text is shown when the export fails.
    if (!cxGrid2->exportToXlsx(*dosya, &hata))
        BenimMesaj(hata, MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
}

void TForm1::StokAc(int Stokno, Dataset &liste, const std::function<void(int)> &ayrinti)
{
    // The dialog reads the current record of the list.
    if (!liste.active() || !liste.locate(QStringLiteral("STOK_STOKNO"), Stokno))
        return;
    // A basket never loaded is loaded first, so the lookup below can find the part in it.
    if (!sepet.active())
        SepetKapatAc();
    // A part already in the basket opens its basket line for changing instead of being added
    // again.
    if (sepet.active() && sepet.locate(QStringLiteral("STOKNO"), Stokno)) {
        SepetDegistir(sepet.fieldByName(QStringLiteral("SIRANO")).asInteger());
        return;
    }
    // A caller's callback, when given, opens the part instead of AyrintiGoster.
    if (ayrinti)
        ayrinti(Stokno);
    else
        AyrintiGoster(Stokno);
}

} // namespace dovrek
