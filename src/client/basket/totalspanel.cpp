/*
 * Shows five caption and value label pairs for basket totals in a two-column grid, one pair per
 * row from 0 to 4, with a stretch row below them. The constructor builds the labels and then calls
 * showTotals once with value-initialised totals, so every value label has text before the first
 * real update. showTotals writes each amount through moneyText. It hides the tax row only when the
 * options ask for it and the tax is 0, and it formats the grand total with the options' mask when
 * one is set.
 */
#include "client/basket/totalspanel.h"

#include "client/basket/baskettotals.h"
#include "data/money.h"
#include "widgets/named.h"

#include <QGridLayout>
#include <QLabel>

namespace dovrek {

TotalsPanel::TotalsPanel(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setStyleSheet(QStringLiteral("QLabel { font: 13px \"Tahoma\"; color: rgb(67, 76, 88); }"
                                 "QLabel#Label7, QLabel#geneltoplaml { font-weight: bold; }"));
    auto *totals = new QGridLayout(this);
    totals->setContentsMargins(6, 0, 6, 0);
    totals->setVerticalSpacing(1);
    // Creates a caption and its value label and names both, so the stylesheet's selectors by
    // object name (Label7, geneltoplaml) can make the grand total bold. It returns the caption so
    // the caller can keep the tax caption and hide it later.
    const auto pair = [&](int r, const char *captionName, const char *text, QLabel *&value, const char *valueName) {
        auto *caption = named(new QLabel(QString::fromUtf8(text), this), captionName);
        value = named(new QLabel(this), valueName);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(90);
        totals->addWidget(caption, r, 0);
        totals->addWidget(value, r, 1);
        return caption;
    };
    pair(0, "Label2", "Toplam:", aratoplaml, "aratoplaml");
    pair(1, "Label4", "İndirim Toplam:", indiriml, "indiriml");
    pair(2, "Label8", "Ara Toplam:", nettutarl, "nettutarl");
    m_vergiCaption = pair(3, "Label6", "Vergi:", vergil, "vergil");
    pair(4, "Label7", "Genel Toplam:", geneltoplaml, "geneltoplaml");
    // The empty row 5 takes all spare height, which keeps the five pairs packed at the top.
    totals->setRowStretch(5, 1);
    showTotals({});
}

void TotalsPanel::showTotals(const SepetToplamlari &t)
{
    aratoplaml->setText(moneyText(t.brut));
    indiriml->setText(moneyText(t.indirim));
    vergil->setText(moneyText(t.vergi));
    // With hideZeroTax true and a tax of 0, the value and its caption are both hidden. With
    // hideZeroTax false, they are always shown.
    const bool vergiVar = !m_options.hideZeroTax || t.vergi != 0;
    vergil->setVisible(vergiVar);
    m_vergiCaption->setVisible(vergiVar);
    nettutarl->setText(moneyText(t.net));
    // An empty grandFormat falls back to the money format that the other rows use.
    geneltoplaml->setText(m_options.grandFormat.isEmpty() ? moneyText(t.genel) : formatFloat(m_options.grandFormat, t.genel));
}

} // namespace dovrek
