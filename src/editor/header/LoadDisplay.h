#pragma once

#include "editor/style/EditorLookAndFeel.h"

namespace vorn::ui {

/// The audio load in the header's right corner, steadied so that it can be read: it rises fast, falls slowly, and moves
/// by one per cent at a time.
class LoadDisplay {
public:
    explicit LoadDisplay(double proportion);

    /// Once per tick. True when the figure has changed.
    bool update(double proportion);
    int shownPercent() const { return shown; }

    static juce::Rectangle<int> boundsIn(juce::Rectangle<int> window);
    void draw(juce::Graphics& g, const EditorLookAndFeel& look, juce::Rectangle<int> window) const;

private:
    double smoothedPercent;
    int shown;
};

} // namespace vorn::ui
