#pragma once

#include <cmath>
#include <concepts>

namespace vorn {

/// A left and a right sample in one register, so that arithmetic treats both at once.
using StereoFrame = double __attribute__((vector_size(2 * sizeof(double))));

inline constexpr int kLeft = 0;
inline constexpr int kRight = 1;

/// Filter state below this (-360 dB) is dropped, so that tails end, rather than decay into denormals for ever.
inline constexpr double kNegligibleLevel = 1e-18;

/// Also true of NaN, so that a filter recovers from a bad sample.
inline bool isNegligible(double level) {
    return !(std::abs(level) > kNegligibleLevel);
}

inline bool isNegligible(std::same_as<StereoFrame> auto... frames) {
    return isNegligible(((std::abs(frames[kLeft]) + std::abs(frames[kRight])) + ...));
}

} // namespace vorn
