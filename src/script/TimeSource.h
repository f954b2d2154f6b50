#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

namespace zelk {

/// Tells the time on a clock that never goes back. Tests replace it.
using TimeSource = std::function<std::chrono::nanoseconds()>;

inline std::chrono::nanoseconds steadyTime() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

inline double toSeconds(std::chrono::nanoseconds time) {
    return std::chrono::duration<double>(time).count();
}

/// A script's waiting time: nothing for a negative one or NaN, and never so long that adding it to now overflows.
inline std::chrono::nanoseconds toWaitingTime(double seconds) {
    constexpr std::chrono::duration<double> kForever = std::chrono::years(100);
    const std::chrono::duration<double> time(seconds > 0.0 ? seconds : 0.0);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::min(time, kForever));
}

} // namespace zelk
