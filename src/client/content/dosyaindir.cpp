#include "client/content/dosyaindir.h"

#include "client/version.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrek {

Tdosyaindir::Tdosyaindir(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dosyaindir"));
    setWindowTitle(QStringLiteral("Dosya İndir"));
    resize(543, 309);
    auto *layout = new QVBoxLayout(this);
    sLabel1 = new QLabel(this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sLabel1->setAlignment(Qt::AlignCenter);
    sLabel1->setWordWrap(true);
    layout->addWidget(sLabel1, 1);
    auto *kapat = new QPushButton(QStringLiteral("Kapat"), this);
    kapat->setObjectName(QStringLiteral("Kapat"));
    connect(kapat, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(kapat, 0, Qt::AlignRight);
}

Tdosyaindir *Tdosyaindir::Yeni(QWidget *AOwner, int _y)
{
    auto *d = new Tdosyaindir(AOwner);
    d->sLabel1->setText(QStringLiteral("Dovrek Otomotiv B2B Programının\nYeni versiyonu indirilecektir\nLütfen Bekleyiniz...!\nVersion: ")
        + QString::number(_y) + QLatin1Char('-') + QString::number(kClientVersion));
    return d;
}

} // namespace dovrek
