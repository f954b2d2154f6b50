#pragma once

#include "engine/Status.h"
#include "engine/VoiceHandle.h"
#include "engine/voice/FrameSpan.h"
#include "engine/voice/NotePlaybackParams.h"
#include "engine/voice/PlayheadSnapshot.h"
#include "engine/voice/RecordState.h"
#include "engine/voice/StereoTapeStage.h"
#include "engine/voice/TapeStopMode.h"

#include <cstdint>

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
    void setScheduler(Scheduler* eventSink);
    void setTimelineStartSample(std::uint64_t sample);

    /// Audio thread.
    Status processBlock(const ProcessContext& context);

    void setPlaybackEnabled(bool enabled);
    void setRecordEnabled(bool enabled);
    void setLoopEnabled(bool enabled);
    bool isPlaybackEnabled() const;
    bool isRecordEnabled() const;
    RecordState recordState() const;
    void setRecordMode(RecordMode mode);
    Status setRecordOnceSpanFrames(std::uint64_t frames);
    void setPostRollDurationSeconds(double seconds);
    void setCrossfadeTimeSeconds(double seconds);
    void setTapeStopMode(TapeStopMode mode);
    void cutToPositionAndRate(double positionSeconds, double rate);
    Status cutToNormalizedPosition(double fraction);

    void setPlaybackRate(double rate);
    /// A factor on every rate, for audio whose own sample rate differs from the engine's.
    void setBasePlaybackRate(double rate);
    double basePlaybackRate() const;
    double effectiveLoopPlaybackRate() const;

    Status noteOn(std::uint8_t note, std::uint8_t velocity);
    Status noteOff(std::uint8_t note);
    void setNotePlaybackParams(const NotePlaybackParams& params);
    NotePlaybackParams notePlaybackParams() const;

    void setBufferKeepGain(double gain);
    void setInputWriteGain(double gain);
    void setBufferKeepFilterCutoffHz(double hz);
    void setPostOutputGain(double gain);
    void setPostGain(double gain) { setPostOutputGain(gain); }
    void setPostPanPosition(double pan);
    void setSendBus1(double level);
    void setSendBus2(double level);
    void setSendBus3(double level);
    void setSendReverb(double level);
    void setPostHpfCutoffHz(double hz);
    void setPostHpfQ(double q);
    void setPostLpfCutoffHz(double hz);
    void setPostLpfQ(double q);

    void setPlaybackRateSlewTime(double seconds);
    void setBufferKeepGainSlewTime(double seconds);
    void setInputWriteGainSlewTime(double seconds);
    void setPostOutputGainSlewTime(double seconds);
    void setPostPanSlewTime(double seconds);
    void setSendSlewTime(double seconds);
    void setFilterControlSlewTime(double seconds);

    double postHpfCutoffHz() const;
    double postHpfQ() const;
    double postLpfCutoffHz() const;
    double postLpfQ() const;
    double postPanCurrent() const;
    double postPanTarget() const;
    double postOutputGainCurrent() const;
    double postOutputGainTarget() const;
    StereoTapeStage& tapeStage();
    const StereoTapeStage& tapeStage() const;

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
    FrameSpan contentSpan() const;
    /// For a caller that has just loaded audio and knows it to be silent outside `span`.
    void setContentSpan(FrameSpan span);
    /// Zeroes `span`, at the cost of only the part of it that lies in the content span.
    void silence(FrameSpan span);

    std::uint32_t bufferFrames() const;
    std::uint32_t loopStartFrame() const;
    std::uint32_t loopEndFrame() const;
    std::uint32_t recordedStartFrame() const;
    std::uint32_t recordedEndFrame() const;
    std::uint32_t recordedReferenceStartFrame() const;
    std::uint32_t recordedReferenceEndFrame() const;
    bool hasRecordedReferenceSpan() const;
    /// Any thread.
    std::uint64_t wrapCount() const;

    double activeHeadPositionSeconds() const;
    double inactiveHeadPositionSeconds() const;
    /// Where the loop will rest while a stop fades out, otherwise the active head's position.
    double displayHeadPositionSeconds() const;
    double activeHeadPlaybackRate() const;
    double inactiveHeadPlaybackRate() const;
    bool isActiveHeadFadingOut() const;
    /// Replaces the contents of `heads`, at a cost that follows the number of sounding notes.
    void getPlayheadSnapshots(PlayheadList& heads) const;
};

} // namespace vorn
