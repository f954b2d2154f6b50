/*
 * Works out how large a loop is drawn and traces its outline, a circle pushed in and out by noise
 * and sine waves. The factories fill in a plain value for one moment, and path() samples
 * pointAt(), which relies on radiusAt(). Nothing is kept between frames, so movement comes from
 * passing in a later time.
 */
#include "editor/loops/LoopContour.h"

#include "editor/effects/ValueNoise.h"

#include <algorithm>

namespace vorn::ui {
namespace {

float noise1D(float x) {
    constexpr float kNoiseOffset = 11.0f;
    return valueNoise(x, kNoiseOffset);
}

// Chris Wellons's "lowbias32" integer hash.
constexpr std::uint32_t mix(std::uint32_t x) {
    x = (x ^ x >> 16) * 0x7FEB352Du;
    x = (x ^ x >> 15) * 0x846CA68Bu;
    return x ^ x >> 16;
}

} // namespace

float loopRadius(float viewSide, double lengthSeconds) {
    constexpr float kSmallest = 7.0f, kLargest = 250.0f, kMargin = 6.0f;
    constexpr double kShortestSeconds = 0.01, kLongestSeconds = 600.0;
    const float largest = std::clamp(viewSide / 2.0f - kMargin, kSmallest, kLargest);
    const double length = std::clamp(lengthSeconds, kShortestSeconds, kLongestSeconds);
    // The share of the logarithmic range is squared below, which keeps short loops small. In a
    // view of 512, about 2.45 seconds is halfway, so it gets a quarter of the span: 7 + 0.25 * 243
    // = 67.75.
    const double share = std::log(length / kShortestSeconds) / std::log(kLongestSeconds / kShortestSeconds);
    return juce::jmap(static_cast<float>(share * share), kSmallest, largest);
}

float shapeValueOf(VoiceHandle loop) {
    std::uint32_t x = (loop.voiceId + 0x3B581719u) ^ 0x9E3779B9u;
    x ^= loop.generation + (x << 6) + (x >> 2) + 0xC2B2AE35u;
    return static_cast<float>(mix(mix(x) ^ 0x63D83595u) * 0x1p-32);
}

LoopContour LoopContour::outline(juce::Point<float> centre, float radius, float shapeValue, float timeSeconds) {
    return {centre, radius, 29.0f * shapeValue, timeSeconds};
}

LoopContour LoopContour::blob(juce::Point<float> centre, float radius, float shapeValue, float timeSeconds) {
    const float offset = 17.0f * shapeValue;
    // The two noise calls differ in offset and speed, so that x and y wander independently instead
    // of along a diagonal.
    const juce::Point<float> drift(noise1D(0.24f * timeSeconds + offset),
                                   noise1D(1.37f * offset + 0.19f * timeSeconds + 23.0f));
    return {centre + drift * (0.085f * radius), 1.03f * radius, 29.0f * shapeValue + 0.41f * offset,
            4.0f + 0.88f * timeSeconds};
}

float LoopContour::radiusAt(float angle) const {
    // Noise is fed the sine and cosine rather than the angle, and the sine waves below use whole
    // multiples of it, so that the contour meets itself after a full turn.
    const float cosine = std::cos(angle), sine = std::sin(angle);
    const float p = shapeOffset, t = timeSeconds;
    const float swell =
        0.45f * noise1D(1.2f * cosine + p + 0.2f * t) + 0.3f * noise1D(1.1f * sine + 1.43f * p - 0.17f * t) +
        0.15f * noise1D(1.45f * cosine * sine + 0.67f * p + 0.11f * t) +
        0.26f * std::sin(2.0f * angle + 0.31f * p + 0.42f * t) + 0.1f * std::sin(3.0f * angle - 0.17f * p - 0.27f * t);
    const float ripple = 0.2f * noise1D(0.91f * p + 2.4f * (sine + cosine) + 0.48f * t) +
                         0.3f * std::sin(5.0f * angle - 1.3f * t + 0.41f * p) +
                         0.12f * std::sin(7.0f * angle + 0.95f * t - 0.29f * p);
    return std::max(1.0f, radius * (1.0f + 0.075f * swell + 0.022f * ripple));
}

juce::Point<float> LoopContour::pointAt(float angle) const {
    return centre + juce::Point(std::cos(angle), std::sin(angle)) * radiusAt(angle);
}

juce::Path LoopContour::path() const {
    constexpr int kSegments = 120, kFloatsPerSegment = 3;
    juce::Path closed;
    closed.preallocateSpace(kFloatsPerSegment * (kSegments + 1));
    closed.startNewSubPath(pointAt(0.0f));
    // One point every 3 degrees. The last is at 357, because closeSubPath() draws the final side
    // back to the start.
    for (int index = 1; index < kSegments; ++index)
        closed.lineTo(pointAt(juce::MathConstants<float>::twoPi * static_cast<float>(index) / kSegments));
    closed.closeSubPath();
    return closed;
}

} // namespace vorn::ui
