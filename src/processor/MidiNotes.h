#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <optional>

namespace vorn {

struct MidiNote {
    int hostFrame = 0;
    int channel = 1; ///< 1 to 16
    std::uint8_t note = 0;
    std::uint8_t velocity = 0; ///< 0 for a note-off.

    bool matches(int midiChannelMode) const { return midiChannelMode == 1 || midiChannelMode - 1 == channel; }
};

/// The notes of the host's blocks, in order, each held back by as long as the rate converter holds back the audio.
/// Audio thread.
class MidiNotes {
public:
    /// `midi` must outlive the block.
    void beginBlock(const juce::MidiBuffer& midi, int hostFrames, int delayFrames);

    /// Takes the next note, if it is due before this frame of the block.
    std::optional<MidiNote> takeBefore(int hostFrame);

    /// Keeps the notes that are not due yet for the next block. One that there is no room for is given back, to be
    /// played early rather than lost: call until the result is empty.
    std::optional<MidiNote> endBlock();

private:
    std::optional<MidiNote> peekBlock();

    std::array<MidiNote, 256> carried;
    std::size_t carriedCount = 0;
    juce::MidiBufferIterator next;
    juce::MidiBufferIterator last;
    int blockFrames = 0;
    int delay = 0;
};

} // namespace vorn
