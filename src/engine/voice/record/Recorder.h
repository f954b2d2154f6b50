#pragma once

#include "engine/LinearSmoother.h"
#include "engine/voice/CoreTransport.h"
#include "engine/voice/record/RecordingStateMachine.h"
#include "engine/voice/record/ShadowWrite.h"
#include "engine/voice/record/StoppingWrite.h"

#include <optional>

namespace vorn {

/// Carries out what the state machine decides: the overdub while a pass runs, the shadow write once it has wrapped, and
/// the stopping write that ends it.
class Recorder {
public:
    /// Returns the levels and their slews to the defaults. The record flag, state, mode and post-roll stay.
    void prepare(double sampleRate);

    RecordingStateMachine& stateMachine() { return machine; }
    const RecordingStateMachine& stateMachine() const { return machine; }

    void setRecordEnabled(bool enabled);
    void setKeepGain(double gain) { keepGain.setTarget(clampGainControl(gain)); }
    void setWriteGain(double gain) { writeGain.setTarget(clampGainControl(gain)); }
    void setKeepGainSlewTime(double seconds) { keepGain.setRampSeconds(seconds, machine.sampleRate()); }
    void setWriteGainSlewTime(double seconds) { writeGain.setRampSeconds(seconds, machine.sampleRate()); }
    void setKeepFilterCutoffHz(double hz) { keepFilterCutoffHz = clampRecordKeepFilterCutoffHz(hz); }

    /// Forgets where the pass has written and whether it has wrapped.
    void resetRecordSessionPostProcessTracking();
    /// The window has changed: the copies beyond its edges go on at the new ones. A stop goes on from the last write.
    void followWindow(LoopBuffer& buffer) {
        if (shadowWrite.isActive())
            shadowWrite.move(buffer, machine.calculatePostRollFrameCount());
        stoppingWrite.endCompensation();
    }
    /// For when the audio is replaced: a stop under way writes nothing more.
    void abandonStoppingWrite();
    /// Lets a stop under way follow the head after the window has forced it to jump.
    void followForcedCut(const SubHead& head, const LoopBuffer& buffer);

    /// True when nothing will be written until recording is switched on. `skip` then stands in for the calls below.
    bool isAtRest() const;
    void skip(std::uint32_t frames);

    /// Looks ahead once a block for what cannot change inside it; audio thread.
    void beginBlock(std::uint32_t frames);

    /// Runs the transport for one frame, with every write that belongs to it, and returns what the heads play.
    StereoFrame processFrame(CoreTransport& transport, LoopBuffer& buffer, StereoFrame input, double readPhase) {
        // Most frames of an overdub decide what the last one did.
        if (isSteadyBlock) [[likely]] {
            machine.countSteadyFrame();
            return transport.overdubFrame(buffer, input, steadyMix);
        }
        return processChangingFrame(transport, buffer, input, readPhase);
    }
    /// Ends that frame, once it is known whether the playhead wrapped in it. Runs in every frame, so only the rare wrap
    /// is out of line.
    void finishFrame(const CoreTransport& transport, LoopBuffer& buffer, bool wrapped) {
        wrappedInLastFrame = wrapped;
        if (wrapped) [[unlikely]]
            followWrap(buffer);
        if (frameState == RecordState::Active) {
            if (const auto written = transport.lastWriteActivitySnapshot(); !written.empty())
                lastActiveWriteIndex = written.back();
            shadowWrite.mirror(transport, buffer);
        }
    }

    bool beganStoppingInThisFrame() const { return beganStopping; }
    bool finishedInThisFrame() const {
        return previousState != RecordState::Idle && machine.recordState() == RecordState::Idle;
    }

private:
    StereoFrame processChangingFrame(CoreTransport& transport, LoopBuffer& buffer, StereoFrame input, double readPhase);
    void followWrap(LoopBuffer& buffer);
    RecordingFrameDecision decide(CoreTransport& transport);
    StereoFrame processStoppingFrame(CoreTransport& transport, LoopBuffer& buffer, StereoFrame input,
                                     const WriteMix& mix);

    RecordingStateMachine machine;
    LinearSmoother keepGain{1.0};
    LinearSmoother writeGain{1.0};
    double keepFilterCutoffHz = 0.0;
    RecordState previousState = RecordState::Idle;
    RecordState frameState = RecordState::Idle;
    bool beganStopping = false;
    bool wrappedInLastFrame = false;
    double stoppingSpeed = 0.0; ///< A stop goes on at the speed that the head had when it began.
    bool isSteadyBlock = false; ///< Every frame left in the block overdubs at `steadyMix`.
    WriteMix steadyMix;
    std::optional<std::uint32_t> lastActiveWriteIndex;
    ShadowWrite shadowWrite;
    StoppingWrite stoppingWrite;
};

} // namespace vorn
