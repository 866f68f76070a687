#pragma once

#include <QString>

namespace dovrek {

// What an announcement's or an opening advertisement's action text asks for: "#KAMPANYA#" the
// campaign list, "#YENİ#" the new products, any other text a stock search for it; a blank text
// nothing.
enum class ActionKind { Nothing, Campaigns, NewProducts, StockSearch };

ActionKind actionKind(const QString &arama);

// The text a stock search runs for: the action text without its surrounding blanks.
inline QString actionSearchText(const QString &arama) { return arama.trimmed(); }

} // namespace dovrek
