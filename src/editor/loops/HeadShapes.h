/*
 * Sets the opacity, direction and basic shapes from which play heads are drawn.
 */
#pragma once

#include "engine/voice/PlayheadSnapshot.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

/// How play heads look, on a loop's contour and under the footer's waveform alike.
namespace vorn::ui {

inline constexpr float kInactiveHeadAlpha = 0.45f;

// A gain of 0.02 still gives 0.1, or 0.06 once the head is releasing.
inline float noteHeadAlpha(const PlayheadSnapshot& head) {
    return std::clamp(static_cast<float>(head.gain), 0.1f, 1.0f) * (head.releasing ? 0.6f : 1.0f);
}

// A standstill counts as forward.
constexpr float directionOf(double playbackRate) {
    return playbackRate >= 0.0 ? 1.0f : -1.0f;
}

inline juce::Rectangle<float> circleAround(juce::Point<float> centre, float diameter) {
    return juce::Rectangle<float>(diameter, diameter).withCentre(centre);
}

// base is the middle of the side opposite the tip, halfBase the way from there to a corner.
inline void fillTriangle(juce::Graphics& g, juce::Point<float> tip, juce::Point<float> base,
                         juce::Point<float> halfBase) {
    juce::Path triangle;
    triangle.addTriangle(tip, base + halfBase, base - halfBase);
    g.fillPath(triangle);
}

} // namespace vorn::ui
