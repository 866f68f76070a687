#pragma once

#include <optional>
#include <vector>

class QHeaderView;

namespace dovrek {

// Space the grid keeps for the row indicator, the scroll bar and the borders.
inline constexpr int kWeightedWidthReserve = 30;

// The width rule of every grid: unit = whole part of (grid width - 30) / sum of the visible
// weights; each visible column gets weight x unit, a hidden one keeps its width (nullopt in the
// result). No visible column or a zero sum: nothing changes (nullopt). Negative results become 0.
std::optional<std::vector<std::optional<int>>> weightedWidths(int gridWidth, const std::vector<int> &weights,
                                                              const std::vector<bool> &visible);

// The same rule with a floor per column (0: none): a column the rule would make narrower than its
// floor gets its floor, and the others give up what that takes, each in proportion to what it has
// above its own floor. When the floors alone are wider than the grid, every column gets its floor
// (the grid scrolls sideways).
std::optional<std::vector<std::optional<int>>> weightedWidths(int gridWidth, const std::vector<int> &weights,
                                                              const std::vector<bool> &visible, const std::vector<int> &floors);

// The whole part of (gridWidth - 30) / weightSum, or nullopt when weightSum is not positive.
std::optional<int> weightedUnit(int gridWidth, int weightSum);

// Applies the rule to a view's header, visibility taken from its hidden sections; false when
// nothing changed. weights holds one entry per logical section.
bool applyWeightedWidths(QHeaderView *header, int gridWidth, const std::vector<int> &weights,
                         const std::vector<int> &floors = {});

} // namespace dovrek
