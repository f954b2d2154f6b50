#pragma once

#include "engine/voice/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace vorn {

/// The length of a loop's crossfades, as the step that a fade takes in one output frame.
class Crossfade {
public:
    Crossfade(double seconds, double sampleRate)
        : frames(std::max(1.0, seconds * (sampleRate > 1.0 ? sampleRate : kFallbackSampleRate))) {}

    /// A fade during playback covers the crossfade's length of buffer, so it is quicker at higher rates.
    double incrementAtRate(double rate) const { return std::max(std::abs(rate), kSlowestRate) / frames; }

    /// A stop takes the crossfade's length of output, whatever the rate.
    double incrementWhileStopping() const { return 1.0 / frames; }

private:
    static constexpr double kSlowestRate = 0.000001;

    double frames;
};

} // namespace vorn
