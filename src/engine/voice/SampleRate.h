#pragma once

namespace vorn {

/// Stands in wherever no usable rate has been given.
inline constexpr double kFallbackSampleRate = 48000.0;

constexpr double usableSampleRate(double sampleRate) {
    return sampleRate > 0.0 ? sampleRate : kFallbackSampleRate;
}

} // namespace vorn
