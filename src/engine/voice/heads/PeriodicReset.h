#pragma once

#include "engine/voice/SampleRate.h"

#include <cstdint>

namespace vorn {

/// Counts frames of playback, and says when "Reset Every" sends the playhead back.
class PeriodicReset {
public:
    /// 0 switches it off. The jumps stay on multiples of the period, counted from the start of playback.
    void setPeriod(double seconds, double sampleRate) {
        intervalFrames = seconds > 0.0 ? atLeastOneFrame(seconds, sampleRate) : 0;
        scheduleNext();
    }

    void restart() {
        elapsedFrames = 0;
        scheduleNext();
    }

    /// Counts one frame. True when the jump is due in it.
    bool advance() {
        if (++elapsedFrames != nextTrigger) [[likely]]
            return false;
        scheduleNext();
        return true;
    }

private:
    void scheduleNext() {
        nextTrigger = intervalFrames > 0 ? (elapsedFrames / intervalFrames + 1) * intervalFrames : 0;
    }

    std::uint64_t intervalFrames = 0;
    std::uint64_t elapsedFrames = 0;
    std::uint64_t nextTrigger = 0;
};

} // namespace vorn
