// The order panel of the basket tab: delivery, shipping and cargo firm choices, the note, the
// overdue warning, and sending the ticked lines as an order.
#include "client/order/tonaysip.h"
#include "widgets/named.h"
#include "client/shell/tform1.h"
#include "data/checks.h"
#include "platform/async.h"
#include "platform/message.h"
#include "rpc/servercall.h"
#include "widgets/radiogroup.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrek {

namespace {

// Rows of (id, name) into the radio group; the name came as an 8-bit string and is text here.
void idVeAdlar(TRadioGroup *group, const TableData *t)
{
    // The group is cleared first, so a null or short table leaves it empty; column 0 is each
    // option's id and column 1 its shown name.
    group->clear();
    if (!t || t->columns.size() < 2)
        return;
    for (int r = 0; r < t->rowCount; ++r)
        group->addItem(t->columns[1].stringAt(r), int(t->columns[0].intAt(r)));
}
} // namespace

// `page` must already have a layout, as the panel is appended to it at the end.
void TForm1::buildOrderPanel(QWidget *page)
{
    Panel4 = named(new QWidget(page), "Panel4");
    Panel4->setFixedHeight(131);
    auto *row = new QHBoxLayout(Panel4);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);

    teslimbox = named(new TRadioGroup(QStringLiteral("Teslim Durumu"), Panel4), "teslimbox");
    teslimbox->setFixedWidth(135);
    row->addWidget(teslimbox);

    boxkargo = named(new TRadioGroup(QStringLiteral("Gönderim Seçenekleri"), Panel4), "boxkargo");
    boxkargo->setFixedWidth(208);
    connect(boxkargo, &TRadioGroup::clicked, this, &TForm1::boxkargoClick);
    row->addWidget(boxkargo);

    GroupBox1 = named(new QGroupBox(QStringLiteral("Kargo"), Panel4), "GroupBox1");
    GroupBox1->setFixedWidth(224);
    auto *kargoColumn = new QVBoxLayout(GroupBox1);
    kargoColumn->setContentsMargins(6, 4, 6, 4);
    kargocombo = named(new QComboBox(GroupBox1), "kargocombo");
    kargocombo->setEditable(false);
    // `activated` fires only on a user's choice, so `KargolariGetirelim` calls `kargocomboChange`
    // itself after selecting a firm.
    connect(kargocombo, &QComboBox::activated, this, &TForm1::kargocomboChange);
    kargoColumn->addWidget(kargocombo);
    uyarikargo = named(new QLabel(GroupBox1), "uyarikargo");
    uyarikargo->setFixedSize(210, 59);
    uyarikargo->setWordWrap(true);
    uyarikargo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    kargoColumn->addWidget(uyarikargo);
    kargoColumn->addStretch(1);
    row->addWidget(GroupBox1);

    GroupBox2 = named(new QGroupBox(QStringLiteral("Mesaj"), Panel4), "GroupBox2");
    // It takes what the fixed-width groups leave, so the window stays usable on a 1024-pixel screen.
    GroupBox2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *mesaj = new QHBoxLayout(GroupBox2);
    mesaj->setContentsMargins(6, 4, 6, 4);
    aciklamagir = named(new QPlainTextEdit(GroupBox2), "aciklamagir");
    aciklamagir->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: rgb(246, 249, 251); color: black; font: bold 11px \"Tahoma\"; }"));
    mesaj->addWidget(aciklamagir, 1);
    row->addWidget(GroupBox2, 1);

    auto *buttons = new QVBoxLayout;
    Button1 = named(new QPushButton(QStringLiteral("Gönder"), Panel4), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("Excel Kaydet"), Panel4), "Button2");
    for (QPushButton *b : {Button1, Button2}) {
        b->setFixedWidth(120);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        buttons->addWidget(b);
    }
    // Only "Gönder" is connected here.
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    row->addLayout(buttons);

    page->layout()->addWidget(Panel4);
}

void TForm1::ssepetShow()
{
    // The previous warning goes first, so it is not shown while the new fetch runs.
    lbluyarbakiye->clear();
    // The warning's thread is started before `SepetKapatAc` and `SepetBilgileriAc` run here on the
    // UI thread.
    CariBakiyeUyariBak();
    SepetKapatAc();
    SepetBilgileriAc();
}

void TForm1::CariBakiyeUyariBak()
{
    // Cloned here, where bagc and sbilgi are only ever written; the thread gets its own copies.
    std::shared_ptr<Connection> clone = bagc.clone();
    const int carino = sbilgi.CARINO();
    // A guarded pointer: if the label is destroyed before the thread ends, the text is dropped.
    QPointer<QLabel> etiket = lbluyarbakiye;
    startFreeThread([clone, carino, etiket] {
        QString metin;
        try {
            // The thread's own clone is its "main" connection.
            if (!SunucuCagir(*clone, Via::Main, 0,
                    [&](TServerMethods1Client &proxy) { metin = proxy.CariVadeGunGecmismiBul(carino); }))
                return;
        } catch (...) {
            metin.clear(); // no warning rather than a message about it
        }
        // The label is only ever written on the UI thread.
        runOnUiThread([&] {
            if (etiket)
                etiket->setText(metin);
        });
    });
}

void TForm1::SepetBilgileriAc()
{
    try {
        // Runs over a cloned connection; any exception is shown as an error with its text.
        SunucuCagir(bagc, Via::Clone, 1, [this](TServerMethods1Client &proxy) {
            idVeAdlar(teslimbox, proxy.TeslimVer());
            // The delivery group starts on its second option (index 1).
            teslimbox->setItemIndex(1);
            idVeAdlar(boxkargo, proxy.KargoVer());
        });
    } catch (const std::exception &e) {
        BenimMesaj(QString::fromUtf8(e.what()), MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
    }
}

void TForm1::boxkargoClick()
{
    // The old firm's warning goes as soon as the shipping option changes.
    uyarikargo->clear();
    const int i = boxkargo->itemIndex();
    if (i >= 0)
        KargolariGetirelim(boxkargo->itemData(i).toInt());
}

void TForm1::KargolariGetirelim(int gn)
{
    TableData firmalar;
    try {
        // A call that returns false or throws leaves `kargo` and the combo as they were; the
        // exception's text is shown.
        if (!SunucuCagir(bagc, Via::Main, 1, [&](TServerMethods1Client &proxy) {
                if (const TableData *t = proxy.KargolarVer(gn))
                    firmalar = *t;
            }))
            return;
    } catch (const std::exception &e) {
        BenimMesaj(QString::fromUtf8(e.what()), MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
        return;
    }
    kargo.load(std::move(firmalar));
    kargocombo->clear();
    // Index 0 is the blank "no firm" entry that `Button1Click` refuses.
    kargocombo->addItem(QStringLiteral(" ")); // no firm
    if (Field *adi = kargo.findField(QStringLiteral("ADI")))
        for (kargo.first(); !kargo.eof(); kargo.next())
            kargocombo->addItem(adi->asString());
    // Exactly one firm (count 2 with the blank) is chosen at once, and its warning shown.
    if (kargocombo->count() == 2) {
        kargocombo->setCurrentIndex(1);
        kargocomboChange();
    }
}

void TForm1::kargocomboChange()
{
    try {
        kargo.first();
        // The blank entry or an unknown name clears the warning; an exception from the lookup
        // clears it as well.
        if (kargo.active() && kargo.locate(QStringLiteral("ADI"), kargocombo->currentText()))
            uyarikargo->setText(kargo.fieldByName(QStringLiteral("UYARI")).asString());
        else
            uyarikargo->clear();
    } catch (const std::exception &) {
        uyarikargo->clear();
    }
}

void TForm1::Button1Click()
{
    const auto uyar = [](const QString &metin) {
        BenimMesaj(metin, MsgDlgType::Warning, MsgDlgBtn::OK, MsgDlgBtn::OK);
    };
    // Checks in order: ticked lines, delivery, shipping, then a firm other than the blank one.
    if (!GonderilecekVarmi(sepet))
        return uyar(QStringLiteral("Gönderilecek Parça Yok "));
    if (teslimbox->itemIndex() < 0)
        return uyar(QStringLiteral("Lütfen Teslim Durumu Seçiniz !"));
    if (boxkargo->itemIndex() < 0)
        return uyar(QStringLiteral("Lütfen Kargo Türünü Seçiniz !"));
    if (kargocombo->currentIndex() <= 0) {
        uyar(QStringLiteral("Lütfen Kargo  Seçiniz !"));
        kargocombo->setFocus();
        return;
    }

    // `KN` stays 0 when the chosen name is not found in `kargo`.
    int KN = 0;
    kargo.first();
    if (kargo.locate(QStringLiteral("ADI"), kargocombo->currentText()))
        KN = kargo.fieldByName(QStringLiteral("SIRANO")).asInteger();
    const int td = teslimbox->itemData(teslimbox->itemIndex()).toInt();
    const int kt = boxkargo->itemData(boxkargo->itemIndex()).toInt();

    TONAYSIP onay(this);
    onay.Label2->setText(SiparisOzeti{sbilgi.ADI(), sbilgi.CariAdi(), teslimbox->itemText(teslimbox->itemIndex()),
        boxkargo->itemText(boxkargo->itemIndex()), geneltoplaml->text(), kargocombo->currentText(),
        aciklamagir->toPlainText()}
                             .text());
    // The confirmation repeats whatever overdue warning the label shows.
    onay.Label3->setText(lbluyarbakiye->text());
    if (onay.exec() != QDialog::Accepted)
        return;
    if (SiparisiGonderlim(KN, kt, td)) {
        BenimMesaj(QStringLiteral("Siparişiniz Gönderildi !"), MsgDlgType::Information, MsgDlgBtn::OK, MsgDlgBtn::OK);
        // After a successful send `SepetKapatAc` runs again and the note is emptied; after a
        // failure the note is kept.
        SepetKapatAc();
        aciklamagir->clear();
    } else {
        BenimMesaj(QStringLiteral("Sipariş Göndermede Hata"), MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
    }
}

bool TForm1::SiparisiGonderlim(int KN, int kt, int td)
{
    bool kaydedildi = false;
    try {
        // `kaydedildi` stays false when the call fails without throwing, so both ways end in a
        // failed send.
        SunucuCagir(bagc, Via::Main, 1, [&](TServerMethods1Client &proxy) {
            kaydedildi = proxy.SiparisKaydet(
                sbilgi.copy(), sbilgi.CARINO(), td, kt, aciklamagir->toPlainText(), sbilgi.Sirano(), KN);
        });
    } catch (const std::exception &) {
        return false; // reported by the caller as a failed send
    }
    return kaydedildi;
}

} // namespace dovrek
