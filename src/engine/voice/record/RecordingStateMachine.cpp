#include "engine/voice/record/RecordingStateMachine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn {

Status RecordingStateMachine::setSampleRate(double newSampleRate) {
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
    fadeInComplete = false;
    captured = target;
}

void RecordingStateMachine::beginStopping(double frameRate) {
    state = RecordState::Stopping;
    stopStart = now;
    stoppedInReverse = frameRate < 0.0;
    postRollFrames = calculatePostRollFrameCount();
    captured = target;
    fadedInFramesAtStop = fadeInComplete ? fadeFrames : now - passStart;
}

RecordingStateMachine::Gains RecordingStateMachine::computeStoppingGains() const {
    const std::uint64_t framesDone = now - stopStart;
    if (fadedInFramesAtStop < fadeFrames) {
        // Stopped before it had faded in: the fade in goes on from where it was, and the fade out begins from where
        // that has got to by the end of the post-roll.
        if (framesDone < postRollFrames)
            return crossfade(kNotRecording, captured, fadedInFramesAtStop + framesDone);
        const double reached = fadeProgress(fadedInFramesAtStop + postRollFrames - 1);
        return crossfadeAt(kNotRecording, captured, reached * (1.0 - fadeProgress(framesDone - postRollFrames)));
    }
    if (framesDone < postRollFrames)
        return captured;
    return crossfade(captured, kNotRecording, framesDone - postRollFrames);
}

RecordingStateMachine::Gains RecordingStateMachine::crossfade(Gains from, Gains to, std::uint64_t framesDone) const {
    return crossfadeAt(from, to, fadeProgress(framesDone));
}

RecordingStateMachine::Gains RecordingStateMachine::crossfadeAt(Gains from, Gains to, double progress) {
    const double angle = progress * std::numbers::pi / 2.0;
    const double weightOld = std::cos(angle);
    const double weightNew = std::sin(angle);
    return {.keep = from.keep * weightOld + to.keep * weightNew,
            .write = from.write * weightOld + to.write * weightNew};
}

double RecordingStateMachine::fadeProgress(std::uint64_t framesDone) const {
    const std::uint64_t lastFrame = fadeFrames - 1;
    return framesDone >= lastFrame ? 1.0 : static_cast<double>(framesDone) / static_cast<double>(lastFrame);
}

} // namespace vorn
