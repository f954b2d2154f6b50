/*
 * Answers questions about a loop without changing it. Most queries hand queryLoop a member or a
 * small function that reads the loop once the handle is accepted, and pass back its status with
 * the value. Frame positions become seconds through the core, and positions are put in proportion
 * to a window or reference span by fractionOf. Two notions of position exist side by side: the one
 * saved in the registry and the one of the voice's active head.
 */
#include "engine/Engine.h"

#include "engine/facade/EngineCore.h"

namespace vorn {
namespace {

constexpr double kSilenceDb = -160.0;

// The logarithm of zero is minus infinity, so a gain of zero or less is reported as the silence
// level. A gain of 1 gives 0 dB and 0.5 gives about -6.02 dB.
double amplitudeToDb(double gain) {
    return gain > 0.0 ? 20.0 * std::log10(gain) : kSilenceDb;
}

// The bounds must not coincide, as their distance is the divisor. The result isn't clamped: within
// 2 to 6 s, 3 s gives 0.25 and 7 s gives 1.25.
double fractionOf(Engine::Bounds bounds, double seconds) {
    return (seconds - bounds.start) / (bounds.end - bounds.start);
}

} // namespace

Result<LoopSnapshot> Engine::getLoopSnapshot(VoiceHandle handle) const {
    return queryLoop(handle, [this](const EngineLoop& loop) {
        const Voice& voice = loop.voice;
        // The saved position, not the active head's; getActivePosition reads the latter.
        const double positionSeconds = core->registry.getSavedPosition(loop.handle).value.positionSeconds;
        const Bounds window = core->toSeconds(loop.window());
        const Bounds reference = core->toSeconds(loop.referenceSpan());
        // Dropping the whole windows leaves a value from 0 up to 1. Floor also handles positions
        // before the window: for 2 to 6 s, 7 s gives 1.25 and then 0.25, while 1 s gives -0.25 and
        // then 0.75. The reference position isn't wrapped this way and can lie outside 0 to 1.
        const double windowsPassed = fractionOf(window, positionSeconds);

        return LoopSnapshot{.isPlaying = voice.isPlaybackEnabled(),
                            .isRecording = voice.isRecordEnabled(),
                            .positionSeconds = positionSeconds,
                            .loopLengthSeconds = window.end - window.start,
                            .bufferSeconds = core->toSeconds(voice.bufferFrames()),
                            .normalizedPosition = windowsPassed - std::floor(windowsPassed),
                            .referenceStartSeconds = reference.start,
                            .referenceEndSeconds = reference.end,
                            .referenceNormalizedPosition = fractionOf(reference, positionSeconds),
                            .basePlaybackRate = voice.basePlaybackRate(),
                            .playbackRate = voice.activeHeadPlaybackRate(),
                            .panCurrent = voice.postPanCurrent(),
                            .panTarget = voice.postPanTarget(),
                            .volumeDbCurrent = amplitudeToDb(voice.postOutputGainCurrent()),
                            .volumeDbTarget = amplitudeToDb(voice.postOutputGainTarget())};
    });
}

// Reports positions in frames, with the sample rate alongside to convert them. The next window
// equals the present one when none is queued. The reference span falls back to the window when
// there is none, so hasRecordedSpan is what tells the two cases apart.
Result<LoopLayout> Engine::getLoopLayout(VoiceHandle handle) const {
    return queryLoop(handle, [this](const EngineLoop& loop) {
        return LoopLayout{.left = loop.settings.bufferLeft,
                          .right = loop.settings.bufferRight,
                          .bufferFrames = loop.voice.bufferFrames(),
                          .window = loop.window(),
                          .nextWindow = loop.nextWindow(),
                          .recordedSpan = loop.recordedSpan(),
                          .referenceSpan = loop.referenceSpan(),
                          .contentSpan = loop.voice.contentSpan(),
                          .hasRecordedSpan = loop.hasReferenceSpan(),
                          .sampleRate = core->sampleRate,
                          .basePlaybackRate = loop.voice.basePlaybackRate(),
                          .playbackRate = loop.voice.ownPlaybackRate()};
    });
}

// Fills a list the caller can reuse. On a bad handle the list is emptied, so playheads from an
// earlier call aren't taken for current ones.
Status Engine::getLoopPlayheads(VoiceHandle handle, PlayheadList& heads) const {
    const Status status = checkHandle(handle);
    if (status.ok())
        core->loops[handle.voiceId].voice.getPlayheadSnapshots(heads);
    else
        heads.clear();
    return status;
}

// Copies the heads into a vector for callers that don't keep a list; a failed query gives an empty
// one.
Result<std::vector<PlayheadSnapshot>> Engine::getLoopPlayheads(VoiceHandle handle) const {
    PlayheadList heads;
    const Status status = getLoopPlayheads(handle, heads);
    return {status, {heads.begin(), heads.end()}};
}

Result<Engine::Bounds> Engine::getLoopBoundaries(VoiceHandle handle) const {
    return queryLoop(handle, [this](const EngineLoop& loop) { return core->toSeconds(loop.window()); });
}

// Measures the window in force, not one still queued.
Result<double> Engine::getLoopLength(VoiceHandle handle) const {
    const auto [status, window] = getLoopBoundaries(handle);
    return {status, window.end - window.start};
}

// Places the window within the reference span: a window of 4 to 8 s in a span of 2 to 10 s gives
// 0.25 and 0.75. Without a reference span the window is measured against itself and gives 0 and 1,
// and a failed query returns that pair as well.
Result<Engine::Bounds> Engine::getLoopBoundariesNormalizedToRecordedSpan(VoiceHandle handle) const {
    const auto [status, window] = getLoopBoundaries(handle);
    if (!status.ok())
        return {status, {0.0, 1.0}};
    // The slot may be read directly here because getLoopBoundaries has already accepted the
    // handle.
    const Bounds reference = core->toSeconds(core->loops[handle.voiceId].referenceSpan());
    return {status, {fractionOf(reference, window.start), fractionOf(reference, window.end)}};
}

// Reads what was last saved in the registry. load saves the start of the new window there.
Result<double> Engine::getSavedPosition(VoiceHandle handle) const {
    return queryLoop(handle, [this](const EngineLoop& loop) {
        return core->registry.getSavedPosition(loop.handle).value.positionSeconds;
    });
}

Result<double> Engine::getQuantizedPhase(VoiceHandle handle) const {
    return queryLoop(handle, [](const EngineLoop& loop) {
        const double position = loop.voice.activeHeadPositionSeconds();
        const double interval = loop.settings.phaseQuantizationIntervalSeconds;
        const double offset = loop.settings.phaseOffsetSeconds;
        // Rounds to the nearest point of a grid that passes through the offset. For a position of
        // 1.3, an interval of 0.5 and an offset of 0.1, 2.4 steps round to 2, which gives 1.1. The
        // offset is taken off before rounding and added back after, or the grid would start at
        // zero.
        return interval > 0.0 ? std::round((position - offset) / interval) * interval + offset : position;
    });
}

Result<bool> Engine::getPlaybackEnabled(VoiceHandle handle) const {
    return queryLoop(handle, &Voice::isPlaybackEnabled);
}

Result<bool> Engine::getRecordEnabled(VoiceHandle handle) const {
    return queryLoop(handle, &Voice::isRecordEnabled);
}

Result<RecordState> Engine::getRecordState(VoiceHandle handle) const {
    return queryLoop(handle, &Voice::recordState);
}

Result<std::uint64_t> Engine::getLoopWrapCount(VoiceHandle handle) const {
    return queryLoop(handle, &Voice::wrapCount);
}

Result<std::uint32_t> Engine::getFramesUntilLoopWraps(VoiceHandle handle, std::uint32_t limit) const {
    return queryLoop(handle, [limit](const EngineLoop& loop) { return loop.voice.framesUntilWrap(limit); });
}

Result<std::optional<WrapAhead>> Engine::getLoopWrapAhead(VoiceHandle handle, std::uint32_t limit) const {
    return queryLoop(handle, [limit](const EngineLoop& loop) { return loop.voice.lookForWrap(limit); });
}

Result<double> Engine::getLoopWriteLatency(VoiceHandle handle) const {
    return queryLoop(handle, &Voice::writeLatency);
}

// Reads the voice's active head, the same position getQuantizedPhase rounds.
Result<double> Engine::getActivePosition(VoiceHandle handle) const {
    return queryLoop(handle, &Voice::activeHeadPositionSeconds);
}

Result<double> Engine::getTapeBias(VoiceHandle handle) const {
    return queryLoop(handle, &StereoTapeStage::getTapeBias);
}

Result<double> Engine::getTapePregain(VoiceHandle handle) const {
    return queryLoop(handle, &StereoTapeStage::getTapePregain);
}

Result<double> Engine::getTapeBassFrequency(VoiceHandle handle) const {
    return queryLoop(handle, &StereoTapeStage::getTapeBassFrequency);
}

Result<double> Engine::getTapeBassBoost(VoiceHandle handle) const {
    return queryLoop(handle, &StereoTapeStage::getTapeBassBoost);
}

Result<double> Engine::getTapeBassQ(VoiceHandle handle) const {
    return queryLoop(handle, &StereoTapeStage::getTapeBassQ);
}

Result<double> Engine::getPostHighpassCutoffHz(VoiceHandle handle) const {
    return queryLoop(handle, &Voice::postHpfCutoffHz);
}

Result<double> Engine::getPostHighpassQ(VoiceHandle handle) const {
    return queryLoop(handle, &Voice::postHpfQ);
}

Result<double> Engine::getPostLowpassCutoffHz(VoiceHandle handle) const {
    return queryLoop(handle, &Voice::postLpfCutoffHz);
}

Result<double> Engine::getPostLowpassQ(VoiceHandle handle) const {
    return queryLoop(handle, &Voice::postLpfQ);
}

// The send levels are read from the effects bus; the setters write them there as well as to the
// voice.
Result<double> Engine::getSendBus1(VoiceHandle handle) const {
    return queryLoop(handle,
                     [this](const EngineLoop& loop) { return core->fxBus.getSendBusGains(loop.id()).value.bus1; });
}

Result<double> Engine::getSendBus2(VoiceHandle handle) const {
    return queryLoop(handle,
                     [this](const EngineLoop& loop) { return core->fxBus.getSendBusGains(loop.id()).value.bus2; });
}

Result<double> Engine::getSendBus3(VoiceHandle handle) const {
    return queryLoop(handle,
                     [this](const EngineLoop& loop) { return core->fxBus.getSendBusGains(loop.id()).value.bus3; });
}

} // namespace vorn
