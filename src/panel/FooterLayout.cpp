/*
 * Pure geometry in window pixels, with no state kept between calls. The footer band is cut from
 * the bottom of the window and split into columns, and two of the resulting rectangles, the middle
 * column and the value line, are what the waveform and value editor helpers refine further. The
 * drop message's band depends on the window width alone.
 */
#include "panel/FooterLayout.h"

namespace vorn::panel {
namespace {

constexpr int kFooterHeight = 170;
constexpr int kSideMargin = 8;
constexpr int kTopAndBottomMargin = 4;

constexpr int kWaveformSideInset = 10;
constexpr int kWaveformBottomInset = 6;
constexpr int kWaveformLift = 23;
constexpr int kWaveformHeight = 20;
constexpr int kExpandedWaveformHeight = 200;
constexpr int kNarrowestWaveform = 16;

constexpr int kDropBandMargin = 16;
constexpr int kDropBandTop = 50;
constexpr int kDropBandHeight = 32;
constexpr int kNarrowestDropBand = 120;
constexpr int kWidestDropBand = 640;

} // namespace

FooterTextLayout computeFooterTextLayout(int width, int height, const juce::String& text) {
    juce::Rectangle<int> band =
        juce::Rectangle(width, height).removeFromBottom(kFooterHeight).reduced(kSideMargin, kTopAndBottomMargin);
    // Integer division drops the remainder, which the middle column picks up: a window 401 wide
    // gives a band of 385, side columns of 128 and a middle of 129.
    const int third = band.getWidth() / 3;

    FooterTextLayout layout;
    layout.leftColumn = band.removeFromLeft(third);
    layout.rightColumn = band.removeFromRight(third);
    layout.middleColumn = band;
    layout.valueLineBounds = juce::Rectangle(layout.rightColumn).removeFromBottom(kFooterLineHeight);
    layout.text = text;
    // fromLines yields no entry at all for empty text, so that case is built as one empty line.
    layout.lines = text.isEmpty() ? juce::StringArray(text) : juce::StringArray::fromLines(text);
    return layout;
}

std::optional<juce::Rectangle<int>> footerWaveformArea(juce::Rectangle<int> middleColumn, bool expanded) {
    const juce::Rectangle<int> inner = middleColumn.reduced(kWaveformSideInset, kWaveformBottomInset);
    if (inner.getWidth() < kNarrowestWaveform)
        return std::nullopt;
    // The bottom edge is the same in both states, so expanding grows the box upwards, past the top
    // of the column.
    return inner.withHeight(expanded ? kExpandedWaveformHeight : kWaveformHeight)
        .withBottomY(inner.getBottom() - kWaveformLift);
}

juce::Rectangle<int> inlineValueEditorBounds(juce::Rectangle<int> valueLine) {
    return valueLine.reduced(1);
}

juce::Rectangle<int> dropStatusBand(int width) {
    // At width 1000 the 968 left between the margins is cut to 640, and the band starts at x =
    // 180.
    const int bandWidth = std::clamp(width - 2 * kDropBandMargin, kNarrowestDropBand, kWidestDropBand);
    return {(width - bandWidth) / 2, kDropBandTop, bandWidth, kDropBandHeight};
}

} // namespace vorn::panel
