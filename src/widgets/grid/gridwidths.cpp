#include "gridwidths.h"

#include <QHeaderView>

#include <algorithm>

namespace dovrek {

std::optional<int> weightedUnit(int gridWidth, int weightSum)
{
    if (weightSum <= 0)
        return std::nullopt;
    // Integer division truncates toward zero, as the rule asks.
    return (gridWidth - kWeightedWidthReserve) / weightSum;
}

std::optional<std::vector<std::optional<int>>> weightedWidths(int gridWidth, const std::vector<int> &weights,
                                                              const std::vector<bool> &visible)
{
    int sum = 0;
    bool anyVisible = false;
    for (size_t i = 0; i < weights.size() && i < visible.size(); ++i) {
        if (visible[i]) {
            anyVisible = true;
            sum += std::max(0, weights[i]);
        }
    }
    const std::optional<int> unit = weightedUnit(gridWidth, sum);
    if (!anyVisible || !unit)
        return std::nullopt;
    std::vector<std::optional<int>> widths(weights.size());
    for (size_t i = 0; i < weights.size() && i < visible.size(); ++i)
        if (visible[i])
            widths[i] = std::max(0, std::max(0, weights[i]) * *unit);
    return widths;
}

bool applyWeightedWidths(QHeaderView *header, int gridWidth, const std::vector<int> &weights)
{
    std::vector<bool> visible(weights.size());
    for (size_t i = 0; i < weights.size(); ++i)
        visible[i] = int(i) < header->count() && !header->isSectionHidden(int(i));
    const auto widths = weightedWidths(gridWidth, weights, visible);
    if (!widths)
        return false;
    // A hidden section given width 0 by resizeSection would be shown again; only visible ones change.
    for (size_t i = 0; i < widths->size(); ++i)
        if ((*widths)[i])
            header->resizeSection(int(i), *(*widths)[i]);
    return true;
}

} // namespace dovrek
