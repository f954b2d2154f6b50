#pragma once

#include "engine/Events.h"
#include "engine/LoopEditingTypes.h"
#include "engine/LoopSettings.h"
#include "engine/LoopSnapshot.h"
#include "engine/Status.h"
#include "engine/StereoGain.h"
#include "engine/VoiceHandle.h"
#include "engine/voice/PlayheadSnapshot.h"
#include "engine/voice/RecordState.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorn {

struct EngineCore;
struct ScheduledCommand;

/// The looper without a host or a window: loops over buffers that the caller owns, their routing and the reverb.
///
/// The engine takes no lock. Calls must be serialised with `processBlock`: made on the audio thread, or under a lock
/// that the audio callback holds too. The exceptions say so. Every call takes microseconds and neither allocates nor
/// frees, unless it is marked *slow*.
///
/// Before `initialize` every operation gives InvalidState; a handle that names no live loop gives InvalidVoiceId; NaN
/// gives InvalidArgument and changes nothing; other values are clamped to the ranges of ParameterRanges.h. Seconds are
/// buffer frames divided by the engine's sample rate.
class Engine {
public:
    using VoiceConfiguration = vorn::VoiceConfiguration;
    using LoopConfiguration = vorn::LoopConfiguration;
    using LoopParamsDelta = vorn::LoopParamsDelta;
    using LoopAudioData = vorn::LoopAudioData;
    using LoopDumpData = vorn::LoopDumpData;
    using LoopSnapshot = vorn::LoopSnapshot;
    using LoopLayout = vorn::LoopLayout;
    using PlayheadSnapshot = vorn::PlayheadSnapshot;

    struct Configuration {
        double sampleRate = 0.0;
        std::uint32_t maxVoices = 0;
        std::uint32_t maxBlockFrames = 0;
    };

    /// Input and output may be the same buffers.
    struct DeinterleavedProcessContext {
        const double* inputLeft = nullptr;
        const double* inputRight = nullptr;
        double* outputLeft = nullptr;
        double* outputRight = nullptr;
        std::uint32_t frames = 0;
    };

    struct InterleavedProcessContext {
        const double* input = nullptr;
        double* output = nullptr;
        std::uint32_t frames = 0;
    };

    enum class LoopCommand : std::uint8_t { PressPlay, PressRecord, PlayOn, PlayOff, PlayAndRecordOn, RecordOff };

    /// A stretch of a buffer, in seconds or in fractions.
    struct Bounds {
        double start = 0.0;
        double end = 0.0;
    };

    Engine();
    ~Engine();

    /// *Slow*, and overlaps no other call. Drops every loop with its commands, and resets the levels and the reverb.
    Status initialize(const Configuration& configuration);
    Status requireInitialized() const;
    double sampleRate() const;
    /// The frames rendered since `initialize`: the clock of every `sampleTime`.
    std::uint64_t timelineSample() const;

    /// Audio thread. Runs the commands that fall in the block, skipping any that fail, and renders it.
    Status processBlock(const DeinterleavedProcessContext& context);
    Status processBlockInterleaved(const InterleavedProcessContext& context);
    /// The first failure among the commands of the last block.
    Status commandDispatchStatus() const;
    /// Takes up to maxCount events, sorted by time. One consumer, on any thread.
    Result<std::size_t> popEvents(EventRecord* out, std::size_t maxCount);

    /// Creating and destroying never touch the buffer, and may be done inside the audio callback.
    Result<VoiceHandle> createLoop(const LoopConfiguration& settings);
    Result<VoiceHandle> createVoice(const VoiceConfiguration& settings);
    /// Takes the loop's routes, sends and queued commands with it. The caller may then free the buffer.
    Status destroyLoop(VoiceHandle handle) { return destroyVoice(handle); }
    Status destroyVoice(VoiceHandle handle);
    /// Stops the loop, queues the window and puts the playhead at its start.
    Status initLoop(VoiceHandle handle, double loopStartSeconds, double loopLengthSeconds);
    Result<std::uint32_t> activeVoiceCount() const;
    bool isLoopAlive(VoiceHandle handle) const { return checkHandle(handle).ok(); }

    /// Stops the loop and makes the audio its window and its recorded span, at once. *Slow*, unless the pointers are
    /// those of the loop's own buffer: the audio is then taken as it lies, and the rest of the buffer as silent.
    Status loadLoopAudio(VoiceHandle handle, const LoopAudioData& audio);
    /// As `loadLoopAudio`, with the dump's window and span. No later window change erases any of the dump's audio.
    Status loadLoopDump(VoiceHandle handle, const LoopDumpData& dump);
    /// *Slow*: zeroes the buffer and forgets the recorded span and the notes. `replaceLoopBuffer` is the quick way.
    Status clearLoopAudio(VoiceHandle handle);
    /// Swaps in a zeroed buffer, which leaves the loop as `clearLoopAudio` would; a window that no longer fits becomes
    /// the whole buffer. For a filled buffer, follow with `loadLoopAudio` or `loadLoopDump` on the same pointers.
    Status replaceLoopBuffer(VoiceHandle handle, double* left, double* right, std::uint32_t frames);
    /// For a loop whose buffer is silent: stops it at the start of this window, with no recorded span.
    Status restoreEmptyLoop(VoiceHandle handle, FrameSpan window);

    Status commandLoop(VoiceHandle handle, LoopCommand command);
    /// Starts a stopped loop, ends a recording, or else stops the loop.
    Status pressPlay(VoiceHandle handle);
    /// Starts or ends a recording; either way the loop plays.
    Status pressRecord(VoiceHandle handle);
    Status setPlaybackEnabled(VoiceHandle handle, bool enabled);
    Status setRecordEnabled(VoiceHandle handle, bool enabled);
    Status setLoopEnabled(VoiceHandle handle, bool enabled);
    Status setRecordMode(VoiceHandle handle, RecordMode mode);
    Status setRecordOnceSpanFrames(VoiceHandle handle, std::uint64_t frames);
    Status setPlaybackRate(VoiceHandle handle, double rate);
    Status noteOn(VoiceHandle handle, std::uint8_t note, std::uint8_t velocity);
    Status noteOff(VoiceHandle handle, std::uint8_t note);
    Result<bool> getPlaybackEnabled(VoiceHandle handle) const;
    Result<bool> getPlaybackMode(VoiceHandle handle) const { return getPlaybackEnabled(handle); }
    Result<bool> getRecordEnabled(VoiceHandle handle) const;
    Result<bool> getRecordingMode(VoiceHandle handle) const { return getRecordEnabled(handle); }
    /// Not Idle for as long as the loop writes to its buffer, post-roll included.
    Result<RecordState> getRecordState(VoiceHandle handle) const;
    Result<std::uint64_t> getLoopWrapCount(VoiceHandle handle) const;
    /// Audio thread, between blocks. How many of the next frames a block can hold with the loop wrapping, if at all, in
    /// its last: at most `limit`, and exact unless a queued command or a call changes the loop first.
    Result<std::uint32_t> getFramesUntilLoopWraps(VoiceHandle handle, std::uint32_t limit) const;
    /// Audio thread, between blocks, as exact. The same wrap, with when in its frame the head crosses the window's
    /// edge; empty when none comes within `limit`.
    Result<std::optional<WrapAhead>> getLoopWrapAhead(VoiceHandle handle, std::uint32_t limit) const;
    /// How many frames after the head enters a buffer frame the input comes that the loop's write lays there, while
    /// its rate holds: for the take being recorded, or else for one that would begin in the next frame.
    Result<double> getLoopWriteLatency(VoiceHandle handle) const;

    Status cutToPositionSeconds(VoiceHandle handle, double seconds);
    /// A fraction of the window; outside 0..1 it is refused.
    Status cutToNormalizedPosition(VoiceHandle handle, double fraction);
    /// A fraction of the reference span, clamped to 0..1.
    Status cutToNormalizedRecordedPosition(VoiceHandle handle, double fraction);

    /// Window changes are queued for the start of the next block; one that does not fit the buffer then is skipped.
    Status setLoopBoundaries(VoiceHandle handle, double startSeconds, double endSeconds);
    /// These two keep the other half of the window as the changes already queued leave it.
    Status setLoopLength(VoiceHandle handle, double seconds);
    Status setLoopStartKeepingLength(VoiceHandle handle, double seconds);
    /// Fractions of the reference span.
    Status setLoopBoundariesFromNormalizedRecordedStartStop(VoiceHandle handle, double start, double stop);
    /// Takes effect at once, in place of any change queued for the next block. The spans stay as they are.
    Status setLoopWindowNow(VoiceHandle handle, FrameSpan window);
    /// The window in force; `getLoopLayout` also knows the one that is queued.
    Result<Bounds> getLoopBoundaries(VoiceHandle handle) const;
    Result<double> getLoopLength(VoiceHandle handle) const;
    /// (0, 1) on failure.
    Result<Bounds> getLoopBoundariesNormalizedToRecordedSpan(VoiceHandle handle) const;

    /// Commands run at the start of the block in which their time falls. These four may overlap `processBlock`, from
    /// one thread at a time.
    Status scheduleSetPlaybackEnabled(VoiceHandle handle, bool enabled, std::uint64_t sampleTime);
    Status scheduleSetRecordEnabled(VoiceHandle handle, bool enabled, std::uint64_t sampleTime);
    Status scheduleCutToPositionAndRate(VoiceHandle handle, std::uint64_t sampleTime, double positionSeconds,
                                        double playbackRate);
    Status scheduleSetLoopBoundaries(VoiceHandle handle, std::uint64_t sampleTime, double startSeconds,
                                     double endSeconds);

    /// An edit becomes a job when its time comes, and waits for `processNextPendingLoopEditingJob`.
    Status scheduleExtendLoop(VoiceHandle handle, std::uint64_t sampleTime, std::uint32_t extendFrames,
                              InsufficientSourcePolicy policy);
    /// *Slow*, as is the block in which the copy comes due.
    Status scheduleCopyLoop(VoiceHandle source, VoiceHandle destination, std::uint64_t sampleTime);
    /// *Slow*. InvalidState when no job waits.
    Result<EditingJobReport> processNextPendingLoopEditingJob();
    Result<std::size_t> pendingLoopEditingJobCount() const;

    /// What a loop records: the main input, and other loops delayed by the longest block so far.
    Status setMainInputGain(VoiceHandle handle, double left, double right);
    Result<StereoGain> getMainInputGain(VoiceHandle handle) const;
    Status setLoopRouteGain(VoiceHandle destination, VoiceHandle source, double left, double right);
    Result<StereoGain> getLoopRouteGain(VoiceHandle destination, VoiceHandle source) const;
    /// The same routes, with the source first.
    Status setLoopInputGain(VoiceHandle source, VoiceHandle destination, double left, double right);
    Result<StereoGain> getLoopInputGain(VoiceHandle source, VoiceHandle destination) const;
    /// Silences what the loop records, and keeps what it sends to others.
    Status clearInputRouting(VoiceHandle handle);
    Status clearInputRouting();
    /// Scheduled gains jump at their very frame.
    Status scheduleMainInputGainChange(VoiceHandle handle, std::uint64_t sampleTime, double left, double right);
    Status scheduleLoopRouteGainChange(VoiceHandle destination, VoiceHandle source, std::uint64_t sampleTime,
                                       double left, double right);

    /// Applies the fields that are present, in their order, up to the first failure.
    Status updateLoop(VoiceHandle handle, const LoopParamsDelta& delta);
    Status setVolume(VoiceHandle handle, double decibels, double slewSeconds);
    Status setPan(VoiceHandle handle, double pan, double slewSeconds);
    Status setPostOutputGain(VoiceHandle handle, double gain);
    Status setPostGain(VoiceHandle handle, double gain) { return setPostOutputGain(handle, gain); }
    Status setPostPanPosition(VoiceHandle handle, double pan);
    Status setBufferKeepGain(VoiceHandle handle, double gain);
    Status setInputWriteGain(VoiceHandle handle, double gain);
    Status setBufferKeepFilterCutoffHz(VoiceHandle handle, double hz);
    Status setCrossfadeTimeSeconds(VoiceHandle handle, double seconds);
    Status setPostRollDurationSeconds(VoiceHandle handle, double seconds);
    Status setTapeBias(VoiceHandle handle, double bias);
    Status setTapePregain(VoiceHandle handle, double gain);
    Status setTapeBassFrequency(VoiceHandle handle, double hz);
    Status setTapeBassBoost(VoiceHandle handle, double decibels);
    Status setTapeBassQ(VoiceHandle handle, double q);
    Status setPostHighpassCutoffHz(VoiceHandle handle, double hz);
    Status setPostHighpassQ(VoiceHandle handle, double q);
    Status setPostLowpassCutoffHz(VoiceHandle handle, double hz);
    Status setPostLowpassQ(VoiceHandle handle, double q);
    /// Bus 1 feeds the reverb; buses 2 and 3 only hold a level.
    Status setSendReverb(VoiceHandle handle, double level) { return setSendBus1(handle, level); }
    Status setSendBus1(VoiceHandle handle, double level);
    Status setSendBus2(VoiceHandle handle, double level);
    Status setSendBus3(VoiceHandle handle, double level);
    Status setPhaseQuantizationInterval(VoiceHandle handle, double seconds);
    Status setPhaseOffsetSeconds(VoiceHandle handle, double seconds);

    /// A slew time applies to later changes and restarts a ramp under way; 0 makes changes jump.
    Status setPlaybackRateSlewTime(VoiceHandle handle, double seconds);
    Status setBufferKeepGainSlewTime(VoiceHandle handle, double seconds);
    Status setInputWriteGainSlewTime(VoiceHandle handle, double seconds);
    Status setPostOutputGainSlewTime(VoiceHandle handle, double seconds);
    Status setPostPanSlewTime(VoiceHandle handle, double seconds);
    Status setFilterControlSlewTime(VoiceHandle handle, double seconds);
    /// One time serves the sends of all loops.
    Status setSendSlewTime(VoiceHandle handle, double seconds);

    Result<double> getTapeBias(VoiceHandle handle) const;
    Result<double> getTapePregain(VoiceHandle handle) const;
    Result<double> getTapeBassFrequency(VoiceHandle handle) const;
    Result<double> getTapeBassBoost(VoiceHandle handle) const;
    Result<double> getTapeBassQ(VoiceHandle handle) const;
    Result<double> getPostHighpassCutoffHz(VoiceHandle handle) const;
    Result<double> getPostHighpassQ(VoiceHandle handle) const;
    Result<double> getPostLowpassCutoffHz(VoiceHandle handle) const;
    Result<double> getPostLowpassQ(VoiceHandle handle) const;
    Result<double> getSendBus1(VoiceHandle handle) const;
    Result<double> getSendBus2(VoiceHandle handle) const;
    Result<double> getSendBus3(VoiceHandle handle) const;

    /// Cheap enough to publish for every loop after every block.
    Result<LoopSnapshot> getLoopSnapshot(VoiceHandle handle) const;
    Result<LoopLayout> getLoopLayout(VoiceHandle handle) const;
    /// Replaces the contents of `heads`, which is empty on failure.
    Status getLoopPlayheads(VoiceHandle handle, PlayheadList& heads) const;
    /// *Slow*: allocates the list.
    Result<std::vector<PlayheadSnapshot>> getLoopPlayheads(VoiceHandle handle) const;
    /// The position published after the last block, stop, cut or load. May overlap `processBlock`.
    Result<double> getSavedPosition(VoiceHandle handle) const;
    Result<double> getPosition(VoiceHandle handle) const { return getSavedPosition(handle); }
    Result<double> getActivePosition(VoiceHandle handle) const;
    /// The active position, rounded to the loop's quantisation interval and offset.
    Result<double> getQuantizedPhase(VoiceHandle handle) const;

    /// The input level feeds the loops and the dry path; the wet level scales the loops and the reverb together.
    Status setInputDb(double decibels);
    Status setDryDb(double decibels);
    Status setWetDb(double decibels);
    Status setInputDbLagTime(double seconds);
    Status setDryDbLagTime(double seconds);
    Status setWetDbLagTime(double seconds);
    Result<double> getInputDb() const;
    Result<double> getDryDb() const;
    Result<double> getWetDb() const;
    /// At most +24 dB; minus infinity is silence.
    static double clampGlobalDb(double decibels);
    static double dbToAmplitude(double decibels);

    Status setReverbPredelayMs(double milliseconds);
    Status setReverbInputAmountPercent(double percent);
    Status setReverbInputLowpassCutoffHz(double hz);
    Status setReverbInputHighpassCutoffHz(double hz);
    Status setReverbDampingHz(double hz);
    Status setReverbModulatorFrequencyHz(double hz);
    Status setReverbModulatorDepthMs(double milliseconds);
    Status setReverbShimmerAmountPercent(double percent);
    Status setReverbPredelayLagTime(double seconds);
    Status setReverbInputAmountLagTime(double seconds);
    Status setReverbInputLowpassLagTime(double seconds);
    Status setReverbInputHighpassLagTime(double seconds);
    Status setReverbDampingLagTime(double seconds);
    Status setReverbModulatorFrequencyLagTime(double seconds);
    Status setReverbModulatorDepthLagTime(double seconds);
    Status setReverbShimmerAmountLagTime(double seconds);

    /// Only kept here; the caller runs the chain.
    Status setRecordChainEnabled(bool enabled);
    Result<bool> getRecordChainEnabled() const;

    /// *Slow*: writes the whole buffer as a 32-bit float WAV file, and its bounds and rates as JSON.
    Status exportLoopSnapshot(VoiceHandle handle, const std::string& wavPath, const std::string& metadataPath) const;
    /// The same from a layout taken earlier, on any thread and while the loop goes on playing and recording. The
    /// caller keeps the buffer alive meanwhile.
    static Status exportLoopSnapshot(const LoopLayout& layout, const std::string& wavPath,
                                     const std::string& metadataPath);
    static Status writeStereoPcmWav(const std::string& path, std::span<const double> left,
                                    std::span<const double> right, double sampleRateHz);
    /// Reads only the snapshot's bounds.
    static Status writeLoopExportMetadataJson(const std::string& path, const ExportSnapshot& snapshot,
                                              double sampleRateHz, double sourceSampleRateHz);

private:
    Status checkHandle(VoiceHandle handle) const;
    Status checkHandles(VoiceHandle first, VoiceHandle second) const;
    Status enqueueScheduledCommand(VoiceHandle handle, ScheduledCommand command);
    Status queueWindow(VoiceHandle handle, FrameSpan window);
    Status load(VoiceHandle handle, const LoopAudioData& audio, FrameSpan window, FrameSpan recorded);

    template <typename Action>
    Status withLoop(VoiceHandle handle, Action action);
    template <typename Setter>
    Status setLoopValue(VoiceHandle handle, double value, Setter setter);
    template <typename Query>
    auto queryLoop(VoiceHandle handle, Query query) const;

    std::unique_ptr<EngineCore> core; ///< Null until initialised.
    bool recordChainEnabled = false;
};

} // namespace vorn
