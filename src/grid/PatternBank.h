#pragma once

#include "grid/PatternAction.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace vorn::monome {

/// Shorter patterns would be replayed so often in one block as to stall the audio thread.
inline constexpr double kMinPatternSeconds = 0.001;

/// A pattern at rest, as files hold it.
struct StoredPattern {
    double durationSeconds = 0.0;
    std::vector<MonomePatternEvent> events;

    bool operator==(const StoredPattern&) const = default;
};

using StoredPatterns = std::map<int, StoredPattern>;

struct MonomePatternState {
    int tile = 0;
    bool recording = false;
    bool playing = false;
    std::optional<double> recordStartSeconds{}; ///< The time of the first action.
    double durationSeconds = 0.0;
    double playbackPositionSeconds = 0.0;
    std::size_t nextEventIndex = 0;
    std::size_t firstEvent = 0; ///< Where its events lie among those of the bank.
    std::size_t eventCount = 0;
};

/// The key patterns of all tiles. Their events share one store, sized up front, so that recording and playback never
/// allocate. It takes no lock. `quantumSeconds` is the step that recorded times snap to, or 0.
class PatternBank {
public:
    /// The room for recording that a new bank has: over an hour of four events a second.
    static constexpr std::size_t kSpareEvents = 16384;

    /// More than hands can play. A stored pattern may hold any number at one instant, which would stall the audio.
    static constexpr std::size_t kMaxEventsPerBlock = 256;

    /// *Slow*. The patterns are put in time order and made long enough for their events; they do not play.
    explicit PatternBank(const StoredPatterns& stored = {});

    /// *Slow*. The patterns that have events and a length, a recording under way included.
    StoredPatterns toStored() const;

    /// The record key: discards the tile's pattern and starts a new one, or ends the one being recorded.
    void toggleRecording(int tile, double nowSeconds, double quantumSeconds);
    /// The play key. It ends a recording at its last event.
    void togglePlayback(int tile, double nowSeconds, double quantumSeconds);
    /// Does nothing unless the tile is recording and the store has room.
    void recordMonomePatternAction(int tile, const MonomePatternAction& action, double nowSeconds,
                                   double quantumSeconds);

    /// Moves every playing pattern on by a block, calling `apply(tile, event)` for each event in it. A pattern stops
    /// when `canPlay(tile)` is false. Its events beyond `kMaxEventsPerBlock` come late, but none is lost.
    template <typename CanPlay, typename Apply>
    void processMonomePatternPlayback(double blockSeconds, CanPlay&& canPlay, Apply&& apply) {
        for (auto& pattern : patterns) {
            if (pattern.playing && !canPlay(pattern.tile))
                setPlaying(pattern, false);
            for (Allowance left{blockSeconds, kMaxEventsPerBlock}; pattern.playing && !left.isSpent();)
                for (const auto& event : advance(pattern, left))
                    apply(pattern.tile, event);
        }
    }

    auto playingCount() const { return std::ranges::count_if(patterns, &MonomePatternState::playing); }
    std::span<const MonomePatternState> states() const { return patterns; }

    std::size_t eventCount() const { return events.size(); }
    /// *Slow*. Assigning a bank of up to this many events to this one then allocates nothing.
    void reserve(std::size_t count) { events.reserve(count); }
    std::size_t capacity() const { return events.capacity(); }

private:
    static constexpr double kNegligibleSeconds = 1e-9;

    /// What a pattern may still play in this block.
    struct Allowance {
        double seconds;
        std::size_t events;

        bool isSpent() const { return !(seconds > kNegligibleSeconds) || events == 0; }
    };

    MonomePatternState& patternOf(int tile);
    std::span<const MonomePatternEvent> eventsOf(const MonomePatternState& pattern) const;
    void setEventCount(MonomePatternState& pattern, std::size_t count);
    void stopRecording(MonomePatternState& pattern, bool keep, double quantumSeconds);
    static void setPlaying(MonomePatternState& pattern, bool playing);

    /// Plays up to the end of the pattern, takes that off what is `left`, and returns the events passed.
    std::span<const MonomePatternEvent> advance(MonomePatternState& pattern, Allowance& left) const;

    /// In the order in which their events lie.
    std::vector<MonomePatternState> patterns;
    std::vector<MonomePatternEvent> events;
};

} // namespace vorn::monome
