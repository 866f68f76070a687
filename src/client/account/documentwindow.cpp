/*
 * Builds the shared bottom button row of the document dialogs and hands the two created buttons
 * back through references.
 */
#include "client/account/documentwindow.h"

#include "widgets/named.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace dovrek {

// The buttons are owned by `window`. The returned layout has no parent, so the caller must add it
// to its own layout.
QHBoxLayout *documentButtons(QDialog *window, QPushButton *&excel, QPushButton *&kapat, QPushButton *left)
{
    auto *row = new QHBoxLayout;
    if (left)
        row->addWidget(left);
    row->addStretch(1);
    excel = named(new QPushButton(QStringLiteral("Excel Kaydet"), window), "Button2");
    kapat = named(new QPushButton(QStringLiteral("Kapat"), window), "Kapat");
    row->addWidget(excel);
    row->addWidget(kapat);
    return row;
}

} // namespace dovrek
