#pragma once

#include "grid/TileAssignments.h"

#include <bitset>

namespace vorn::monome {

struct MonomeTileState {
    TileMode mode = TileMode::LiveIso;
    /// A two-key gesture on this tile left that LFO of its loop running.
    bool panLfoActive = false;
    bool volumeLfoActive = false;
    bool rateLfoActive = false;

    bool hasActiveLfo() const { return panLfoActive || volumeLfoActive || rateLfoActive; }
};

/// A corner key that is down. Held for long enough, it turns the whole grid into the assign page of its tile.
struct MonomeIsoHoldState {
    static constexpr double kArmSeconds = 0.32;

    /// The bottom-row key of the tile's own loop is down too.
    struct DeleteCountdown {
        static constexpr double kSeconds = 2.0;

        bool hasRunOut(double nowSeconds) const { return nowSeconds - startSeconds >= kSeconds; }

        int loopNumber = 0;
        double startSeconds = 0.0;
    };

    bool isArmedAt(double nowSeconds) const { return nowSeconds - pressTimeSeconds >= kArmSeconds; }

    int tile = 0;
    GridKey key;
    double pressTimeSeconds = 0.0;
    std::optional<DeleteCountdown> countdown{};
};

/// For each note of each loop, the key that last started it, and so shows its envelope.
class EnvelopeBindings {
public:
    void bind(VoiceHandle loop, std::uint8_t note, GridKey key) {
        auto& voice = voices[loop.voiceId];
        if (voice.loop != loop)
            voice = {.loop = loop};
        voice.keys[note] = {true, static_cast<std::uint8_t>(key.x), static_cast<std::uint8_t>(key.y)};
    }

    std::optional<GridKey> keyOf(VoiceHandle loop, std::uint8_t note) const {
        const auto& voice = voices[loop.voiceId];
        const auto& key = voice.keys[note];
        return voice.loop == loop && key.bound ? std::optional(GridKey{key.x, key.y}) : std::nullopt;
    }

    void eraseLoop(VoiceHandle loop) { voices[loop.voiceId] = {}; }

private:
    struct Key {
        bool bound = false;
        std::uint8_t x = 0;
        std::uint8_t y = 0;
    };

    struct Voice {
        VoiceHandle loop;
        std::array<Key, kNoteCount> keys{};
    };

    std::array<Voice, kMaxLoops> voices{};
};

/// What the keys have left behind. The audio thread owns it, and publishes a copy for the LEDs.
struct GridState {
    std::array<MonomeTileState, kMaxTiles> tiles{};
    TileAssignments assignments{};
    std::optional<MonomeIsoHoldState> hold{};
    EnvelopeBindings bindings{};
};

struct GridView {
    GridState state;
    std::bitset<kMaxTiles> patternRecording;
    std::bitset<kMaxTiles> patternPlaying;
};

} // namespace vorn::monome
