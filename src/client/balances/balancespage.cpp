/*
 * Hosts the balances window inside the tab sheet. Showing the tab builds, embeds and loads a fresh
 * Tbakiyesiparisler. Hiding the tab, a customer change and destruction all delete it.
 */
#include "client/balances/balancespage.h"

#include "client/balances/bakiyesiparisler.h"

#include <QVBoxLayout>

namespace dovrek {

BalancesPage::BalancesPage(PageContext context)
    : TabPage(std::move(context))
{
    setObjectName(QStringLiteral("balancesPage"));
    auto *fill = new QVBoxLayout(sheet());
    fill->setContentsMargins(0, 0, 0, 0);
}

BalancesPage::~BalancesPage() { sTabbakiyelerHide(); }

void BalancesPage::sTabbakiyelerShow()
{
    // Frees any earlier window first, so the sheet never holds two.
    sTabbakiyelerHide();
    auto *w = new Tbakiyesiparisler(m_ctx.bagc, m_ctx.sbilgi, m_ctx.sbilgi.CARINO(), sheet());
    w->applyUserType(m_ctx.kolonKurallari);
    w->embedIn(sheet());
    // The tab counts the lines it lists, as the first load's badge did.
    w->loaded = [this](int lines) { m_ctx.setCaption(QString::number(lines) + QStringLiteral("=Bakiyeler")); };
    benimbakiyesiparisler = w;
    // The load result is ignored; after a failed load the window still appears, with the error
    // already reported.
    w->BakiyeAlalim();
    w->show();
}

void BalancesPage::customerChanged()
{
    sTabbakiyelerHide();
    // Without a window there is no count, so the caption loses its number.
    m_ctx.setCaption(QStringLiteral("Bakiyeler"));
}

void BalancesPage::sTabbakiyelerHide()
{
    // Through the QPointer this becomes delete on null, which does nothing, when the window is
    // already gone.
    delete benimbakiyesiparisler.data();
    benimbakiyesiparisler = nullptr;
}

} // namespace dovrek
