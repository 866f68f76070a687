#pragma once

#include <QHBoxLayout>
#include <QPushButton>

namespace dovrek {

// The bottom row of the request forms: "Gönder" (`Button2`) on the left, "Kapat" (`Button1`) on
// the right; neither takes Enter from the edits.
inline QHBoxLayout *sendButtons(QWidget *form, QPushButton *&Button2, QPushButton *&Button1)
{
    auto *row = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("Gönder"), form);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("Kapat"), form);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setAutoDefault(false);
    Button1->setAutoDefault(false);
    row->addWidget(Button2);
    row->addStretch(1);
    row->addWidget(Button1);
    return row;
}

} // namespace dovrek
