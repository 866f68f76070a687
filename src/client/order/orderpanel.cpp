/*
 * Builds the order panel under the basket and sends the ticked basket lines as an order.
 * `SepetBilgileriAc` fills the delivery and shipping option groups from the server. A click on a
 * shipping option loads its cargo firms into `kargo` and the firm combo, and choosing a firm shows
 * that firm's warning from `kargo`. "Gönder" or its shortcut checks the choices, looks the firm's
 * `SIRANO` up in `kargo`, asks for confirmation in `TONAYSIP` and saves the order; on success it
 * emits `sent`. The overdue warning is fetched on a free thread over a cloned connection and
 * written back to its label on the UI thread.
 */
#include "client/order/orderpanel.h"

#include "client/basket/baskettotals.h"
#include "client/basket/totalspanel.h"
#include "client/order/tonaysip.h"
#include "client/shortcuts.h"
#include "data/checks.h"
#include "data/money.h"
#include "platform/async.h"
#include "platform/message.h"
#include "rpc/servercall.h"
#include "widgets/named.h"
#include "widgets/radiogroup.h"
#include "wire/catalogue.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace dovrek {

namespace {

// Rows of (id, name) into the radio group; the name came as an 8-bit string and is text here.
void idsAndNames(TRadioGroup *group, const TableData *t)
{
    // The group is cleared first, so a null or short table leaves it empty; column 0 is each
    // option's id and column 1 its shown name.
    group->clear();
    if (!t || t->columns.size() < 2)
        return;
    for (int r = 0; r < t->rowCount; ++r)
        group->addItem(t->columns[1].stringAt(r), int(t->columns[0].intAt(r)));
}

void warn(const QString &text) { BenimMesaj(text, MsgDlgType::Warning, MsgDlgBtn::OK, MsgDlgBtn::OK); }

// The note box takes no more than the server stores.
void limitLength(QPlainTextEdit *box, int most)
{
    // When text grows past `most`, it is cut and the cursor set back no later than the cut. With
    // `most` 250 and a paste that leaves 260 characters and the cursor at 258, the text becomes
    // 250 long with the cursor at 250. `setPlainText` fires `textChanged` again, and the early
    // return ends that second call.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, most] {
        const QString text = box->toPlainText();
        if (text.size() <= most)
            return;
        QTextCursor cursor = box->textCursor();
        const int at = std::min(cursor.position(), most);
        box->setPlainText(text.left(most));
        cursor = box->textCursor();
        cursor.setPosition(at);
        box->setTextCursor(cursor);
    });
}

} // namespace

// Parented to the sheet, so the panel object lives and dies with it.
OrderPanel::OrderPanel(const PageContext &context, Dataset &sepet)
    : QObject(context.sheet)
    , m_ctx(context)
    , m_sepet(sepet)
{
    setObjectName(QStringLiteral("orderPanel"));
    QWidget *page = m_ctx.sheet;
    auto *panel = named(new QWidget(page), "Panel4");
    panel->setFixedHeight(131);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);

    m_teslimbox = named(new TRadioGroup(QStringLiteral("Teslim Durumu"), panel), "teslimbox");
    // 135 pixels unless an option the server names needs more: a cut option cannot be read.
    m_teslimbox->setMinimumWidth(135);
    m_teslimbox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(m_teslimbox);

    m_boxkargo = named(new TRadioGroup(QStringLiteral("Gönderim Seçenekleri"), panel), "boxkargo");
    m_boxkargo->setFixedWidth(208);
    connect(m_boxkargo, &TRadioGroup::clicked, this, &OrderPanel::boxkargoClick);
    row->addWidget(m_boxkargo);

    auto *kargoGroup = named(new QGroupBox(QStringLiteral("Kargo"), panel), "GroupBox1");
    kargoGroup->setFixedWidth(224);
    auto *kargoColumn = new QVBoxLayout(kargoGroup);
    kargoColumn->setContentsMargins(6, 4, 6, 4);
    m_kargocombo = named(new QComboBox(kargoGroup), "kargocombo");
    m_kargocombo->setEditable(false);
    // `activated` fires only on a user's choice, not on `setCurrentIndex`, so code that selects a
    // firm must call `kargocomboChange` itself.
    connect(m_kargocombo, &QComboBox::activated, this, &OrderPanel::kargocomboChange);
    kargoColumn->addWidget(m_kargocombo);
    m_uyarikargo = named(new QLabel(kargoGroup), "uyarikargo");
    m_uyarikargo->setFixedSize(210, 59);
    m_uyarikargo->setWordWrap(true);
    m_uyarikargo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    kargoColumn->addWidget(m_uyarikargo);
    kargoColumn->addStretch(1);
    row->addWidget(kargoGroup);

    auto *noteGroup = named(new QGroupBox(QStringLiteral("Mesaj"), panel), "GroupBox2");
    // It takes what the fixed-width groups leave, so the window stays usable on a 1024-pixel screen.
    noteGroup->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *note = new QHBoxLayout(noteGroup);
    note->setContentsMargins(6, 4, 6, 4);
    m_aciklamagir = named(new QPlainTextEdit(noteGroup), "aciklamagir");
    m_aciklamagir->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: rgb(246, 249, 251); color: black; font: bold 11px \"Tahoma\"; }"));
    limitLength(m_aciklamagir, kOrderNoteMaxLength);
    m_aciklamagir->setTabChangesFocus(true); // Tab goes on to "Gönder"; a note needs no tab character
    note->addWidget(m_aciklamagir, 1);
    m_totals = named(new TotalsPanel({}, noteGroup), "Panel6");
    note->addWidget(m_totals);
    row->addWidget(noteGroup, 1);

    auto *buttons = new QVBoxLayout;
    auto *send = named(new QPushButton(QStringLiteral("Gönder"), panel), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("Excel Kaydet"), panel), "Button2");
    for (QPushButton *b : {send, Button2}) {
        b->setFixedWidth(120);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        buttons->addWidget(b);
    }
    connect(send, &QPushButton::clicked, this, &OrderPanel::Button1Click);
    send->setToolTip(QStringLiteral("Gönder (Ctrl+Enter)"));
    // Every key sequence in `keys::sendOrder` sends, but only while focus is inside the page.
    for (const QKeySequence &key : keys::sendOrder) {
        auto *shortcut = new QShortcut(key, page);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &OrderPanel::Button1Click);
    }
    row->addLayout(buttons);
    page->layout()->addWidget(panel);

    // Parented to the page but placed in no layout here.
    lbluyarbakiye = named(new QLabel(page), "lbluyarbakiye");
    // Its own sheet, so the visual style leaves the warning as it is.
    lbluyarbakiye->setStyleSheet(QStringLiteral("QLabel { color: red; font: bold 16px \"Tahoma\"; }"));
    lbluyarbakiye->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbluyarbakiye->setTextFormat(Qt::PlainText);
    lbluyarbakiye->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

OrderPanel::~OrderPanel() = default;

void OrderPanel::showTotals(const SepetToplamlari &t) { m_totals->showTotals(t); }

void OrderPanel::CariBakiyeUyariBak()
{
    // Cloned here, where bagc and sbilgi are only ever written; the thread gets its own copies.
    std::shared_ptr<Connection> clone = m_ctx.bagc.clone();
    const int carino = m_ctx.sbilgi.CARINO();
    // A guarded pointer: if the label is destroyed before the thread ends, the text is dropped.
    QPointer<QLabel> label = lbluyarbakiye;
    startFreeThread([clone, carino, label] {
        QString text;
        // The thread's own clone is its "main" connection. Unreachable, the warning stays as it
        // was; an error gives no warning rather than a message about it.
        if (serverCall(*clone, Via::Main, Report::Nothing,
                [&](TServerMethods1Client &proxy) { text = proxy.CariVadeGunGecmismiBul(carino); })
                .outcome
            == CallResult::NoConnection)
            return;
        // The label is only ever written on the UI thread.
        runOnUiThread([&] {
            if (label)
                label->setText(text);
        });
    });
}

void OrderPanel::SepetBilgileriAc()
{
    // Runs over a cloned connection; the delivery group starts on its second option (index 1).
    serverCall(m_ctx.bagc, Via::Clone, Report::Errors, [this](TServerMethods1Client &proxy) {
        idsAndNames(m_teslimbox, proxy.TeslimVer());
        m_teslimbox->setItemIndex(1);
        idsAndNames(m_boxkargo, proxy.KargoVer());
        // Options made after the panel would come last in the Tab order; they belong before the firm.
        QWidget *before = m_kargocombo->previousInFocusChain();
        while (before != m_kargocombo && !(before->focusPolicy() & Qt::TabFocus)) // Qt orders only focusable ones
            before = before->previousInFocusChain();
        for (TRadioGroup *group : {m_teslimbox, m_boxkargo})
            for (int i = 0; i < group->count(); ++i) {
                // Each button is put after the previous, so Tab goes: the widget before, delivery
                // buttons, shipping buttons, then the firm combo.
                QWidget::setTabOrder(before, group->button(i));
                before = group->button(i);
            }
    });
}

void OrderPanel::boxkargoClick()
{
    // The old firm's warning goes as soon as the shipping option changes, even if loading the
    // firms then fails.
    m_uyarikargo->clear();
    const int i = m_boxkargo->itemIndex();
    if (i >= 0)
        KargolariGetirelim(m_boxkargo->itemData(i).toInt());
}

void OrderPanel::KargolariGetirelim(int gn)
{
    TableData firmalar;
    // A failed call leaves `kargo` and the combo as they were.
    if (!serverCall(m_ctx.bagc, Via::Main, Report::Errors, [&](TServerMethods1Client &proxy) {
            if (const TableData *t = proxy.KargolarVer(gn))
                firmalar = *t;
        }))
        return;
    kargo.load(std::move(firmalar));
    m_kargocombo->clear();
    // Index 0 is the blank "no firm" entry that `Button1Click` refuses.
    m_kargocombo->addItem(QStringLiteral(" ")); // no firm
    // Without an `ADI` field the combo has only the blank entry.
    if (Field *adi = kargo.findField(QStringLiteral("ADI")))
        for (kargo.first(); !kargo.eof(); kargo.next())
            m_kargocombo->addItem(adi->asString());
    // Exactly one firm (count 2 with the blank) is chosen at once, and its warning shown, since
    // `activated` will not fire.
    if (m_kargocombo->count() == 2) {
        m_kargocombo->setCurrentIndex(1);
        kargocomboChange();
    }
}

void OrderPanel::kargocomboChange()
{
    kargo.first();
    const Field *uyari = kargo.findField(QStringLiteral("UYARI"));
    // The blank entry, an unknown name or a missing `UYARI` field clears the warning.
    if (uyari && kargo.active() && kargo.locate(QStringLiteral("ADI"), m_kargocombo->currentText()))
        m_uyarikargo->setText(uyari->asString());
    else
        m_uyarikargo->clear();
}

void OrderPanel::Button1Click()
{
    // Checks in order: ticked lines, delivery, shipping, then a firm other than the blank one.
    if (!GonderilecekVarmi(m_sepet))
        return warn(QStringLiteral("Gönderilecek Parça Yok "));
    if (m_teslimbox->itemIndex() < 0)
        return warn(QStringLiteral("Lütfen Teslim Durumu Seçiniz !"));
    if (m_boxkargo->itemIndex() < 0)
        return warn(QStringLiteral("Lütfen Kargo Türünü Seçiniz !"));
    if (m_kargocombo->currentIndex() <= 0) {
        warn(QStringLiteral("Lütfen Kargo  Seçiniz !"));
        m_kargocombo->setFocus();
        return;
    }

    // `KN` stays 0 when the chosen name is not found in `kargo`.
    int KN = 0;
    kargo.first();
    if (kargo.locate(QStringLiteral("ADI"), m_kargocombo->currentText()))
        KN = kargo.fieldByName(QStringLiteral("SIRANO")).asInteger();
    // The ids sent are the item data, i.e. column 0 of the server's tables.
    const int td = m_teslimbox->itemData(m_teslimbox->itemIndex()).toInt();
    const int kt = m_boxkargo->itemData(m_boxkargo->itemIndex()).toInt();

    TONAYSIP onay(m_ctx.sheet->window());
    onay.Label2->setText(SiparisOzeti{m_ctx.sbilgi.ADI(), m_ctx.sbilgi.CariAdi(),
        m_teslimbox->itemText(m_teslimbox->itemIndex()), m_boxkargo->itemText(m_boxkargo->itemIndex()),
        m_totals->geneltoplaml->text(), m_kargocombo->currentText(), m_aciklamagir->toPlainText()}
                             .text());
    // The confirmation repeats whatever overdue warning the label shows.
    onay.Label3->setText(lbluyarbakiye->text());
    if (onay.exec() != QDialog::Accepted)
        return;
    // After a failed send the note is kept for another try; after a successful one it is cleared.
    if (SiparisiGonderlim(KN, kt, td)) {
        BenimMesaj(QStringLiteral("Siparişiniz Gönderildi !"), MsgDlgType::Information, MsgDlgBtn::OK, MsgDlgBtn::OK);
        emit sent();
        m_aciklamagir->clear();
    } else {
        BenimMesaj(QStringLiteral("Sipariş Göndermede Hata"), MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
    }
}

bool OrderPanel::SiparisiGonderlim(int KN, int kt, int td)
{
    bool kaydedildi = false;
    // A failure is told by the caller as a failed send.
    serverCall(m_ctx.bagc, Via::Main, Report::ConnectionOnly, [&](TServerMethods1Client &proxy) {
        kaydedildi = proxy.SiparisKaydet(m_ctx.sbilgi.copy(), m_ctx.sbilgi.CARINO(), td, kt,
            m_aciklamagir->toPlainText(), m_ctx.sbilgi.Sirano(), KN);
    });
    return kaydedildi;
}

} // namespace dovrek
