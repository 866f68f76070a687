/*
 * Builds the access request dialog: a stretching content widget above a fixed-height bar whose
 * close button accepts. With web engine support compiled in and available, the content is a
 * browser view whose page uses a profile owned by the dialog. Otherwise the content is a rich-text
 * label whose link opens the stored address in the system browser. Navigate stores the address and
 * then either loads it or writes it into the label. requestPageAddress builds that address from a
 * site and an id.
 */
#include "client/users/formistekyeni.h"

#include "platform/web.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#ifdef DOVREK_HAVE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#endif

namespace dovrek {

QString requestPageAddress(const QString &site, const QString &id)
{
    const auto enc = [](const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    // kullanici is always one encoded space and carino always 0, so only id varies. site is
    // prepended exactly as given.
    return site + QStringLiteral("formmailgonder.aspx?carino=0&kullanici=") + enc(QStringLiteral(" ")) + QStringLiteral("&id=")
        + enc(id);
}

Tformistekyeni::Tformistekyeni(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formistekyeni"));
    resize(780, 555);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
#ifdef DOVREK_HAVE_WEBENGINE
    if (embeddedBrowserAvailable()) {
        // A profile of its own in memory: nothing of the request stays on the disk.
        auto *profile = new QWebEngineProfile(this);
        m_profile = profile;
        auto *view = new QWebEngineView(this);
        view->setPage(new QWebEnginePage(profile, view));
        sitem = view;
    }
#endif
    if (!sitem) {
        auto *link = new QLabel(this);
        link->setAlignment(Qt::AlignCenter);
        link->setWordWrap(true);
        link->setTextFormat(Qt::RichText);
        // The lambda reads m_address at click time, so it follows whatever Navigate stored last.
        connect(link, &QLabel::linkActivated, this, [this] { openUrl(m_address); });
        sitem = link;
    }
    sitem->setObjectName(QStringLiteral("sitem"));
    layout->addWidget(sitem, 1);
    auto *panel = new QWidget(this);
    panel->setFixedHeight(41);
    auto *row = new QHBoxLayout(panel);
    Button1 = new QPushButton(QStringLiteral("Kapat"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(Button1);
    row->addStretch(1);
    layout->addWidget(panel);
}

Tformistekyeni::~Tformistekyeni()
{
    delete sitem; // the page goes before its profile
    sitem = nullptr;
}

void Tformistekyeni::Navigate(const QUrl &address)
{
    m_address = address;
#ifdef DOVREK_HAVE_WEBENGINE
    if (auto *view = qobject_cast<QWebEngineView *>(sitem)) {
        view->load(address);
        return;
    }
#endif
    // The href uses the fully encoded form and the visible text the readable one. Both are
    // HTML-escaped before they go into the markup.
    if (auto *link = qobject_cast<QLabel *>(sitem))
        link->setText(QStringLiteral("Bu bilgisayar kayıtlı değil. Erişim isteği için:<br><a href=\"%1\">%2</a>")
                          .arg(address.toString(QUrl::FullyEncoded).toHtmlEscaped(), address.toString().toHtmlEscaped()));
}

} // namespace dovrek
