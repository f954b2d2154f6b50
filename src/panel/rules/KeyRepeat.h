#pragma once

#include <algorithm>
#include <optional>

namespace vorn::panel {

/// Makes a key's steps grow while it repeats. Only the key pressed last repeats: any other key starts again.
class KeyRepeat {
public:
    /// `direction` (1 or -1) times 1, 1.25, 1.5 and so on up to 8 while `key`, whichever number names it, comes again
    /// within 160 ms. A pause or another key starts again at 1.
    double applyKeyRepeatAcceleration(int direction, int key, double nowSeconds) {
        const bool repeats = key == lastKey && nowSeconds - lastSeconds < kPauseSeconds;
        multiplier = repeats ? std::min(multiplier + kGrowth, kLargestMultiplier) : 1.0;
        lastKey = key;
        lastSeconds = nowSeconds;
        return direction * multiplier;
    }

private:
    static constexpr double kPauseSeconds = 0.16;
    static constexpr double kGrowth = 0.25;
    static constexpr double kLargestMultiplier = 8.0;

    std::optional<int> lastKey;
    double lastSeconds = 0.0;
    double multiplier = 1.0;
};

} // namespace vorn::panel
