#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace vorn::panel {

inline constexpr int kFooterLineHeight = 24;

/// The three columns of the band at the bottom of the window, and the text of the right one.
struct FooterTextLayout {
    juce::Rectangle<int> leftColumn;
    juce::Rectangle<int> middleColumn;
    juce::Rectangle<int> rightColumn;
    juce::String text;
    juce::StringArray lines;              ///< Never empty.
    juce::Rectangle<int> valueLineBounds; ///< The bottom line of the right column.
};

FooterTextLayout computeFooterTextLayout(int width, int height, const juce::String& text = {});

/// The box of the selected loop's waveform; none when the middle column is too narrow for it.
std::optional<juce::Rectangle<int>> footerWaveformArea(juce::Rectangle<int> middleColumn, bool expanded);

/// Where the field for a typed value lies over the value line.
juce::Rectangle<int> inlineValueEditorBounds(juce::Rectangle<int> valueLine);

/// Where the outcome of a drop is written, under the header.
juce::Rectangle<int> dropStatusBand(int width);

} // namespace vorn::panel
