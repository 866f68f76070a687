/*
 * Builds the "Fiyat Değiştir" dialog: two editable money boxes, two result labels and the accept
 * and cancel buttons. The caller sets _fiyat, _iskonto and kdvOrani before exec, then reads
 * fiyat() and iskonto() after acceptance. The event filter on both boxes calls Degistir on every
 * key release, and Degistir recomputes the net and VAT-inclusive labels from the current values.
 */
#include "client/balances/fiyatdegistir.h"

#include "data/money.h"
#include "widgets/moneyedit.h"
#include "widgets/named.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace dovrek {

namespace {
// The result labels keep at least two digits before the decimal separator.
const QString kResultFormat = QStringLiteral("#,###,##00.00");
} // namespace

Tfiyatdegistir::Tfiyatdegistir(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("fiyatdegistir"));
    setWindowTitle(QStringLiteral("Fiyat Değiştir"));
    setSizeGripEnabled(true);
    setStyleSheet(QStringLiteral("QLabel { font: bold 20px \"Tahoma\"; color: rgb(67, 76, 88); }"
                                 "QLineEdit { font: 20px \"Tahoma\"; }"));
    auto *column = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // Adds a right-aligned caption to column 0 of grid row r.
    const auto caption = [&](int r, const char *text) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, r, 0);
    };
    const auto box = [&](int r, const char *name) {
        auto *b = named(new TMoneyEdit(this), name);
        // Both boxes must accept typing, since the recalculation follows key releases in them.
        b->setReadOnly(false);
        b->setSuffix(QStringLiteral(" TL"));
        b->installEventFilter(this);
        grid->addWidget(b, r, 1);
        return b;
    };
    const auto result = [&](int r, const char *name) {
        // The result labels start with the caption text "Net Fiyat:" and show numbers only after
        // the first key release.
        auto *l = named(new QLabel(QStringLiteral("Net Fiyat:"), this), name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, r, 1);
        return l;
    };
    caption(0, "Fiyat:");
    _fiyat = box(0, "_fiyat");
    caption(1, "İndirim Oranı %:");
    _iskonto = box(1, "_iskonto");
    caption(2, "Net Fiyat:");
    LBLNET = result(2, "LBLNET");
    caption(3, "KDV Dahil Fiyat:");
    LABELKDV = result(3, "LABELKDV");
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = named(new QPushButton(QStringLiteral("Değiştir"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("Vazgeç"), this), "Button2");
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    column->addLayout(buttons);
    resize(460, 260);
}

double Tfiyatdegistir::fiyat() const { return _fiyat->hasValue() ? _fiyat->value() : 0.0; }

// Only the upper end is limited: 150 becomes 100, while 40 stays 40.
double Tfiyatdegistir::iskonto() const { return _iskonto->hasValue() ? std::min(_iskonto->value(), kMaxIskonto) : 0.0; }

void Tfiyatdegistir::Degistir()
{
    const double price = fiyat();
    const double rate = iskonto();
    // A rate above 0 takes that percentage off the price: 200 at 15 gives 200 − 30 = 170; a rate
    // of 0 or less leaves the price as it is.
    const double net = rate > 0 ? price - price * rate / 100 : price;
    LBLNET->setText(formatFloat(kResultFormat, net));
    // Adds the line's VAT percentage to the net price: 170 at a VAT rate of 20 gives 170 × 1.2 =
    // 204.
    LABELKDV->setText(formatFloat(kResultFormat, net * (1 + kdvOrani / 100)));
}

bool Tfiyatdegistir::eventFilter(QObject *watched, QEvent *event)
{
    // Only key releases in the two boxes trigger a recalculation, and every event is still handed
    // to the base filter.
    if (event->type() == QEvent::KeyRelease && (watched == _fiyat || watched == _iskonto))
        Degistir();
    return QDialog::eventFilter(watched, event);
}

} // namespace dovrek
