/*
 * Renders one audio block at a time and keeps the engine's parts in step. render() first runs the
 * commands due in the block, then scales the input, lets the routing process it, renders and sums
 * the live loops, adds the reverb return and mixes in the dry input. The timeline advances last,
 * so now() is the block's first sample throughout. Scheduled window changes go through
 * moveWindow(), which tells both the voice and the editing table.
 */
#include "engine/facade/EngineCore.h"

#include <algorithm>
#include <limits>

namespace vorn {

EngineCore::EngineCore(const Engine::Configuration& configuration)
    : sampleRate(configuration.sampleRate), maxBlockFrames(configuration.maxBlockFrames),
      registry(configuration.maxVoices), routing(configuration.maxVoices, maxBlockFrames),
      editing(configuration.maxVoices, &scheduler), loops(configuration.maxVoices), input(0.0, maxBlockFrames),
      dry(-std::numeric_limits<double>::infinity(), maxBlockFrames), wet(0.0, maxBlockFrames),
      deinterleaved(maxBlockFrames), scaledInput(maxBlockFrames), loopOutput(maxBlockFrames) {
    fxBus.prepare(sampleRate, maxBlockFrames, configuration.maxVoices);
}

Status EngineCore::render(const Engine::DeinterleavedProcessContext& context) {
    const auto [inputLeft, inputRight, outputLeft, outputRight, frames] = context;
    runDueCommands(frames);

    double* const scaledLeft = scaledInput.left.data();
    double* const scaledRight = scaledInput.right.data();
    const double* const inputGains = input.nextGains(frames);
    // The caller's input is read in full before the outputs are zeroed, so input and output may be
    // the same buffers.
    std::transform(inputLeft, inputLeft + frames, inputGains, scaledLeft, std::multiplies{});
    std::transform(inputRight, inputRight + frames, inputGains, scaledRight, std::multiplies{});
    routing.processBlock(now(), frames, scaledLeft, scaledRight, registry.activeVoiceIds());

    std::fill_n(outputLeft, frames, 0.0);
    std::fill_n(outputRight, frames, 0.0);
    fxBus.beginBlock(frames);
    for (const VoiceId id : registry.activeVoiceIds())
        if (const Status status = renderLoop(loops[id], context); !status.ok())
            return status;
    fxBus.mixReverbReturnIntoOutput(outputLeft, outputRight, frames);

    const double* const dryGains = dry.nextGains(frames);
    const double* const wetGains = wet.nextGains(frames);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        // By now the output holds the loops and the reverb return. The dry path takes the scaled
        // input, so the input level acts on it too.
        outputLeft[frame] = dryGains[frame] * scaledLeft[frame] + wetGains[frame] * outputLeft[frame];
        outputRight[frame] = dryGains[frame] * scaledRight[frame] + wetGains[frame] * outputRight[frame];
    }
    timelineSample.store(now() + frames, std::memory_order_relaxed);
    return StatusCode::Ok;
}

// All loops share loopOutput, so a loop's samples must be saved, tapped and summed before the next
// loop overwrites them.
Status EngineCore::renderLoop(EngineLoop& loop, const Engine::DeinterleavedProcessContext& context) {
    const std::uint32_t frames = context.frames;
    const StereoBlock& recordInput = routing.recordInput(loop.id());
    double* const left = loopOutput.left.data();
    double* const right = loopOutput.right.data();

    loop.voice.setTimelineStartSample(now());
    const Status status = loop.voice.processBlock({.inputLeft = scaledInput.left.data(),
                                                   .inputRight = scaledInput.right.data(),
                                                   .recordInputLeft = recordInput.left.data(),
                                                   .recordInputRight = recordInput.right.data(),
                                                   .outputLeft = left,
                                                   .outputRight = right,
                                                   .frames = frames});
    if (!status.ok())
        return status;

    // routing.processBlock() has already run for this block, so what is saved here can reach it
    // only in a later one.
    routing.saveDelayedSource(loop.id(), now(), frames, left, right);
    fxBus.tapPostOutput(loop.id(), left, right, frames);
    addScaled(left, 1.0, context.outputLeft, frames);
    addScaled(right, 1.0, context.outputRight, frames);
    // Stamped with the first sample after the block. The registry refuses a position that is not
    // finite, and the previous one then stays published.
    registry.setSavedPosition(loop.handle, loop.voice.displayHeadPositionSeconds(), now() + frames);
    return StatusCode::Ok;
}

void EngineCore::runDueCommands(std::uint32_t frames) {
    for (const VoiceId id : registry.activeVoiceIds())
        loops[id].queuedWindow.store({}, std::memory_order_relaxed);

    // A command that fails must not cost the block, so its status is only kept for whoever asks.
    const auto executeScheduledCommand = [](const ScheduledCommand& command, std::uint32_t frameOffset, void* user) {
        auto& core = *static_cast<EngineCore*>(user);
        const Status status = core.dispatchScheduledCommand(command, frameOffset);
        // Keeps the first failure of the block: Ok, InvalidVoiceId, InvalidArgument leaves
        // InvalidVoiceId.
        if (core.commandDispatchStatus.ok())
            core.commandDispatchStatus = status;
    };
    commandDispatchStatus = StatusCode::Ok;
    scheduler.executeScheduledCommandsForBlock(now(), frames, executeScheduledCommand, this);
}

Status EngineCore::dispatchScheduledCommand(const ScheduledCommand& command, std::uint32_t frameOffset) {
    // Also guards the index below: kInvalidVoiceId and any id past the last slot fail here.
    if (!registry.getHandleForVoiceId(command.voiceId).ok())
        return StatusCode::InvalidVoiceId;

    EngineLoop& loop = loops[command.voiceId];
    // Commands run before any loop renders, so the voice setters are called ahead of the whole
    // block; frameOffset serves only to time the window event.
    switch (command.type) {
    case ScheduledCommandType::SetRecordEnabled:
        loop.voice.setRecordEnabled(command.flag());
        break;
    case ScheduledCommandType::SetPlaybackEnabled:
        loop.voice.setPlaybackEnabled(command.flag());
        break;
    case ScheduledCommandType::CutToPositionAndRate:
        loop.voice.cutToPositionAndRate(command.positionSeconds, command.playbackRate);
        break;
    case ScheduledCommandType::ExtendLoop:
    case ScheduledCommandType::CopyLoop:
        updateEditingTable(loop);
        return editing.executeScheduledCommand(command);
    case ScheduledCommandType::SetLoopBoundaries:
        return dispatchWindowChange(loop, command, frameOffset);
    }
    return StatusCode::Ok;
}

Status EngineCore::dispatchWindowChange(EngineLoop& loop, const ScheduledCommand& command, std::uint32_t frameOffset) {
    if (const Status status = moveWindow(loop, toSpan(command.loopStartSeconds, command.loopEndSeconds)); !status.ok())
        return status;
    // The event follows only a successful move. QueueOverflow here means that the event was lost,
    // not that the window stayed put.
    const bool emitted =
        scheduler.emitEvent({EventType::LoopBoundariesChanged, loop.id(), frameOffset, now() + frameOffset});
    return emitted ? StatusCode::Ok : StatusCode::QueueOverflow;
}

std::optional<std::uint32_t> EngineCore::toFrames(double seconds) const {
    const double frames = std::round(seconds * sampleRate);
    // Negated so that NaN fails the test, and made before the cast, which is undefined for values
    // out of range. At 48000 Hz, 0.50001 s is 24000.48 frames and gives 24000.
    if (!(seconds >= 0.0 && frames <= std::numeric_limits<std::uint32_t>::max()))
        return std::nullopt;
    return static_cast<std::uint32_t>(frames);
}

FrameSpan EngineCore::toSpan(double startSeconds, double endSeconds) const {
    const auto start = toFrames(startSeconds);
    const auto end = toFrames(endSeconds);
    // One unusable time empties the whole span.
    return start && end ? FrameSpan{*start, *end} : FrameSpan{};
}

double EngineCore::referenceSeconds(const EngineLoop& loop, double fraction) const {
    const FrameSpan reference = loop.referenceSpan();
    // For a reference span of frames 48000 to 144000 at 48000 Hz, 0.25 gives 1 + 0.25 x 2 = 1.5 s;
    // 1.7 is taken as 1 and gives 3 s.
    return toSeconds(reference.start) + std::clamp(fraction, 0.0, 1.0) * toSeconds(reference.length());
}

void EngineCore::savePosition(const EngineLoop& loop, double seconds) {
    registry.setSavedPosition(loop.handle, seconds, now());
}

void EngineCore::updateEditingTable(const EngineLoop& loop) {
    const FrameSpan window = loop.window();
    const FrameSpan recorded = loop.recordedSpan();
    editing.setLoopRegion(loop.id(), window.start, window.end);
    editing.setRecordedBounds(loop.id(), recorded.start, recorded.end);
}

Status EngineCore::moveWindow(EngineLoop& loop, FrameSpan window) {
    updateEditingTable(loop);
    // The voice decides first. If it refuses, the table keeps the window it was given just above,
    // not the refused one.
    if (const Status status = loop.voice.setLoopBoundariesFrames(window.start, window.end); !status.ok())
        return status;
    return editing.setLoopBoundaries(loop.id(), window.start, window.end);
}

void EngineCore::discardQueuedWindows(EngineLoop& loop) {
    scheduler.discardCommandsIf([&](const ScheduledCommand& command) {
        // With now() at 1024, a window change due at 1024 or earlier goes and one due at 1025
        // stays, as do other loops' commands and other types.
        return command.voiceId == loop.id() && command.type == ScheduledCommandType::SetLoopBoundaries &&
               command.targetSample <= now();
    });
    loop.queuedWindow.store({}, std::memory_order_relaxed);
}

} // namespace vorn
