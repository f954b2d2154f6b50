#pragma once

#include "engine/voice/TapeStopMode.h"

#include <cstdint>

namespace vorn {

/// A factor on the loop's rate that winds it up on starting and down on stopping, along an S-curve in pitch.
class TapeStopRamp {
public:
    static constexpr double kSlowestFactor = 1.0 / 128.0;

    void setMode(TapeStopMode newMode);
    void playbackStarted(double rampFrames);
    void playbackStopped(double rampFrames);
    void resetToFullSpeed() { jumpTo(1.0); }

    double advanceTapeStopFactor() { return ramping ? step() : currentFactor; }
    /// Advances as that many frames would. Free when at rest.
    void skip(std::uint32_t frames);
    double factor() const { return currentFactor; }

private:
    void start(double from, double to, double rampFrames);
    void jumpTo(double value);
    double step();

    TapeStopMode mode = TapeStopMode::Off;
    bool ramping = false;
    double currentFactor = 1.0;
    double targetFactor = 1.0;
    double logStart = 0.0;
    double logDelta = 0.0;
    double progress = 0.0;
    double progressIncrement = 0.0;
};

} // namespace vorn
