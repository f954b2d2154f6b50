#pragma once

#include "engine/Events.h"
#include "engine/LinearSmoother.h"
#include "engine/Status.h"
#include "engine/VoiceHandle.h"
#include "engine/voice/CoreTransport.h"
#include "engine/voice/FrameSpan.h"
#include "engine/voice/LoopBuffer.h"
#include "engine/voice/NotePlaybackParams.h"
#include "engine/voice/PlayheadSnapshot.h"
#include "engine/voice/RecordState.h"
#include "engine/voice/TapeStopMode.h"
#include "engine/voice/heads/HeadDiagnostics.h"
#include "engine/voice/heads/NoteHeads.h"
#include "engine/voice/heads/PeriodicReset.h"
#include "engine/voice/heads/TapeStopRamp.h"
#include "engine/voice/record/Recorder.h"
#include "engine/voice/stages/OutputStage.h"
#include "engine/voice/stages/PostFilters.h"
#include "engine/voice/stages/StereoSvfStage.h"
#include "engine/voice/stages/StereoTapeStage.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace vorn {

class Scheduler;

/// One loop: plays, records and overdubs a stereo buffer that the caller owns.
///
/// Nothing here allocates or locks. Every call but `wrapCount` must be serialised with `processBlock`, and all take
/// microseconds except those that say they pass over the buffer. Setters clamp; they do not refuse NaN.
class Voice {
public:
    using NotePlaybackParams = vorn::NotePlaybackParams;
    using PlayheadSnapshot = vorn::PlayheadSnapshot;
    using TapeStopMode = vorn::TapeStopMode;

    struct Configuration {
        double sampleRate = 0.0;
        double* bufferLeft = nullptr;
        double* bufferRight = nullptr;
        std::uint32_t bufferFrames = 0;
        std::uint32_t loopStartFrame = 0;
        std::uint32_t loopEndFrame = 0;
        double crossfadeSeconds = 0.0;
        VoiceId voiceId = 0;
    };

    /// The first two inputs and the outputs are required; a tap is written when both of its pointers are given.
    struct ProcessContext {
        const double* inputLeft = nullptr;
        const double* inputRight = nullptr;
        const double* recordInputLeft = nullptr; ///< Null records the input after the pre filter.
        const double* recordInputRight = nullptr;
        double* outputLeft = nullptr;
        double* outputRight = nullptr;
        double* sendReverbLeft = nullptr;
        double* sendReverbRight = nullptr;
        double* sendBus1Left = nullptr;
        double* sendBus1Right = nullptr;
        double* sendBus2Left = nullptr;
        double* sendBus2Right = nullptr;
        double* sendBus3Left = nullptr;
        double* sendBus3Right = nullptr;
        std::uint32_t frames = 0;
    };

    /// Binds the buffer without touching it. Flags, tape, filter and note settings are kept; levels and slews are not.
    Status initialize(const Configuration& configuration);
    /// Returns to the state of a new voice, ready for the next loop in its slot.
    void reset();
    void setScheduler(Scheduler* eventSink) { scheduler = eventSink; }
    void setTimelineStartSample(std::uint64_t sample) { timelineStartSample = sample; }

    /// Audio thread.
    Status processBlock(const ProcessContext& context);

    void setPlaybackEnabled(bool enabled);
    void setRecordEnabled(bool enabled);
    /// Switches recording off and ends the pass at once, with no post-roll, so that it cannot write into new audio.
    void abandonRecording();
    void setLoopEnabled(bool enabled) { transport.heads().setLoopEnabled(enabled); }
    bool isPlaybackEnabled() const { return transport.heads().isPlaybackEnabled(); }
    bool isRecordEnabled() const { return recorder.stateMachine().recordEnabled(); }
    /// Stopping, too, while stretches that broke off before the take ended fade out: until then the loop is written.
    RecordState recordState() const {
        const RecordState state = recorder.stateMachine().recordState();
        return state == RecordState::Idle && transport.isDeparting() ? RecordState::Stopping : state;
    }
    void setRecordMode(RecordMode mode) { recorder.stateMachine().setRecordMode(mode); }
    Status setRecordOnceSpanFrames(std::uint64_t frames);
    void setPostRollDurationSeconds(double seconds) { recorder.stateMachine().setPostRollDurationSeconds(seconds); }
    void setCrossfadeTimeSeconds(double seconds);
    void setTapeStopMode(TapeStopMode mode) { tapeStop.setMode(mode); }
    void cutToPositionAndRate(double positionSeconds, double rate);
    Status cutToNormalizedPosition(double fraction);

    void setPlaybackRate(double rate);
    double ownPlaybackRate() const { return playbackRate; }
    /// A factor on every rate, for audio whose own sample rate differs from the engine's.
    void setBasePlaybackRate(double rate);
    double basePlaybackRate() const { return baseRate; }
    double effectiveLoopPlaybackRate() const { return clampPlaybackRate(playbackRate * baseRate); }

    Status noteOn(std::uint8_t note, std::uint8_t velocity);
    Status noteOff(std::uint8_t note);
    void setNotePlaybackParams(const NotePlaybackParams& params);
    NotePlaybackParams notePlaybackParams() const { return notes.params(); }

    void setBufferKeepGain(double gain) { recorder.setKeepGain(gain); }
    void setInputWriteGain(double gain) { recorder.setWriteGain(gain); }
    void setBufferKeepFilterCutoffHz(double hz) { recorder.setKeepFilterCutoffHz(hz); }
    void setPostOutputGain(double gain) { output.setGain(gain); }
    void setPostGain(double gain) { setPostOutputGain(gain); }
    void setPostPanPosition(double pan) { output.setPan(pan); }
    void setSendBus1(double level) { sends[0].setTarget(clampSendBus1(level)); }
    void setSendBus2(double level) { sends[1].setTarget(clampSendBus2(level)); }
    void setSendBus3(double level) { sends[2].setTarget(clampSendBus3(level)); }
    void setSendReverb(double level) { setSendBus1(clampSendReverb(level)); }
    void setPostHpfCutoffHz(double hz) { postFilters.setCutoffHz(PostFilters::Highpass, hz); }
    void setPostHpfQ(double q) { postFilters.setQ(PostFilters::Highpass, q); }
    void setPostLpfCutoffHz(double hz) { postFilters.setCutoffHz(PostFilters::Lowpass, hz); }
    void setPostLpfQ(double q) { postFilters.setQ(PostFilters::Lowpass, q); }

    void setPlaybackRateSlewTime(double seconds) { rateSmoother.setRampSeconds(seconds, sampleRate); }
    void setBufferKeepGainSlewTime(double seconds) { recorder.setKeepGainSlewTime(seconds); }
    void setInputWriteGainSlewTime(double seconds) { recorder.setWriteGainSlewTime(seconds); }
    void setPostOutputGainSlewTime(double seconds) { output.setGainSlewTime(seconds, sampleRate); }
    void setPostPanSlewTime(double seconds) { output.setPanSlewTime(seconds, sampleRate); }
    void setSendSlewTime(double seconds);
    void setFilterControlSlewTime(double seconds);

    double postHpfCutoffHz() const { return postFilters.cutoffHz(PostFilters::Highpass); }
    double postHpfQ() const { return postFilters.q(PostFilters::Highpass); }
    double postLpfCutoffHz() const { return postFilters.cutoffHz(PostFilters::Lowpass); }
    double postLpfQ() const { return postFilters.q(PostFilters::Lowpass); }
    double postPanCurrent() const { return output.pan().current(); }
    double postPanTarget() const { return output.pan().target(); }
    double postOutputGainCurrent() const { return output.gain().current(); }
    double postOutputGainTarget() const { return output.gain().target(); }
    StereoTapeStage& tapeStage() { return tape; }
    const StereoTapeStage& tapeStage() const { return tape; }
    StereoSvfStage& preFilterStage() { return preFilter; }
    const StereoSvfStage& preFilterStage() const { return preFilter; }
    StereoSvfStage& postFilterStage() { return postFilter; }
    const StereoSvfStage& postFilterStage() const { return postFilter; }

    /// Makes `frames` frames at the buffer's start the loop, its recorded span and its reference span. Passes over the
    /// buffer, unless the pointers are the buffer's own: the audio is then taken as it lies, with silence after it.
    Status loadAudioData(const double* left, const double* right, std::uint32_t frames);
    /// Silences the loop and keeps its window. Passes over the buffer; `replaceBuffer` is the quick way.
    Status clearAudioData();
    /// Swaps in another buffer and leaves the loop as `clearAudioData` would; a window that no longer fits becomes the
    /// whole buffer. For a buffer that holds audio, follow with `loadAudioData` on the same pointers.
    Status replaceBuffer(double* left, double* right, std::uint32_t frames);
    Status setLoopBoundariesFrames(std::uint32_t startFrame, std::uint32_t endFrame);
    /// Makes `span` both the recorded span and the reference span, as a saved loop states it. Touches no audio.
    Status setRecordedSpan(FrameSpan span);

    /// The frames that can be non-zero: those loaded or written since the buffer, taken to be silent, was bound.
    FrameSpan contentSpan() const { return buffer.content(); }
    /// For a caller that has just loaded audio and knows it to be silent outside `span`.
    void setContentSpan(FrameSpan span) { buffer.setContent(span); }

    std::uint32_t bufferFrames() const { return buffer.whole().end; }
    std::uint32_t loopStartFrame() const { return buffer.window().start; }
    std::uint32_t loopEndFrame() const { return buffer.window().end; }
    std::uint32_t recordedStartFrame() const { return buffer.recorded().start; }
    std::uint32_t recordedEndFrame() const { return buffer.recorded().end; }
    std::uint32_t recordedReferenceStartFrame() const { return buffer.referenceSpan().start; }
    std::uint32_t recordedReferenceEndFrame() const { return buffer.referenceSpan().end; }
    bool hasRecordedReferenceSpan() const { return buffer.hasReference(); }
    /// Any thread.
    std::uint64_t wrapCount() const { return std::atomic_ref(wrapCounter).load(); }
    /// How many of the next frames can be rendered before the playhead may have wrapped: the wrap, or a reset that
    /// jumps and may count as one, falls in the last of them; `limit` when neither comes sooner. It steps copies of the
    /// heads and of what drives their rate, so it foresees `processBlock` exactly unless the loop is changed between.
    std::uint32_t framesUntilWrap(std::uint32_t limit) const;
    /// The same wrap, with when in its frame the head crosses the window's edge; empty when none comes within `limit`.
    std::optional<WrapAhead> lookForWrap(std::uint32_t limit) const;
    /// How many frames after the head enters a buffer frame the input comes that the write lays there, while the rate
    /// holds: for the take being written, or else for one that would begin in the next frame.
    double writeLatency() const { return transport.writeLatency(buffer); }

    double activeHeadPositionSeconds() const { return activeHead().phase / sampleRate; }
    double inactiveHeadPositionSeconds() const { return transport.heads().inactiveHead().phase / sampleRate; }
    /// Where the loop will rest while a stop fades out, otherwise the active head's position.
    double displayHeadPositionSeconds() const;
    double activeHeadPlaybackRate() const { return activeHead().playbackRate; }
    double inactiveHeadPlaybackRate() const { return transport.heads().inactiveHead().playbackRate; }
    bool isActiveHeadFadingOut() const { return activeHead().state == HeadState::FadeOut; }
    /// Replaces the contents of `heads`, at a cost that follows the number of sounding notes.
    void getPlayheadSnapshots(PlayheadList& heads) const;

private:
    const SubHead& activeHead() const { return transport.heads().activeHead(); }
    void prepareStages();
    void forgetAudio();
    void cutTo(double phase);
    Status checkNote(std::uint8_t note) const;

    bool isAtRest() const;
    /// Nothing will be written until recording is switched on.
    bool isRecorderAtRest() const;
    void skipFrames(const ProcessContext& context);
    void renderHeads(const ProcessContext& context);
    StereoFrame recordFrame(const ProcessContext& context, std::uint32_t frame, bool isFiltering, double readPhase);
    void applyPeriodicReset();
    void colour(const ProcessContext& context, bool isSilent);
    void tapSends(const ProcessContext& context);

    void emitEvent(EventType type, std::uint32_t frameOffset) const;
    head_diagnostics::Stamp stamp() const;
    void reportStatusIfDue();

    bool initialized = false;
    bool transportChanged = false;
    bool isFinishPending = false; ///< The take has ended, but a stretch that broke off is still fading out.
    VoiceId voiceId = kInvalidVoiceId;
    Scheduler* scheduler = nullptr;
    std::uint64_t timelineStartSample = 0;
    std::uint64_t nextDebugLineSample = 0;
    mutable std::uint64_t wrapCounter = 0; ///< Reached through atomic_ref, which leaves the voice assignable.
    double sampleRate = kFallbackSampleRate;
    double crossfadeTimeSeconds = 0.01;
    double playbackRate = 1.0;
    double baseRate = 1.0;
    LinearSmoother rateSmoother{1.0};
    TapeStopRamp tapeStop;
    PeriodicReset periodicReset;

    LoopBuffer buffer;
    CoreTransport transport;
    StereoSvfStage preFilter;
    StereoTapeStage tape;
    StereoSvfStage postFilter;
    PostFilters postFilters;
    OutputStage output;
    std::array<LinearSmoother, 3> sends;
    NoteHeads notes;
    Recorder recorder; ///< Last, as what it keeps of a take's edges would part what every frame reads.
};

} // namespace vorn
