/*
 * Sets loops up, fills them with audio and takes them down again, while keeping the voice, the
 * registry, the editing table, the routing and the effects bus in step. Creation is layered:
 * createLoop turns seconds into frames, has createVoice claim a slot and bind the buffers, then
 * applies the parameters and places the window. Plain audio and dumps both end in load, which
 * checks its input first and halts the voice before touching its contents. A creation that fails
 * after the slot is claimed goes through destroyVoice, so no half-built voice keeps the slot.
 */
#include "engine/Engine.h"

#include "engine/facade/EngineCore.h"

namespace vorn {
namespace {

/// Empty unless the window has a length and fits a buffer of that many frames.
FrameSpan windowWithin(const EngineCore& core, std::uint32_t bufferFrames, double startSeconds, double lengthSeconds) {
    const auto start = core.toFrames(startSeconds);
    const auto length = core.toFrames(lengthSeconds);
    // The sum is taken in 64 bits because 4,000,000,000 + 1,000,000,000 frames would wrap to
    // 705,032,704 in 32 bits and could seem to fit. Once the test passes, the plain sum below
    // cannot exceed the buffer length.
    if (!start || !length || std::uint64_t{*start} + *length > bufferFrames)
        return {};
    return {*start, *start + *length};
}

// Pan and volume are not filled in, so updateLoop passes over them for a new loop.
LoopParamsDelta parametersOf(const LoopConfiguration& settings) {
    return {.mainInputGainLeft = settings.mainInputGainLeft,
            .mainInputGainRight = settings.mainInputGainRight,
            .inputWriteGain = settings.inputWriteGain,
            .bufferKeepGain = settings.bufferKeepGain,
            .bufferKeepFilterCutoffHz = settings.bufferKeepFilterCutoffHz,
            .notes =
                LoopParamsDelta::Notes{settings.noteAttackSeconds, settings.noteDecaySeconds, settings.noteSustainLevel,
                                       settings.noteReleaseSeconds, settings.noteMode, settings.noteStartPercent,
                                       settings.noteResetEverySeconds, settings.noteResetToPercent},
            .tapeStopMode = settings.tapeStopMode};
}

// The loop's settings and the editing table must name the same storage. The length is read from
// the voice, so the voice has to hold the new buffer before this is called.
void registerBuffer(EngineCore& core, EngineLoop& loop, double* left, double* right) {
    loop.settings.bufferLeft = left;
    loop.settings.bufferRight = right;
    core.editing.setVoiceStorage(loop.id(), left, right, loop.voice.bufferFrames());
}

/// Stops a loop whose contents are about to be replaced; the post-roll of an ordinary stop would be written into them.
void halt(Voice& voice) {
    voice.abandonRecording();
    voice.setPlaybackEnabled(false);
    voice.setLoopEnabled(true);
}

} // namespace

Result<VoiceHandle> Engine::createVoice(const VoiceConfiguration& settings) {
    if (!core)
        return {StatusCode::InvalidState};
    // NaN fails every ordinary comparison, so it is turned away before a slot is claimed.
    if (std::isnan(settings.crossfadeSeconds))
        return {StatusCode::InvalidArgument};
    const auto created = core->registry.createVoice();
    if (!created.ok())
        return created;

    EngineLoop& loop = core->loops[created.value.voiceId];
    // Must precede initialize, which is given loop.id(), and the failure path, which needs the
    // handle to release the slot.
    loop.handle = created.value;
    const Status status =
        loop.voice.initialize({core->sampleRate, settings.bufferLeft, settings.bufferRight, settings.bufferFrames,
                               settings.loopStartFrame, settings.loopEndFrame, settings.crossfadeSeconds, loop.id()});
    if (!status.ok()) {
        destroyVoice(loop.handle);
        return {status};
    }

    loop.voice.setScheduler(&core->scheduler);
    loop.voice.setTimelineStartSample(core->now());
    registerBuffer(*core, loop, settings.bufferLeft, settings.bufferRight);
    // Unless the caller vouches for silence, the whole buffer counts as content, from its first
    // frame to its last.
    if (settings.bufferIsSilent)
        core->editing.markFreeOfStaleAudio(loop.id());
    else
        loop.voice.setContentSpan({0, settings.bufferFrames});
    return created;
}

Result<VoiceHandle> Engine::createLoop(const LoopConfiguration& settings) {
    // Without a core the window stays empty, so that case is reported as an invalid argument too.
    // At 48 kHz, a start of 1 s and a length of 2 s give frames 48000 to 144000.
    const FrameSpan window =
        core ? windowWithin(*core, settings.bufferFrames, settings.loopStartSeconds, settings.loopLengthSeconds)
             : FrameSpan{};
    if (window.isEmpty())
        return {StatusCode::InvalidArgument};
    const auto created = createVoice({settings.bufferLeft, settings.bufferRight, settings.bufferFrames, window.start,
                                      window.end, settings.crossfadeSeconds, settings.bufferIsSilent});
    if (!created.ok())
        return created;

    // The voice exists from here on, so a failure in either step has to destroy it before the
    // status is returned.
    Status status = updateLoop(created.value, parametersOf(settings));
    if (status.ok())
        status = initLoop(created.value, settings.loopStartSeconds, settings.loopLengthSeconds);
    if (status.ok())
        return created;
    destroyVoice(created.value);
    return {status};
}

Status Engine::initLoop(VoiceHandle handle, double loopStartSeconds, double loopLengthSeconds) {
    return withLoop(handle, [&](EngineLoop& loop) -> Status {
        // Checked before anything is switched off, so a window that doesn't fit leaves the loop as
        // it was.
        const FrameSpan window = windowWithin(*core, loop.voice.bufferFrames(), loopStartSeconds, loopLengthSeconds);
        if (window.isEmpty())
            return StatusCode::InvalidArgument;
        setRecordEnabled(handle, false);
        setPlaybackEnabled(handle, false);
        setLoopEnabled(handle, true);
        const Status status = queueWindow(handle, window);
        return status.ok() ? cutToPositionSeconds(handle, core->toSeconds(window.start)) : status;
    });
}

Status Engine::destroyVoice(VoiceHandle handle) {
    return withLoop(handle, [&](EngineLoop& loop) {
        // Copied out because the command filter needs the id. The handle itself is passed by
        // value, so loop.reset() clearing the slot's own handle doesn't disturb it.
        const VoiceId id = handle.voiceId;
        core->registry.destroyVoice(handle);
        // Commands carry just the slot's id; one left in the queue could act on the next voice to
        // get that slot.
        core->scheduler.discardCommandsIf([id](const ScheduledCommand& command) { return command.voiceId == id; });
        core->routing.removeVoice(id);
        core->editing.removeVoice(id);
        core->fxBus.removeVoice(id);
        loop.reset();
    });
}

Result<std::uint32_t> Engine::activeVoiceCount() const {
    if (!core)
        return {StatusCode::InvalidState};
    return {StatusCode::Ok, core->registry.activeVoiceCount()};
}

Status Engine::loadLoopAudio(VoiceHandle handle, const LoopAudioData& audio) {
    return load(handle, audio, {0, audio.frames}, {0, audio.frames});
}

// Gives the dump with its positions counted from the first frame it carries, or nothing if the
// positions contradict each other.
std::optional<LoopDumpData> LoopDumpData::asWhole() const {
    const FrameSpan window{loopStartFrame, loopEndFrame};
    const FrameSpan recorded{recordedStartFrame, recordedEndFrame};
    if (sampleRateHz == 0 || window.isEmpty() || window.intersectedWith(recorded) != window)
        return std::nullopt;
    // The audio reaches the end of the recorded span, so the positions already index it directly.
    if (frames >= recorded.end)
        return *this;
    if (frames != recorded.length())
        return std::nullopt;
    // The audio holds just the recorded span, so positions shift down by its start. With 4000
    // frames recorded from 1000 to 5000 and a window of 2000 to 4000, the window becomes 1000 to
    // 3000 and the span 0 to 4000.
    LoopDumpData whole = *this;
    whole.loopStartFrame -= recorded.start;
    whole.loopEndFrame -= recorded.start;
    whole.recordedStartFrame = 0;
    whole.recordedEndFrame = frames;
    return whole;
}

Status Engine::loadLoopDump(VoiceHandle handle, const LoopDumpData& dump) {
    if (dump.left == nullptr || dump.right == nullptr)
        return StatusCode::NullPointer;
    const std::optional<LoopDumpData> whole = dump.asWhole();
    if (!whole)
        return StatusCode::InvalidArgument;
    const double sourceRateHz = dump.sourceSampleRateHz != 0 ? dump.sourceSampleRateHz : dump.sampleRateHz;
    return load(handle, {dump.left, dump.right, dump.frames, sourceRateHz},
                {whole->loopStartFrame, whole->loopEndFrame}, {whole->recordedStartFrame, whole->recordedEndFrame});
}

// Relies on its callers for a window and recorded span that lie within the audio; the frame count
// is what gets checked here.
Status Engine::load(VoiceHandle handle, const LoopAudioData& audio, FrameSpan window, FrameSpan recorded) {
    return withLoop(handle, [&](EngineLoop& loop) -> Status {
        if (audio.left == nullptr || audio.right == nullptr)
            return StatusCode::NullPointer;
        // Audio at 44100 Hz in a 48000 Hz engine gets a base rate of 0.91875. A source rate of
        // zero, below zero or NaN means the audio plays unscaled.
        const double baseRate = audio.sourceSampleRate > 0.0 ? audio.sourceSampleRate / core->sampleRate : 1.0;
        if (!loop.fitsBuffer({0, audio.frames}) || std::isinf(baseRate))
            return StatusCode::InvalidArgument;

        halt(loop.voice);
        loop.voice.loadAudioData(audio.left, audio.right, audio.frames);
        loop.voice.setBasePlaybackRate(baseRate);
        core->editing.markFreeOfStaleAudio(loop.id());
        // Compared before setLoopWindowNow, after which the two windows would no longer differ.
        if (window != loop.window())
            cutToPositionSeconds(handle, core->toSeconds(window.start));
        setLoopWindowNow(handle, window);
        loop.voice.setRecordedSpan(recorded);
        core->savePosition(loop, core->toSeconds(window.start));

        // The window is in force already; the command only has the next block announce it.
        return queueWindow(handle, window);
    });
}

Status Engine::clearLoopAudio(VoiceHandle handle) {
    return withLoop(handle, [this](EngineLoop& loop) {
        core->editing.markFreeOfStaleAudio(loop.id());
        return loop.voice.clearAudioData();
    });
}

Status Engine::replaceLoopBuffer(VoiceHandle handle, double* left, double* right, std::uint32_t frames) {
    return withLoop(handle, [&](EngineLoop& loop) -> Status {
        if (left == nullptr || right == nullptr)
            return StatusCode::NullPointer;
        // Goes first: if the voice refuses the buffer, the settings and the editing table still
        // name the old one.
        if (const Status status = loop.voice.replaceBuffer(left, right, frames); !status.ok())
            return status;
        registerBuffer(*core, loop, left, right);
        // A window queued for a longer buffer must not take effect in a shorter one: 0 to 96000
        // has no place in 48000 frames. With nothing queued, nextWindow tests the present window
        // instead.
        if (!loop.fitsBuffer(loop.nextWindow()))
            core->discardQueuedWindows(loop);
        return core->editing.markFreeOfStaleAudio(loop.id());
    });
}

Status Engine::restoreEmptyLoop(VoiceHandle handle, FrameSpan window) {
    return withLoop(handle, [&](EngineLoop& loop) -> Status {
        if (!loop.fitsBuffer(window))
            return StatusCode::InvalidArgument;
        // Comes after the fit check, so a refused window doesn't stop the loop.
        halt(loop.voice);
        core->editing.markFreeOfStaleAudio(loop.id());
        setLoopWindowNow(handle, window);
        replaceLoopBuffer(handle, loop.settings.bufferLeft, loop.settings.bufferRight, loop.voice.bufferFrames());
        return cutToPositionSeconds(handle, core->toSeconds(window.start));
    });
}

} // namespace vorn
