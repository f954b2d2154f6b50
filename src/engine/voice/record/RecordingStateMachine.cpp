#include "engine/voice/record/RecordingStateMachine.h"

#include "engine/voice/Curves.h"

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

constexpr double kFadeSeconds = 0.01;

std::uint64_t atLeastOneFrame(double seconds, double sampleRate) {
    return seconds > 0.0 ? std::max(1LL, std::llround(seconds * sampleRate)) : 1;
}

} // namespace

Status RecordingStateMachine::setSampleRate(double newSampleRate) {
    if (!(newSampleRate > 0.0))
        return StatusCode::InvalidArgument;
    rate = newSampleRate;
    fadeFrames = atLeastOneFrame(kFadeSeconds, rate);
    return StatusCode::Ok;
}

Status RecordingStateMachine::setRecordOnceSpanFrames(std::uint64_t frames) {
    if (frames == 0)
        return StatusCode::InvalidArgument;
    onceSpanFrames = frames;
    return StatusCode::Ok;
}

RecordingFrameDecision RecordingStateMachine::processFrame(double frameRate) {
    RecordingFrameDecision decision;
    if (state == RecordState::Idle && enabled)
        enterActiveState();

    if (state == RecordState::Active) {
        if (mode == RecordMode::FixedSpan && now - passStart >= onceSpanFrames)
            enabled = false;
        if (!enabled) {
            beginStopping(frameRate);
            decision = {.boundary = true, .anchorIsPreRoll = stoppedInReverse, .anchorSampleIndex = stopStart};
        }
    }

    if (state != RecordState::Idle) {
        const Gains gains = state == RecordState::Active ? computeActiveGains() : computeStoppingGains();
        decision.state = state;
        decision.keepGain = gains.keep;
        decision.writeGain = gains.write;
    }

    ++now;
    if (state == RecordState::Stopping && now - stopStart >= postRollFrames + fadeFrames)
        state = RecordState::Idle;
    return decision;
}

std::uint64_t RecordingStateMachine::calculatePostRollFrameCount() const {
    return atLeastOneFrame(postRollSeconds, rate);
}

std::uint64_t RecordingStateMachine::postRollCapturedFrames() const {
    return std::min(now - stopStart, postRollFrames);
}

void RecordingStateMachine::enterActiveState() {
    state = RecordState::Active;
    passStart = now;
    fadeInComplete = false;
    captured = target;
}

void RecordingStateMachine::beginStopping(double frameRate) {
    state = RecordState::Stopping;
    stopStart = now;
    stoppedInReverse = frameRate < 0.0;
    postRollFrames = calculatePostRollFrameCount();
    captured = target;
}

RecordingStateMachine::Gains RecordingStateMachine::computeActiveGains() const {
    const std::uint64_t framesDone = now - passStart;
    return fadeInComplete || framesDone >= fadeFrames ? target : capturedGainsFadedTo(fadeProgress(framesDone));
}

RecordingStateMachine::Gains RecordingStateMachine::computeStoppingGains() const {
    const std::uint64_t framesDone = now - stopStart;
    return framesDone < postRollFrames ? captured
                                       : capturedGainsFadedTo(1.0 - fadeProgress(framesDone - postRollFrames));
}

RecordingStateMachine::Gains RecordingStateMachine::capturedGainsFadedTo(double amount) const {
    const double recording = quarterSine(amount);
    return {.keep = captured.keep * recording + quarterSine(1.0 - amount), .write = captured.write * recording};
}

double RecordingStateMachine::fadeProgress(std::uint64_t framesDone) const {
    const std::uint64_t lastFrame = fadeFrames - 1;
    return framesDone >= lastFrame ? 1.0 : static_cast<double>(framesDone) / static_cast<double>(lastFrame);
}

} // namespace vorn
