#pragma once

#include <cmath>

namespace zelk {

/// Where a time falls in a loop of positive length, as a fraction of it. Times before or after it wrap round.
inline double wrappedLoopFraction(double seconds, double lengthSeconds) {
    const double fraction = std::fmod(seconds / lengthSeconds, 1.0);
    if (std::isnan(fraction))
        return 0.0;
    return fraction < 0.0 ? fraction + 1.0 : fraction;
}

} // namespace zelk
