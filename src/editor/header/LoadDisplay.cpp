/*
 * Turns a load proportion into a smoothed percentage that update() moves tick by tick, while the
 * whole figure that draw() prints follows it by at most one.
 */
#include "editor/header/LoadDisplay.h"

#include <algorithm>
#include <cmath>

namespace vorn::ui {
namespace {

constexpr double kRisePerTick = 0.12;
constexpr double kFallPerTick = 0.03;

double percentOf(double proportion) {
    return 100.0 * std::clamp(proportion, 0.0, 1.0);
}

int wholePercent(double percent) {
    return static_cast<int>(std::lround(percent));
}

} // namespace

LoadDisplay::LoadDisplay(double proportion)
    : smoothedPercent(percentOf(proportion)), shown(wholePercent(smoothedPercent)) {}

bool LoadDisplay::update(double proportion) {
    const double difference = percentOf(proportion) - smoothedPercent;
    smoothedPercent += difference * (difference > 0.0 ? kRisePerTick : kFallPerTick);
    // With 0 smoothed and shown, a load of 0.5 lifts the smoothed value to 6 but the figure only
    // to 1; later ticks close the gap.
    const int step = std::clamp(wholePercent(smoothedPercent) - shown, -1, 1);
    shown += step;
    return step != 0;
}

juce::Rectangle<int> LoadDisplay::boundsIn(juce::Rectangle<int> window) {
    constexpr int kRoomForTheText = 64;
    // An 800 by 600 window gives x 726 to 790 and y 6 to 34.
    return window.reduced(10, 6).removeFromTop(28).removeFromRight(kRoomForTheText);
}

void LoadDisplay::draw(juce::Graphics& g, const EditorLookAndFeel& look, juce::Rectangle<int> window) const {
    g.setColour(look.palette().muted);
    g.setFont(look.font(18.0f));
    g.drawFittedText(juce::String(shown) + "%", boundsIn(window), juce::Justification::centredRight, 1);
}

} // namespace vorn::ui
