/*
 * Lays out a centred square grid of cells for the window and turns the mouse position into a
 * hovered cell, whose parameter it selects in the footer. updateCellBounds() has to run first and
 * after each resize, since update() tests the mouse against the cells it leaves. Which parameter a
 * cell stands for depends on the footer's mode at that moment.
 */
#include "panel/CtrlOverlay.h"

#include "panel/rules/FooterRows.h"

namespace vorn::panel {
namespace {

constexpr float kWindowMargin = 28.0f;
constexpr float kPanelMargin = 20.0f;
constexpr float kGapShare = 0.016f;
constexpr float kSmallestGap = 3.0f;
constexpr float kLargestGap = 10.0f;
constexpr float kSmallestCell = 1.0f;
constexpr int kGapsPerRow = CtrlOverlay::kCellsPerRow - 1;

} // namespace

CtrlOverlay::CtrlOverlay(FooterModel& footerModel) : footer(footerModel) {}

void CtrlOverlay::updateCellBounds(int width, int height) {
    if (std::min(width, height) <= 1) {
        panel = {};
        cells = {};
        return;
    }
    const float room = static_cast<float>(std::min(width, height)) - 2.0f * kWindowMargin;
    const float gap = std::clamp(kGapShare * room, kSmallestGap, kLargestGap);
    // A window of 1000 by 700 has room for 644: the gap is held at 10, a cell gets (644 - 50) / 6
    // = 99, and the grid fills the room. In a tiny window the cells keep a side of 1.
    const float cellSide = std::max((room - kGapsPerRow * gap) / kCellsPerRow, kSmallestCell);
    const float gridSide = kCellsPerRow * cellSide + kGapsPerRow * gap;
    const auto grid = juce::Rectangle(width, height).toFloat().withSizeKeepingCentre(gridSide, gridSide);

    panel = grid.expanded(kPanelMargin);
    for (std::size_t cell = 0; cell < cells.size(); ++cell) {
        const auto place = juce::Point(cell % kCellsPerRow, cell / kCellsPerRow).toFloat();
        cells[cell] = grid.withSize(cellSide, cellSide) + place * (cellSide + gap);
    }
}

bool CtrlOverlay::update(bool show, juce::Point<float> mouse) {
    const auto before = std::tuple(visible, hovered, footer.selectedParameterId());
    const auto under = std::ranges::find_if(cells, [mouse](const auto& cell) { return cell.contains(mouse); });
    visible = show;
    hovered = show && under != cells.end() ? static_cast<int>(under - cells.begin()) : kNoCell;
    // A selection made here stays when the mouse moves on or the overlay hides.
    if (const auto id = parameterOfCell(hovered); id && footer.isAvailable(*id))
        footer.selectParameter(*id);
    return before != std::tuple(visible, hovered, footer.selectedParameterId());
}

std::optional<ParameterId> CtrlOverlay::parameterOfCell(int cell) const {
    const auto order = footer.isLoopMode() ? loopFooterNavigationOrder() : globalFooterNavigationOrder();
    // kNoCell is -1, which becomes the largest index and so fails the bounds check.
    const auto index = static_cast<std::size_t>(cell);
    if (index >= order.size() || isInputRoute(order[index]))
        return std::nullopt;
    return order[index];
}

} // namespace vorn::panel
