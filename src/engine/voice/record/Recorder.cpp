#include "engine/voice/record/Recorder.h"

#include <algorithm>
#include <cmath>

namespace vorn {

void Recorder::prepare(double sampleRate) {
    machine.setSampleRate(sampleRate);
    keepGain = writeGain = LinearSmoother(1.0);
    keepFilterCutoffHz = 0.0;
    shadowWrite.prepare(sampleRate);
    abandonStoppingWrite();
}

void Recorder::setRecordEnabled(bool enabled) {
    if (enabled && !machine.recordEnabled())
        resetRecordSessionPostProcessTracking();
    machine.setRecordEnabled(enabled);
}

void Recorder::resetRecordSessionPostProcessTracking() {
    shadowWrite.forget();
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

void Recorder::beginBlock(std::uint32_t frames) {
    isSteadyBlock = !keepGain.isRamping() && !writeGain.isRamping() &&
                    keepGain.target() == machine.targetBufferKeepGain() &&
                    writeGain.target() == machine.targetInputWriteGain() && machine.isSteadilyActiveFor(frames);
    if (!isSteadyBlock)
        return;
    steadyMix = {machine.targetBufferKeepGain(), machine.targetInputWriteGain(), keepFilterCutoffHz};
    previousState = frameState = RecordState::Active;
    beganStopping = false;
}

StereoFrame Recorder::processChangingFrame(CoreTransport& transport, LoopBuffer& buffer, StereoFrame input,
                                           double readPhase) {
    isSteadyBlock = false;
    const RecordingFrameDecision decision = decide(transport);
    if (decision.boundary) {
        // A pass that ends as its head comes round goes on past the window's edge, where it overlaps nothing.
        if (!wrappedInLastFrame)
            machine.skipPostRollOfSpan();
        buffer.takeWindowAsReference();
        shadowWrite.breakOff(transport, buffer);
        stoppingWrite.begin(lastActiveWriteIndex, readPhase, decision.anchorIsPreRoll, wrappedInLastFrame, buffer);
        stoppingSpeed = std::abs(transport.headWriteRate());
        // At rest the stop would write nothing more: what the head was writing breaks off instead, and fades out on its
        // way.
        if (WriteResampler::isStanding(stoppingSpeed)) {
            transport.breakOffInPlace();
            stoppingSpeed = 0.0;
        }
    }

    const WriteMix mix{decision.keepGain, decision.writeGain, keepFilterCutoffHz};
    if (decision.state == RecordState::Active)
        return transport.overdubFrame(buffer, input, mix);
    if (decision.state == RecordState::Stopping)
        return processStoppingFrame(transport, buffer, input, mix);
    return transport.playFrame(buffer, input);
}

void Recorder::followWrap(LoopBuffer& buffer) {
    if (previousState == RecordState::Active && !shadowWrite.isActive())
        shadowWrite.begin(buffer, machine.calculatePostRollFrameCount());
}

inline RecordingFrameDecision Recorder::decide(CoreTransport& transport) {
    // Storing them in every frame would stall the read of the pair that follows at once.
    if (const double gain = keepGain.nextSample(); gain != machine.targetBufferKeepGain())
        machine.setTargetBufferKeepGain(gain);
    if (const double gain = writeGain.nextSample(); gain != machine.targetInputWriteGain())
        machine.setTargetInputWriteGain(gain);
    previousState = machine.recordState();
    const double frameRate = transport.headWriteRate();
    const RecordingFrameDecision decision = machine.processFrame(frameRate);
    frameState = decision.state;
    beganStopping = decision.boundary;
    if (previousState == RecordState::Idle && decision.state == RecordState::Active) {
        resetRecordSessionPostProcessTracking();
        transport.beginPass();
    }
    return decision;
}

StereoFrame Recorder::processStoppingFrame(CoreTransport& transport, LoopBuffer& buffer, StereoFrame input,
                                           const WriteMix& mix) {
    stoppingWrite.applyStoppingCompensationIfNeeded(buffer);
    // The take runs on at the speed it had, through the same resampler, whatever the head does meanwhile. The gap lies
    // just behind the head, where it reads, so it is filled first; the frames after it are where the head has been.
    const auto frames = transport.resample(input, mix, stoppingSpeed);
    std::size_t written = 0;
    for (; written < frames.size() && stoppingWrite.isGapPending(); ++written)
        transport.mixWritebackFrame(buffer, stoppingWrite.nextGapIndex(buffer), frames[written],
                                    transport.dueMix(written));
    const StereoFrame output = transport.heads().processFrame(buffer);
    for (; written < frames.size(); ++written) {
        if (const auto index = stoppingWrite.nextContinuationIndex(buffer))
            transport.mixWritebackFrame(buffer, *index, frames[written], transport.dueMix(written));
    }
    transport.writeDepartingStretches(buffer, input);
    return output;
}

} // namespace vorn
