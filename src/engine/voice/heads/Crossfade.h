#pragma once

#include "engine/voice/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace vorn {

/// The length of a loop's crossfades, as the step that a fade takes in one output frame.
class Crossfade {
public:
    Crossfade(double seconds, double sampleRate)
        : frames(toFrames(seconds, sampleRate)), bridge(toFrames(std::min(seconds, kBridgeSeconds), sampleRate)) {}

    /// A fade during playback covers the crossfade's length of buffer, so it is quicker at higher rates.
    double incrementAtRate(double rate) const { return std::max(std::abs(rate), kSlowestRate) / frames; }

    /// A stop takes the crossfade's length of output, whatever the rate.
    double incrementWhileStopping() const { return 1.0 / frames; }

    /// How long a crossfade that interrupts another takes to draw level with it.
    double bridgeFrames() const { return bridge; }

private:
    static constexpr double kSlowestRate = 0.000001;
    static constexpr double kBridgeSeconds = 0.005;

    static double toFrames(double seconds, double sampleRate) {
        return std::max(1.0, seconds * (sampleRate > 1.0 ? sampleRate : kFallbackSampleRate));
    }

    double frames;
    double bridge;
};

} // namespace vorn
