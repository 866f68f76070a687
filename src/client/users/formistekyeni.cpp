#include "client/users/formistekyeni.h"

#include "platform/web.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrek {

Tformistekyeni::Tformistekyeni(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formistekyeni"));
    resize(780, 555);
    auto *layout = new QVBoxLayout(this);
    sitem = new QLabel(this);
    sitem->setObjectName(QStringLiteral("sitem"));
    sitem->setAlignment(Qt::AlignCenter);
    sitem->setWordWrap(true);
    sitem->setTextFormat(Qt::RichText);
    connect(sitem, &QLabel::linkActivated, this, [this] { openUrl(m_address); });
    layout->addWidget(sitem, 1);
    Button1 = new QPushButton(QStringLiteral("Kapat"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(Button1, 0, Qt::AlignLeft);
}

void Tformistekyeni::Navigate(const QUrl &address)
{
    m_address = address;
    sitem->setText(QStringLiteral("Bu bilgisayar kayıtlı değil. Erişim isteği için:<br><a href=\"%1\">%2</a>")
                       .arg(address.toString(QUrl::FullyEncoded).toHtmlEscaped(), address.toString().toHtmlEscaped()));
}

} // namespace dovrek
