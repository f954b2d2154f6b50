#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorn {

/// Stands in wherever no usable rate has been given.
inline constexpr double kFallbackSampleRate = 48000.0;

constexpr double usableSampleRate(double sampleRate) {
    return sampleRate > 0.0 ? sampleRate : kFallbackSampleRate;
}

/// A duration to the nearest frame, but never none.
inline std::uint64_t atLeastOneFrame(double seconds, double sampleRate) {
    return seconds > 0.0 ? std::max(1LL, std::llround(seconds * sampleRate)) : 1;
}

} // namespace vorn
