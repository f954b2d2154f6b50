#pragma once

#include "panel/FooterModel.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace vorn::panel {

/// The grid of parameters that shows while Ctrl is held. Pointing at a cell selects its parameter in the footer.
class CtrlOverlay {
public:
    static constexpr int kCellsPerRow = 6;
    static constexpr int kCellCount = kCellsPerRow * kCellsPerRow;
    static constexpr int kNoCell = -1;

    explicit CtrlOverlay(FooterModel& footer);

    void updateCellBounds(int width, int height);

    /// Every tick and key change. `show` says that Ctrl is down in the focused window, with neither hidden controls,
    /// the help nor the inline field in the way. True when the overlay's visibility, cell or selection changed.
    bool update(bool show, juce::Point<float> mouse);

    bool isVisible() const { return visible; }
    int hoveredCell() const { return hovered; }
    juce::Rectangle<float> panelBounds() const { return panel; }
    juce::Rectangle<float> cellBounds(int cell) const { return cells[static_cast<std::size_t>(cell)]; }

    /// In the footer's present mode; none for the spare cells. The footer says whether it is available.
    std::optional<ParameterId> parameterOfCell(int cell) const;

private:
    FooterModel& footer;
    bool visible = false;
    int hovered = kNoCell;
    juce::Rectangle<float> panel;
    std::array<juce::Rectangle<float>, kCellCount> cells;
};

} // namespace vorn::panel
