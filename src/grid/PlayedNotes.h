#pragma once

#include "engine/Engine.h"

#include <algorithm>
#include <vector>

namespace vorn::monome {

/// The notes that keyboard keys are holding, each with the loop that it was started on: a tile may have moved on to
/// another loop by the time its key comes up.
class PlayedNotes {
public:
    struct Note {
        int tile;
        std::uint8_t midiNote;
        VoiceHandle loop;

        bool operator==(const Note&) const = default;
    };

    explicit PlayedNotes(Engine& engineToPlay) : engine(engineToPlay) { notes.reserve(kCapacity); }

    void add(const Note& note) {
        if (notes.size() < kCapacity && std::ranges::find(notes, note) == notes.end())
            notes.push_back(note);
    }

    /// Ends and forgets the notes that match. False when there were none.
    template <typename Matches>
    bool releaseIf(Matches&& matches) {
        for (const Note& note : notes)
            if (matches(note))
                engine.noteOff(note.loop, note.midiNote);
        return std::erase_if(notes, matches) > 0;
    }

private:
    static constexpr std::size_t kCapacity = 256;

    Engine& engine;
    std::vector<Note> notes;
};

} // namespace vorn::monome
