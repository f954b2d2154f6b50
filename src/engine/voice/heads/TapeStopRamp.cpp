/*
 * Glides a speed factor between its slowest value and 1, with a smoothstep on the logarithm of the
 * factor. The mode decides whether starting, stopping or both set off a ramp. A stop begins at the
 * current factor, so it can interrupt a start without a step.
 */
#include "engine/voice/heads/TapeStopRamp.h"

#include "engine/LinearSmoother.h"
#include "engine/voice/Curves.h"

#include <cmath>

namespace vorn {

void TapeStopRamp::setMode(TapeStopMode newMode) {
    mode = newMode;
    if (mode == TapeStopMode::Off)
        resetToFullSpeed();
}

void TapeStopRamp::playbackStarted(double rampFrames) {
    if (mode == TapeStopMode::Start || mode == TapeStopMode::StartAndStop)
        start(kSlowestFactor, 1.0, rampFrames);
    else
        resetToFullSpeed();
}

void TapeStopRamp::playbackStopped(double rampFrames) {
    if (mode == TapeStopMode::Stop || mode == TapeStopMode::StartAndStop)
        start(currentFactor, kSlowestFactor, rampFrames);
}

void TapeStopRamp::skip(std::uint32_t frames) {
    for (; frames > 0 && ramping; --frames)
        step();
}

void TapeStopRamp::start(double from, double to, double rampFrames) {
    // Written as a negation so that NaN also jumps straight to the goal, as does a length of 0,
    // which could not be divided by.
    if (!(rampFrames > 0.0) || std::abs(to - from) <= LinearSmoother::kEpsilon) {
        jumpTo(to);
        return;
    }
    ramping = true;
    currentFactor = from;
    targetFactor = to;
    logStart = std::log(from);
    logDelta = std::log(to) - logStart;
    progress = 0.0;
    progressIncrement = 1.0 / rampFrames;
}

void TapeStopRamp::jumpTo(double value) {
    ramping = false;
    currentFactor = value;
}

double TapeStopRamp::step() {
    currentFactor = std::exp(logStart + smoothstep(progress) * logDelta);
    progress += progressIncrement;
    // Lands on the exact target, free of rounding. With 4 ramp frames, the first returns the
    // starting factor and the fourth the target.
    if (progress >= 1.0)
        jumpTo(targetFactor);
    return currentFactor;
}

} // namespace vorn
