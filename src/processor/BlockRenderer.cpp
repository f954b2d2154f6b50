/*
 * Renders a host block in slices, stopping within each at the frames where something must happen.
 * render hands the block's MIDI to notes, then the adapter calls renderSlice for one stretch after
 * another. That steps the engine to each note, threshold crossing or chain hand-over, and acts
 * there before going on. followTransport works apart from this, comparing the host's play state
 * with the one it saw last.
 */
#include "processor/BlockRenderer.h"

#include <cmath>

namespace vorn {

BlockRenderer::BlockRenderer(Engine& loopEngine, const LoopSlots& loopSlots, RecordingControl& recordingControl)
    : engine(loopEngine), slots(loopSlots), recording(recordingControl) {}

int BlockRenderer::prepare(double hostSampleRate) {
    adapter.prepare(hostSampleRate);
    return adapter.latencyHostFrames();
}

void BlockRenderer::followTransport(std::optional<bool> hostIsPlaying) {
    const std::optional<bool> before = std::exchange(transportPlaying, hostIsPlaying);
    // Acts on a change between two known states, so the first report after an unknown one merely
    // sets the baseline.
    if (!before || !hostIsPlaying || before == hostIsPlaying)
        return;
    for (const LoopSlot& slot : slots)
        if (slot.applied.params.dawSyncEnabled && engine.getPlaybackEnabled(slot.handle).value != *hostIsPlaying)
            engine.commandLoop(slot.handle,
                               *hostIsPlaying ? Engine::LoopCommand::PlayOn : Engine::LoopCommand::PlayOff);
}

void BlockRenderer::render(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) {
    notes.beginBlock(midi, buffer.getNumSamples(), adapter.inputLatencyHostFrames());
    adapter.process({buffer.getArrayOfWritePointers(), static_cast<std::size_t>(buffer.getNumChannels())},
                    buffer.getNumSamples(), [this](const Slice& slice) { renderSlice(slice); });
    // Played after the last slice, so these take effect from the next block on.
    while (const auto overflow = notes.endBlock())
        play(*overflow);
}

void BlockRenderer::renderSlice(const Slice& slice) {
    int position = 0;
    // A chain's take ends on the frame in which its loop wraps, and the next loop records from the frame that it
    // asks for, which may come first.
    const auto renderUpTo = [&](int frame) {
        while (position < frame) {
            const auto frames =
                static_cast<int>(recording.framesBeforeChainHandOver(static_cast<std::uint32_t>(frame - position)));
            // Zero frames means that the hand-over is due at this very position: nothing is
            // rendered, but handOverChainAfter must still run for the loop to move on.
            if (frames > 0)
                engine.processBlock({slice.input[0] + position, slice.input[1] + position, slice.output[0] + position,
                                     slice.output[1] + position, static_cast<std::uint32_t>(frames)});
            position += frames;
            recording.handOverChainAfter(static_cast<std::uint32_t>(frames));
        }
    };
    std::optional<int> thresholdFrame = findThresholdFrame(slice);
    // With the threshold at 300 and a note at 500, frames 0 to 299 are rendered, the recording
    // starts, 300 to 499 follow, and then the note plays. On a tie the recording starts first.
    // Clearing the frame limits this to once per slice.
    const auto advanceTo = [&](int frame) {
        if (thresholdFrame && *thresholdFrame <= frame) {
            renderUpTo(*std::exchange(thresholdFrame, std::nullopt));
            recording.triggerPendingRecordStarts();
        }
        renderUpTo(frame);
    };

    while (const auto note = notes.takeBefore(slice.hostEnd)) {
        advanceTo(slice.engineFrameAt(note->hostFrame));
        play(*note);
    }
    advanceTo(slice.frames);
    recording.drainEngineEventsForRecordChain();
}

std::optional<int> BlockRenderer::findThresholdFrame(const Slice& slice) const {
    const std::optional<double> level = recording.awaitedInputLevel();
    // Without an awaited level no sample is examined. Either channel reaching the level is enough.
    for (int frame = 0; level && frame < slice.frames; ++frame)
        if (std::max(std::abs(slice.input[0][frame]), std::abs(slice.input[1][frame])) >= *level)
            return frame;
    return std::nullopt;
}

void BlockRenderer::play(const MidiNote& note) {
    for (const LoopSlot& slot : slots) {
        if (!note.matches(slot.applied.params.midiChannelMode))
            continue;
        // A note-on with velocity 0 counts as a note-off, as MIDI has it.
        if (note.velocity > 0)
            engine.noteOn(slot.handle, note.note, note.velocity);
        else
            engine.noteOff(slot.handle, note.note);
    }
}

} // namespace vorn
