#include "engine/voice/record/Recorder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn {

void Recorder::prepare(double sampleRate) {
    machine.setSampleRate(sampleRate);
    keepGain = writeGain = LinearSmoother(1.0);
    keepFilterCutoffHz = 0.0;
    abandonStoppingWrite();
}

void Recorder::setRecordEnabled(bool enabled) {
    if (enabled && !machine.recordEnabled())
        resetRecordSessionPostProcessTracking();
    machine.setRecordEnabled(enabled);
}

void Recorder::resetRecordSessionPostProcessTracking() {
    shadowWrite = {};
    lastActiveWriteIndex.reset();
    stoppingWrite.endCompensation();
}

void Recorder::abandonStoppingWrite() {
    stoppingWrite = {};
    resetRecordSessionPostProcessTracking();
}

void Recorder::followForcedCut(const SubHead& head, const LoopBuffer& buffer) {
    if (machine.recordState() == RecordState::Stopping)
        stoppingWrite.restartAtReadPhase(head.phase, head.playbackRate < 0.0, buffer);
}

bool Recorder::isAtRest() const {
    return machine.recordState() == RecordState::Idle && !machine.recordEnabled();
}

void Recorder::skip(std::uint32_t frames) {
    wrappedInLastFrame = false;
    keepGain.skip(frames);
    writeGain.skip(frames);
    machine.skipIdleFrames(frames);
}

void Recorder::beginBlock(std::uint32_t frames, bool headComingToRest) {
    isSteadyBlock = !headComingToRest && motion == 1.0 && !keepGain.isRamping() && !writeGain.isRamping() &&
                    keepGain.target() == machine.targetBufferKeepGain() &&
                    writeGain.target() == machine.targetInputWriteGain() && machine.isSteadilyActiveFor(frames);
    if (!isSteadyBlock)
        return;
    steadyMix = {machine.targetBufferKeepGain(), machine.targetInputWriteGain(), keepFilterCutoffHz};
    previousState = frameState = RecordState::Active;
    beganStopping = false;
}

StereoFrame Recorder::processChangingFrame(CoreTransport& transport, LoopBuffer& buffer, StereoFrame input,
                                           double readPhase, bool headComingToRest) {
    isSteadyBlock = false;
    const RecordingFrameDecision decision = decide(transport.heads().activeHead().playbackRate);
    if (decision.boundary) {
        buffer.takeWindowAsReference();
        stoppingWrite.begin(lastActiveWriteIndex, readPhase, decision.anchorIsPreRoll, wrappedInLastFrame, buffer);
    }

    const WriteMix mix = followMotion(transport, decision, headComingToRest);
    if (decision.state == RecordState::Active)
        return transport.overdubFrame(buffer, input, mix);
    if (decision.state == RecordState::Stopping)
        return processStoppingFrame(transport, buffer, input, mix);
    return transport.heads().processFrame(buffer);
}

void Recorder::followWrap(const CoreTransport& transport) {
    if (previousState != RecordState::Active)
        return;
    machine.notifyLoopWrappedWhileRecording();
    shadowWrite.active = true;
    if (shadowWrite.holdFrames == 0) {
        // The window has moved since the pass began.
        shadowWrite.holdFrames = machine.calculatePostRollFrameCount();
        shadowWrite.reverse = transport.heads().activeHead().playbackRate < 0.0;
    }
}

inline RecordingFrameDecision Recorder::decide(double frameRate) {
    // Storing them in every frame would stall the read of the pair that follows at once.
    if (const double gain = keepGain.nextSample(); gain != machine.targetBufferKeepGain())
        machine.setTargetBufferKeepGain(gain);
    if (const double gain = writeGain.nextSample(); gain != machine.targetInputWriteGain())
        machine.setTargetInputWriteGain(gain);
    previousState = machine.recordState();
    const RecordingFrameDecision decision = machine.processFrame(frameRate);
    frameState = decision.state;
    beganStopping = decision.boundary;
    if (previousState == RecordState::Idle && decision.state == RecordState::Active) {
        resetRecordSessionPostProcessTracking();
        shadowWrite = {.reverse = frameRate < 0.0, .holdFrames = machine.calculatePostRollFrameCount()};
    }
    return decision;
}

inline WriteMix Recorder::followMotion(const CoreTransport& transport, const RecordingFrameDecision& decision,
                                       bool headComingToRest) {
    const WriteMix mix{decision.keepGain, decision.writeGain, keepFilterCutoffHz};
    const bool isMoving = !headComingToRest && transport.isHeadMoving();
    if (isMoving && motion == 1.0) [[likely]]
        return mix;
    if (decision.state == RecordState::Idle) {
        motion = 1.0;
        return mix;
    }
    const double step = 1.0 / static_cast<double>(machine.fadeFrameCount());
    motion = isMoving ? std::min(1.0, motion + step) : std::max(0.0, motion - step);
    const double angle = motion * std::numbers::pi / 2.0;
    const double weightNew = std::sin(angle);
    return {mix.bufferKeepGain * weightNew + std::cos(angle), mix.inputWriteGain * weightNew,
            mix.bufferKeepFilterCutoffHz};
}

StereoFrame Recorder::processStoppingFrame(CoreTransport& transport, LoopBuffer& buffer, StereoFrame input,
                                           const WriteMix& mix) {
    stoppingWrite.applyStoppingCompensationIfNeeded(buffer);
    // The take runs on at the head's speed, through the same resampler. The gap lies just behind the head, where it
    // reads, so it is filled first; the frames after it are where the head has already been.
    const auto frames = transport.resampleAtHeadSpeed(input, mix);
    std::size_t written = 0;
    for (; written < frames.size() && stoppingWrite.isGapPending(); ++written)
        transport.mixWritebackFrame(buffer, stoppingWrite.nextGapIndex(buffer), frames[written],
                                    transport.dueMix(written));
    const StereoFrame output = transport.heads().processFrame(buffer);
    for (; written < frames.size(); ++written) {
        if (const auto index = stoppingWrite.nextContinuationIndex(buffer))
            transport.mixWritebackFrame(buffer, *index, frames[written], transport.dueMix(written));
    }
    return output;
}

} // namespace vorn
