#pragma once

#include <algorithm>

namespace vorn::panel {

/// Makes a key's steps grow while it repeats.
class KeyRepeat {
public:
    /// `direction` (1 or -1) times 1, 1.25, 1.5 and so on up to 8. A pause or the other direction starts again at 1.
    double applyKeyRepeatAcceleration(int direction, double nowSeconds) {
        const bool repeats = direction == lastDirection && nowSeconds - lastSeconds < kPauseSeconds;
        multiplier = repeats ? std::min(multiplier + kGrowth, kLargestMultiplier) : 1.0;
        lastDirection = direction;
        lastSeconds = nowSeconds;
        return direction * multiplier;
    }

private:
    static constexpr double kPauseSeconds = 0.16;
    static constexpr double kGrowth = 0.25;
    static constexpr double kLargestMultiplier = 8.0;

    int lastDirection = 0;
    double lastSeconds = 0.0;
    double multiplier = 1.0;
};

} // namespace vorn::panel
