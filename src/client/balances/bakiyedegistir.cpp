/*
 * Builds the "Bakiye Değiştir" dialog: two group boxes of caption and value labels that the caller
 * fills, a spin box for the new balance, and the "Değiştir" and "Vazgeç" buttons. The caller seeds
 * the box with setBalance before exec and reads adet->value() once exec returns Accepted. The
 * event filter on the box and on its inner line edit turns Enter into acceptance after the typed
 * text has been read.
 */
#include "client/balances/bakiyedegistir.h"

#include "widgets/named.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace dovrek {

// Qt::Tool gives the dialog a tool-window frame instead of a normal dialog frame.
Tbakiyedegistir::Tbakiyedegistir(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("bakiyedegistir"));
    setWindowTitle(QStringLiteral("Bakiye Değiştir"));
    auto *column = new QVBoxLayout(this);

    // Adds row r to a grid: a right-aligned caption in column 0 and an empty named label in column
    // 1. The label is stored through the reference, so the public members point at the labels the
    // caller later fills.
    const auto pairs = [this](QWidget *panel, QGridLayout *grid, int r, const char *caption, QLabel *&value, const char *name) {
        auto *c = new QLabel(QString::fromUtf8(caption), panel);
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value = named(new QLabel(panel), name);
        grid->addWidget(c, r, 0);
        grid->addWidget(value, r, 1);
    };
    auto *upper = named(new QGroupBox(this), "Panel1");
    auto *upperGrid = new QGridLayout(upper);
    pairs(upper, upperGrid, 0, "Barkod:", barkod, "barkod");
    pairs(upper, upperGrid, 1, "Açıklama:", adi, "adi");
    pairs(upper, upperGrid, 2, "Finish Kod:", finishkod, "finishkod");
    pairs(upper, upperGrid, 3, "Marka:", marka, "marka");
    pairs(upper, upperGrid, 4, "Model:", model, "model");
    upperGrid->setColumnStretch(1, 1);
    column->addWidget(upper);

    auto *lower = named(new QGroupBox(this), "Panel2");
    auto *lowerGrid = new QGridLayout(lower);
    pairs(lower, lowerGrid, 0, "Alınan sipariş:", alinansiparis, "alinansiparis");
    pairs(lower, lowerGrid, 1, "Teslim Edilen:", teslimedilen, "teslimedilen");
    pairs(lower, lowerGrid, 2, "Elimizde:", elimizde, "elimizde");
    pairs(lower, lowerGrid, 3, "Eski bakiye:", eskibakiye, "eskibakiye");
    auto *yeni = new QLabel(QStringLiteral("Yeni bakiye:"), lower);
    yeni->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    adet = named(new QSpinBox(lower), "adet");
    // The lower bound of 1 keeps zero and negative balances out of the box; setBalance may raise
    // the upper bound but never changes the lower one.
    adet->setRange(1, 1000);
    adet->setValue(1);
    adet->setStyleSheet(QStringLiteral("QSpinBox { background: rgb(246, 249, 251); }"));
    adet->installEventFilter(this);
    // While the user is typing, key presses reach the spin box's inner line edit, so the filter
    // sits there as well as on the box; otherwise Enter would pass through uncaught.
    adet->findChild<QLineEdit *>()->installEventFilter(this);
    lowerGrid->addWidget(yeni, 4, 0);
    lowerGrid->addWidget(adet, 4, 1);
    lowerGrid->setColumnStretch(1, 1);
    column->addWidget(lower);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = named(new QPushButton(QStringLiteral("Değiştir"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("Vazgeç"), this), "Button2");
    // Enter belongs to the box, which decides on it.
    for (QPushButton *b : {Button1, Button2}) {
        // Without this, a focused button would become the default and act on Enter as well.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    column->addLayout(buttons);
    // Typing starts in the box as soon as the dialog opens.
    adet->setFocus();
}

void Tbakiyedegistir::setBalance(double kalan)
{
    // Rounds the remaining quantity and raises it to at least 1. For example, 0.4 becomes 1, 2.5
    // becomes 3, and 1500 stays 1500.
    const int balance = int(std::lround(std::max(1.0, kalan)));
    // The maximum must be raised before setValue; otherwise a balance of 1500 would be clamped to
    // 1000.
    adet->setMaximum(std::max(1000, balance));
    adet->setValue(balance);
    // Selecting the text lets a new number replace the old balance instead of being appended to
    // it.
    adet->selectAll();
}

bool Tbakiyedegistir::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Commits text that has been typed but not yet parsed, so value() below sees what the
            // user entered rather than the previous value.
            adet->interpretText();
            if (adet->value() > 0)
                accept();
            // Enter is consumed whether or not the dialog accepts, so it never reaches the default
            // handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace dovrek
