#include "client/content/action.h"

namespace dovrek {

ActionKind actionKind(const QString &arama)
{
    // Blanks around a keyword come from the distributor's typing, not from its meaning.
    const QString text = arama.trimmed();
    if (text.isEmpty())
        return ActionKind::Nothing;
    if (text == QStringLiteral("#KAMPANYA#"))
        return ActionKind::Campaigns;
    if (text == QStringLiteral("#YENİ#"))
        return ActionKind::NewProducts;
    return ActionKind::StockSearch;
}

} // namespace dovrek
