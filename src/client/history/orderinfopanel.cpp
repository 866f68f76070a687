/*
 * Loads an order's footer from the server and lays out the panel that shows it. The panel is one
 * row: a grid of caption and value labels, two note boxes, the "Tutar" totals group, and a column
 * of buttons that addButton appends to. DipYaz fills the labels and notes from a
 * TSiparisDipAyrinti, and alanNotu joins the two notes for the second box.
 */
#include "client/history/orderinfopanel.h"

#include "client/basket/totalspanel.h"
#include "rpc/servercall.h"
#include "widgets/named.h"
#include "wire/records.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrek {

void loadOrderFooter(Connection &bagc, TSiparisDipAyrinti &s, int sirasi)
{
    serverCall(bagc, Via::Main, Report::Errors, [&](TServerMethods1Client &proxy) {
        // The order is named by its number alone; the server answers it only to its account.
        const TSiparisDipAyrinti *dip = proxy.SiparisAytintisiDip(0, sirasi);
        // A null answer empties `s` by copying a default record into it.
        s.Kopyala(dip ? *dip : TSiparisDipAyrinti());
    });
}

// For example, BizimMesaj "Hazır" with salesperson note "Yarın" gives "Hazır", a newline, 22
// dashes, "Satıcı Notu:" and "Yarın" on lines of their own. With an empty BizimMesaj the dashes
// come first.
QString alanNotu(const TSiparisDipAyrinti &asagi, bool saticiNotu)
{
    QString text = asagi.BizimMesaj();
    if (!saticiNotu || asagi.SaticiNotu().trimmed().isEmpty())
        return text;
    // Lines added to the memo: after its own text, each on a line of its own.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text + QString(22, QLatin1Char('-')) + QLatin1Char('\n') + QStringLiteral("Satıcı Notu:") + QLatin1Char('\n')
        + asagi.SaticiNotu();
}

OrderInfoPanel::OrderInfoPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel1"));
    setFixedHeight(138);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);

    auto *info = named(new QGroupBox(QStringLiteral("Sipariş Bilgileri"), this), "GroupBox1");
    info->setMinimumWidth(300);
    auto *pairs = new QGridLayout(info);
    pairs->setContentsMargins(6, 2, 6, 2);
    pairs->setVerticalSpacing(1);
    // Each call puts a right-aligned caption in column 0 and a selectable value label in column 1,
    // and stores the new label in the member passed by reference. The Ignored horizontal policy
    // keeps a long value from widening the group.
    const auto pair = [&](int r, const char *caption, QLabel *&value, const char *name) {
        auto *c = new QLabel(QString::fromUtf8(caption), info);
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value = named(new QLabel(info), name);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        pairs->addWidget(c, r, 0);
        pairs->addWidget(value, r, 1);
    };
    pair(0, "Sipariş Durumu:", _sipdurun, "_sipdurun");
    pair(1, "Teslim Cinsi:", _teslimcinsi, "_teslimcinsi");
    pair(2, "Kargo Cinsi:", _kargocinsi, "_kargocinsi");
    pair(3, "Kargo:", _kargo, "_kargo");
    pair(4, "Veren:", _veren, "_veren");
    // Only the value column takes extra width.
    pairs->setColumnStretch(1, 1);
    row->addWidget(info, 2);

    // Each note gets its own column with stretch 3, against 2 for the information and totals
    // groups.
    const auto memo = [&](const char *caption, QPlainTextEdit *&box, const char *name) {
        auto *column = new QVBoxLayout;
        column->setSpacing(1);
        column->addWidget(new QLabel(QString::fromUtf8(caption), this));
        box = named(new QPlainTextEdit(this), name);
        column->addWidget(box, 1);
        row->addLayout(column, 3);
    };
    memo("Mesajınız:", _sizin, "_sizin");
    memo("Siparişi Alanın Notu:", _bizim, "_bizim");

    auto *tutar = named(new QGroupBox(QStringLiteral("Tutar"), this), "GroupBox3");
    auto *tutarColumn = new QVBoxLayout(tutar);
    tutarColumn->setContentsMargins(2, 0, 2, 0);
    // The grand total keeps at least two digits before the decimal separator here.
    totals = named(new TotalsPanel({.hideZeroTax = false, .grandFormat = QStringLiteral("#,###,##00.00")}, tutar), "Panel6");
    tutarColumn->addWidget(totals);
    row->addWidget(tutar, 2);

    m_buttons = new QVBoxLayout;
    Button1 = addButton(QStringLiteral("Kapat"), "Button1");
    Button2 = addButton(QStringLiteral("Excel Kaydet"), "Button2");
    row->addLayout(m_buttons);
}

// Buttons stack in m_buttons in call order: fixed horizontally but growing vertically to share the
// panel's height. The constructor creates m_buttons before the first call, which this needs.
QPushButton *OrderInfoPanel::addButton(const QString &caption, const char *name)
{
    auto *b = named(new QPushButton(caption, this), name);
    b->setMinimumWidth(120);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_buttons->addWidget(b);
    return b;
}

// Replaces everything shown with what `asagi` holds, so text typed into the notes is lost on the
// next call.
void OrderInfoPanel::DipYaz(const TSiparisDipAyrinti &asagi, bool saticiNotu)
{
    _sipdurun->setText(asagi.Durumu());
    _teslimcinsi->setText(asagi.TeslimCinsi());
    _kargocinsi->setText(asagi.KargoCinsi());
    _kargo->setText(asagi.Kargo());
    _veren->setText(asagi.Veren());
    _sizin->setPlainText(asagi.SizinMesaj());
    _bizim->setPlainText(alanNotu(asagi, saticiNotu));
}

} // namespace dovrek
