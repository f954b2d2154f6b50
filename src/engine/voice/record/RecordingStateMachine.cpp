/*
 * Times a recording pass and works out the gains with which it ends. Beginning a stop freezes the
 * gains and how far the fade in had got; the stopping gains then follow from the frames counted
 * since, first through the post-roll and then through the fade out.
 */
#include "engine/voice/record/RecordingStateMachine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn {

Status RecordingStateMachine::setSampleRate(double newSampleRate) {
    // The negation turns away NaN as well, and the previous rate and fade length stay in force.
    if (!(newSampleRate > 0.0))
        return StatusCode::InvalidArgument;
    rate = newSampleRate;
    fadeFrames = atLeastOneFrame(kRecordFadeSeconds, rate);
    return StatusCode::Ok;
}

Status RecordingStateMachine::setRecordOnceSpanFrames(std::uint64_t frames) {
    if (frames == 0)
        return StatusCode::InvalidArgument;
    onceSpanFrames = frames;
    return StatusCode::Ok;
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
    fadedIn = 0.0;
    captured = target;
}

void RecordingStateMachine::beginStopping(double frameRate, bool spanIsOver) {
    state = RecordState::Stopping;
    stopStart = now;
    stoppedInReverse = frameRate < 0.0;
    stoppedBySpan = spanIsOver;
    postRollFrames = calculatePostRollFrameCount();
    captured = target;
    stopFadeStep = recordFadeStep(std::abs(frameRate));
    // Capped at the fade length, because the stopping gains take any smaller value to mean an
    // unfinished fade in.
    fadedInAtStop = std::min(fadedIn, static_cast<double>(fadeFrames));
    fadedOut = 0.0;
}

RecordingStateMachine::Gains RecordingStateMachine::computeStoppingGains() const {
    const std::uint64_t framesDone = now - stopStart;
    if (fadedInAtStop < static_cast<double>(fadeFrames)) {
        // Stopped before it had faded in: the fade in goes on from where it was, and the fade out begins from where
        // that has got to by the end of the post-roll.
        if (framesDone < postRollFrames)
            return crossfade(kNotRecording, captured, fadedInAtStop + static_cast<double>(framesDone) * stopFadeStep);
        // The level at the post-roll's last frame, which must exist, as the unsigned subtraction
        // would wrap at 0. With a fade of 101 frames, a stop 20 frames in, a step of 1 and a
        // post-roll of 31, it is (20 + 30) / 100 = 0.5.
        const double reached = fadeProgress(fadedInAtStop + static_cast<double>(postRollFrames - 1) * stopFadeStep);
        return crossfadeRecordGains(kNotRecording, captured, reached * (1.0 - fadeProgress(fadedOut)));
    }
    if (framesDone < postRollFrames)
        return captured;
    return crossfade(captured, kNotRecording, fadedOut);
}

RecordingStateMachine::Gains RecordingStateMachine::crossfade(Gains from, Gains to, double framesDone) const {
    return crossfadeRecordGains(from, to, fadeProgress(framesDone));
}

double RecordingStateMachine::fadeProgress(double framesDone) const {
    // Counting to the last frame makes the fade end on exactly 1: five frames give 0, 0.25, 0.5,
    // 0.75 and 1. A fade of one frame is complete at once, with no division by 0.
    const auto lastFrame = static_cast<double>(fadeFrames - 1);
    return framesDone >= lastFrame ? 1.0 : framesDone / lastFrame;
}

} // namespace vorn
