/*
 * Queues changes that are to happen at a sample time. Playback, record, cut and window commands go
 * to the scheduler, while extending and copying go to the editing table as jobs. Those jobs are
 * worked off one at a time by processNextPendingLoopEditingJob, which then brings the voice into
 * line with the result. A full scheduler queue is reported to the caller as QueueOverflow.
 */
#include "engine/Engine.h"

#include "engine/facade/EngineCore.h"

namespace vorn {
namespace {

/// Has the voice follow what a job did to its entry in the editing table.
void adoptEdit(EngineCore& core, const EditingJobReport& job) {
    // The second voice of the job is the one that was changed, whatever the kind of job.
    EngineLoop& loop = core.loops[job.secondVoice];
    const FrameSpan window = core.editing.getLoopBoundaries(loop.id()).value;
    loop.voice.setLoopBoundariesFrames(window.start, window.end);
    // A copy brings in other audio, so the recorded and content spans have to follow it; other
    // jobs pass on the window alone.
    if (job.kind == EditingJobKind::Copy) {
        loop.voice.setRecordedSpan(core.editing.getRecordedBounds(loop.id()).value);
        loop.voice.setContentSpan({0, loop.voice.bufferFrames()});
    }
}

} // namespace

Status Engine::enqueueScheduledCommand(VoiceHandle handle, ScheduledCommand command) {
    return withLoop(handle, [&](EngineLoop& loop) {
        // Callers leave the id out and it is filled in here from the checked handle. destroyVoice
        // finds a voice's commands by it.
        command.voiceId = loop.id();
        return core->scheduler.scheduleCommand(command) ? StatusCode::Ok : StatusCode::QueueOverflow;
    });
}

// The switch travels in the command's number, as 1.0 for on and 0.0 for off.
Status Engine::scheduleSetPlaybackEnabled(VoiceHandle handle, bool enabled, std::uint64_t sampleTime) {
    return enqueueScheduledCommand(
        handle,
        {.type = ScheduledCommandType::SetPlaybackEnabled, .targetSample = sampleTime, .value = enabled ? 1.0 : 0.0});
}

Status Engine::scheduleSetRecordEnabled(VoiceHandle handle, bool enabled, std::uint64_t sampleTime) {
    return enqueueScheduledCommand(
        handle,
        {.type = ScheduledCommandType::SetRecordEnabled, .targetSample = sampleTime, .value = enabled ? 1.0 : 0.0});
}

Status Engine::scheduleCutToPositionAndRate(VoiceHandle handle, std::uint64_t sampleTime, double positionSeconds,
                                            double playbackRate) {
    return withLoop(handle, [&](EngineLoop& loop) {
        // The product is tested because a finite number of seconds can still overflow as samples:
        // 1e308 s at 48000 Hz is infinite. NaN is caught as well.
        if (!std::isfinite(positionSeconds * core->sampleRate) || !std::isfinite(playbackRate))
            return StatusCode::InvalidArgument;
        const bool queued = core->scheduler.scheduleCutCommand(loop.id(), sampleTime, positionSeconds, playbackRate);
        return queued ? StatusCode::Ok : StatusCode::QueueOverflow;
    });
}

Status Engine::scheduleSetLoopBoundaries(VoiceHandle handle, std::uint64_t sampleTime, double startSeconds,
                                         double endSeconds) {
    return withLoop(handle, [&](EngineLoop& loop) -> Status {
        // Written as a negated condition so that NaN, which fails each comparison, is refused.
        // Equal start and end are refused too.
        if (!(startSeconds >= 0.0 && startSeconds < endSeconds && std::isfinite(endSeconds)))
            return StatusCode::InvalidArgument;
        const Status status = enqueueScheduledCommand(handle, {.type = ScheduledCommandType::SetLoopBoundaries,
                                                               .targetSample = sampleTime,
                                                               .loopStartSeconds = startSeconds,
                                                               .loopEndSeconds = endSeconds});
        const FrameSpan window = core->toSpan(startSeconds, endSeconds);
        // Noted as the next window when the command is already due, so that nextWindow can report
        // it before a block runs. A later command isn't noted, and neither is a window beyond the
        // buffer: 0 to 12 s at 48 kHz needs 576000 frames and doesn't fit 480000.
        if (status.ok() && sampleTime <= core->now() && loop.fitsBuffer(window))
            loop.queuedWindow.store(window, std::memory_order_relaxed);
        return status;
    });
}

// The voice's window doesn't change here; adoptEdit sets it once the job has been processed.
Status Engine::scheduleExtendLoop(VoiceHandle handle, std::uint64_t sampleTime, std::uint32_t extendFrames,
                                  InsufficientSourcePolicy policy) {
    return withLoop(handle, [&](EngineLoop& loop) {
        return core->editing.scheduleExtendLoop(loop.id(), sampleTime, extendFrames, policy);
    });
}

Status Engine::scheduleCopyLoop(VoiceHandle source, VoiceHandle destination, std::uint64_t sampleTime) {
    const Status status = checkHandles(source, destination);
    return status.ok() ? core->editing.scheduleCopyLoop(source.voiceId, destination.voiceId, sampleTime) : status;
}

Result<EditingJobReport> Engine::processNextPendingLoopEditingJob() {
    if (!core)
        return {StatusCode::InvalidState};
    const auto job = core->editing.processNextPendingJob();
    // Two results count: whether a job was obtained, and whether its edit worked. If either
    // failed, the voice keeps its window and spans, and the report goes back to the caller
    // unchanged.
    if (job.ok() && job.value.status.ok())
        adoptEdit(*core, job.value);
    return job;
}

Result<std::size_t> Engine::pendingLoopEditingJobCount() const {
    if (!core)
        return {StatusCode::InvalidState};
    return {StatusCode::Ok, core->editing.pendingJobCount()};
}

} // namespace vorn
