/*
 * Turns the MIDI of each host block into notes whose frames are shifted by a delay, and hands them
 * out in order. `beginBlock` comes first, then `takeBefore` as rendering advances, then
 * `endBlock`, which stores what is left in a fixed array. Stored notes come out ahead of the next
 * block's own.
 */
#include "processor/MidiNotes.h"

#include <algorithm>
#include <span>

namespace vorn {
namespace {

constexpr int kNoteOff = 0x80;
constexpr int kNoteOn = 0x90;
constexpr std::uint8_t kMaxDataByte = 127;

std::optional<MidiNote> parseNote(const juce::MidiMessageMetadata& message) {
    if (message.numBytes < 3 || message.data[1] > kMaxDataByte)
        return std::nullopt;
    const int kind = message.data[0] & 0xF0;
    if (kind != kNoteOn && kind != kNoteOff)
        return std::nullopt;
    // Status 0x93 gives a note-on for channel 4. A note-on with velocity 0 comes out the same as a
    // note-off.
    return MidiNote{.hostFrame = message.samplePosition,
                    .channel = (message.data[0] & 0x0F) + 1,
                    .note = message.data[1],
                    .velocity = kind == kNoteOn ? std::min(message.data[2], kMaxDataByte) : std::uint8_t{0}};
}

} // namespace

void MidiNotes::beginBlock(const juce::MidiBuffer& midi, int hostFrames, int delayFrames) {
    // This needs the previous block's length, so it runs before `blockFrames` is replaced: a note
    // kept at frame 500 of a 480-frame block is now due at frame 20.
    for (MidiNote& note : std::span(carried).first(carriedCount))
        note.hostFrame -= blockFrames;
    next = midi.begin();
    last = midi.end();
    blockFrames = hostFrames;
    delay = delayFrames;
}

std::optional<MidiNote> MidiNotes::takeBefore(int hostFrame) {
    const bool fromEarlierBlock = carriedCount > 0;
    const std::optional<MidiNote> note = fromEarlierBlock ? carried.front() : peekBlock();
    if (!note || note->hostFrame >= hostFrame)
        return std::nullopt;
    if (fromEarlierBlock)
        std::shift_left(carried.begin(), carried.begin() + carriedCount--, 1);
    else
        ++next;
    return note;
}

std::optional<MidiNote> MidiNotes::endBlock() {
    while (const std::optional<MidiNote> note = peekBlock()) {
        // With the array full, this gives back the oldest stored note, which frees a place for the
        // next call.
        if (carriedCount == carried.size())
            return takeBefore(std::numeric_limits<int>::max());
        carried[carriedCount++] = *note;
        ++next;
    }
    return std::nullopt;
}

// Skips messages that are not notes but stays on the note it finds, so repeated calls return the
// same one until the caller advances `next`.
std::optional<MidiNote> MidiNotes::peekBlock() {
    for (; next != last; ++next) {
        if (std::optional<MidiNote> note = parseNote(*next)) {
            note->hostFrame = std::clamp(note->hostFrame, 0, blockFrames) + delay;
            return note;
        }
    }
    return std::nullopt;
}

} // namespace vorn
