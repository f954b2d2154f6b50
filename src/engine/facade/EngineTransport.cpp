/*
 * Turns transport calls on a voice handle into changes to that voice's playback, recording,
 * position and loop window. The work runs in lambdas that withLoop calls with the handle's loop.
 * Requests for a new window are worked out from nextWindow or the reference length and then pass
 * through setLoopBoundaries, which schedules them at the current timeline sample; setLoopWindowNow
 * goes round that queue. Cuts, and switching playback off through setPlaybackEnabled, also save
 * the position in the core.
 */
#include "engine/Engine.h"

#include "engine/facade/EngineCore.h"

#include <algorithm>

namespace vorn {

// A command without a case here falls past the switch and gives InvalidArgument.
Status Engine::commandLoop(VoiceHandle handle, LoopCommand command) {
    switch (command) {
    case LoopCommand::PressPlay:
        return pressPlay(handle);
    case LoopCommand::PressRecord:
        return pressRecord(handle);
    case LoopCommand::PlayOn:
        return setPlaybackEnabled(handle, true);
    case LoopCommand::PlayOff:
        return setPlaybackEnabled(handle, false);
    case LoopCommand::PlayAndRecordOn: {
        // Playback comes first; if it is refused, recording stays untouched and the caller gets
        // that first error.
        const Status status = setPlaybackEnabled(handle, true);
        return status.ok() ? setRecordEnabled(handle, true) : status;
    }
    case LoopCommand::RecordOff:
        return setRecordEnabled(handle, false);
    }
    return StatusCode::InvalidArgument;
}

// Toggles playback, except that a voice both playing and recording only drops out of recording.
// Pressed repeatedly from play-and-record, it gives play, then stopped, then play.
Status Engine::pressPlay(VoiceHandle handle) {
    return withLoop(handle, [](EngineLoop& loop) {
        Voice& voice = loop.voice;
        if (voice.isPlaybackEnabled() && voice.isRecordEnabled())
            voice.setRecordEnabled(false);
        else
            voice.setPlaybackEnabled(!voice.isPlaybackEnabled());
    });
}

// Recording turns into plain playback, so a second press ends an overdub without stopping the
// loop. Otherwise playback is switched on, if it was off, before recording starts.
Status Engine::pressRecord(VoiceHandle handle) {
    return withLoop(handle, [](EngineLoop& loop) {
        Voice& voice = loop.voice;
        if (voice.isRecordEnabled()) {
            voice.setRecordEnabled(false);
            voice.setPlaybackEnabled(true);
            return;
        }
        if (!voice.isPlaybackEnabled())
            voice.setPlaybackEnabled(true);
        voice.setRecordEnabled(true);
    });
}

Status Engine::setPlaybackEnabled(VoiceHandle handle, bool enabled) {
    return withLoop(handle, [&](EngineLoop& loop) {
        loop.voice.setPlaybackEnabled(enabled);
        if (!enabled)
            core->savePosition(loop, loop.voice.displayHeadPositionSeconds());
    });
}

// Leaves playback as it is, unlike pressRecord.
Status Engine::setRecordEnabled(VoiceHandle handle, bool enabled) {
    return withLoop(handle, [=](EngineLoop& loop) { loop.voice.setRecordEnabled(enabled); });
}

Status Engine::setLoopEnabled(VoiceHandle handle, bool enabled) {
    return withLoop(handle, [=](EngineLoop& loop) { loop.voice.setLoopEnabled(enabled); });
}

Status Engine::setRecordMode(VoiceHandle handle, RecordMode mode) {
    return withLoop(handle, [=](EngineLoop& loop) { loop.voice.setRecordMode(mode); });
}

Status Engine::setRecordOnceSpanFrames(VoiceHandle handle, std::uint64_t frames) {
    return withLoop(handle, [=](EngineLoop& loop) { return loop.voice.setRecordOnceSpanFrames(frames); });
}

Status Engine::noteOn(VoiceHandle handle, std::uint8_t note, std::uint8_t velocity) {
    return withLoop(handle, [=](EngineLoop& loop) { return loop.voice.noteOn(note, velocity); });
}

Status Engine::noteOff(VoiceHandle handle, std::uint8_t note) {
    return withLoop(handle, [=](EngineLoop& loop) { return loop.voice.noteOff(note); });
}

Status Engine::cutToPositionSeconds(VoiceHandle handle, double seconds) {
    return withLoop(handle, [&](EngineLoop& loop) -> Status {
        // The product is tested, not the seconds alone, so a finite time that overflows once
        // counted in frames is refused too: 1e305 s at 48000 Hz is infinite.
        if (!std::isfinite(seconds * core->sampleRate))
            return StatusCode::InvalidArgument;
        // Passing the active head's own rate back in makes this a change of position only.
        loop.voice.cutToPositionAndRate(seconds, loop.voice.activeHeadPlaybackRate());
        core->savePosition(loop, seconds);
        return StatusCode::Ok;
    });
}

Status Engine::cutToNormalizedPosition(VoiceHandle handle, double fraction) {
    return withLoop(handle, [&](EngineLoop& loop) {
        const Status status = loop.voice.cutToNormalizedPosition(fraction);
        // The voice turns the fraction into a place, so the position to save is read back from it,
        // and only after a cut that succeeded.
        if (status.ok())
            core->savePosition(loop, loop.voice.displayHeadPositionSeconds());
        return status;
    });
}

// The inner call enters withLoop again for the same handle, so withLoop has to allow nesting.
Status Engine::cutToNormalizedRecordedPosition(VoiceHandle handle, double fraction) {
    if (!std::isfinite(fraction))
        return StatusCode::InvalidArgument;
    return withLoop(
        handle, [&](EngineLoop& loop) { return cutToPositionSeconds(handle, core->referenceSeconds(loop, fraction)); });
}

Status Engine::setLoopBoundaries(VoiceHandle handle, double startSeconds, double endSeconds) {
    return scheduleSetLoopBoundaries(handle, timelineSample(), startSeconds, endSeconds);
}

Status Engine::queueWindow(VoiceHandle handle, FrameSpan window) {
    return setLoopBoundaries(handle, core->toSeconds(window.start), core->toSeconds(window.end));
}

Status Engine::setLoopLength(VoiceHandle handle, double seconds) {
    return withLoop(handle, [&](EngineLoop& loop) -> Status {
        const std::uint32_t start = loop.nextWindow().start;
        // A length that cannot be converted becomes 0 and is refused with the empty ones. The
        // length is then compared with the room after start, so start + length cannot wrap: with
        // 48000 frames and a start of 12000, up to 36000 pass.
        const std::uint32_t length = core->toFrames(seconds).value_or(0);
        if (length == 0 || length > loop.voice.bufferFrames() - start)
            return StatusCode::InvalidArgument;
        return queueWindow(handle, {start, start + length});
    });
}

Status Engine::setLoopStartKeepingLength(VoiceHandle handle, double seconds) {
    return withLoop(handle, [&](EngineLoop& loop) -> Status {
        // Written as a negation so that NaN is refused along with negative times.
        if (!(seconds >= 0.0))
            return StatusCode::InvalidArgument;
        const std::uint32_t length = loop.nextWindow().length();
        const std::uint32_t lastStart = loop.voice.bufferFrames() - length;
        // A start that is too late, or cannot be converted, becomes the last one that fits. With
        // 48000 frames and a length of 12000, a request for frame 40000 gives 36000 to 48000.
        const std::uint32_t start = std::min(core->toFrames(seconds).value_or(lastStart), lastStart);
        return queueWindow(handle, {start, start + length});
    });
}

Status Engine::setLoopBoundariesFromNormalizedRecordedStartStop(VoiceHandle handle, double start, double stop) {
    return withLoop(handle, [&](EngineLoop& loop) -> Status {
        if (!std::isfinite(start) || !std::isfinite(stop))
            return StatusCode::InvalidArgument;
        return setLoopBoundaries(handle, core->referenceSeconds(loop, start), core->referenceSeconds(loop, stop));
    });
}

Status Engine::setLoopWindowNow(VoiceHandle handle, FrameSpan window) {
    return withLoop(handle, [&](EngineLoop& loop) {
        // The queue is emptied only after the move succeeds. A window left in it could later
        // replace this one, while a failed move must not cost the caller the changes already
        // queued.
        const Status status = core->moveWindow(loop, window);
        if (status.ok())
            core->discardQueuedWindows(loop);
        return status;
    });
}

} // namespace vorn
