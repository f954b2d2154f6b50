#pragma once

#include "engine/VoiceHandle.h"

#include <juce_graphics/juce_graphics.h>

namespace vorn::ui {

/// The radius of a loop in a view with that side. It grows with the logarithm of the length, from 10 ms to 10 minutes.
float loopRadius(float viewSide, double lengthSeconds);

/// A number in 0..1 that gives each loop a shape of its own.
float shapeValueOf(VoiceHandle loop);

/// A circle that breathes, at one moment. Angles are in radians, clockwise from three o'clock.
struct LoopContour {
    juce::Point<float> centre;
    float radius = 0.0f;
    float shapeOffset = 0.0f;
    float timeSeconds = 0.0f;

    static LoopContour outline(juce::Point<float> centre, float radius, float shapeValue, float timeSeconds);

    /// The pastel shape that floats behind the outline.
    static LoopContour blob(juce::Point<float> centre, float radius, float shapeValue, float timeSeconds);

    /// Neither of the two strays further from the centre than this many radii.
    static constexpr float kReach = 1.25f;

    float radiusAt(float angle) const;
    juce::Point<float> pointAt(float angle) const;
    juce::Path path() const;
};

} // namespace vorn::ui
