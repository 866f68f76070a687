/*
 * Turns column weights into pixel widths and sets them on a header. The plain rule shares the
 * grid's width by weight; the floor overload runs it first and then raises narrow columns to their
 * floors; applyWeightedWidths reads visibility from the header and resizes only the visible
 * sections. Example: width 330 with weights 2 and 1 gives unit (330 - 30) / 3 = 100, so widths 200
 * and 100.
 */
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
    // Walks only as far as the shorter of the two vectors; weights past the end of visible stay
    // nullopt, as hidden ones do.
    for (size_t i = 0; i < weights.size() && i < visible.size(); ++i) {
        if (visible[i]) {
            anyVisible = true;
            // A negative weight counts as 0, so it cannot shrink the sum.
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

std::optional<std::vector<std::optional<int>>> weightedWidths(int gridWidth, const std::vector<int> &weights,
                                                              const std::vector<bool> &visible, const std::vector<int> &floors)
{
    auto widths = weightedWidths(gridWidth, weights, visible);
    if (!widths)
        return widths;
    const auto floorOf = [&floors](size_t i) { return i < floors.size() ? std::max(0, floors[i]) : 0; };
    // Only columns at or above their floor add to surplus, so it is all the width that can be
    // given up.
    int deficit = 0, surplus = 0;
    for (size_t i = 0; i < widths->size(); ++i) {
        if (!(*widths)[i])
            continue;
        const int w = *(*widths)[i], f = floorOf(i);
        if (w < f)
            deficit += f - w;
        else
            surplus += w - f;
    }
    if (deficit == 0)
        return widths;
    // Each column above its floor keeps the same share of what it has above it.
    const double keep = surplus > deficit ? double(surplus - deficit) / surplus : 0.0;
    for (size_t i = 0; i < widths->size(); ++i) {
        if (!(*widths)[i])
            continue;
        const int w = *(*widths)[i], f = floorOf(i);
        (*widths)[i] = w < f ? f : f + int((w - f) * keep);
    }
    return widths;
}

bool applyWeightedWidths(QHeaderView *header, int gridWidth, const std::vector<int> &weights, const std::vector<int> &floors)
{
    std::vector<bool> visible(weights.size());
    for (size_t i = 0; i < weights.size(); ++i)
        visible[i] = int(i) < header->count() && !header->isSectionHidden(int(i));
    const auto widths = weightedWidths(gridWidth, weights, visible, floors);
    if (!widths)
        return false;
    // A hidden section given width 0 by resizeSection would be shown again; only visible ones change.
    for (size_t i = 0; i < widths->size(); ++i)
        if ((*widths)[i])
            header->resizeSection(int(i), *(*widths)[i]);
    return true;
}

} // namespace dovrek
