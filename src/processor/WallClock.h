#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vorn {

/// The seconds that LFOs, throttles, holds and animations run on. Any thread may read it, the audio thread included.
using WallClock = std::function<double()>;

inline double systemWallClockSeconds() {
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

} // namespace vorn
