/*
 * Records the key actions of each tile and plays them back in time. The events of all patterns
 * share one list, in which each pattern owns a run, sorted by time, that firstEvent and eventCount
 * describe; adding or erasing events shifts the runs behind, so setEventCount must follow.
 * Recording is armed first, and the first action starts its clock. Stopping settles the length,
 * and advance then hands out the events as they fall due. Recording never grows the list, since it
 * runs on the audio thread.
 */
#include "grid/PatternBank.h"

#include "grid/GridLayout.h"
#include "grid/PatternDebug.h"

#include <cmath>

namespace vorn::monome {
namespace {

// An event this close to the end of a block belongs to that block.
constexpr double kEventToleranceSeconds = 1e-6;

} // namespace

PatternBank::PatternBank(const StoredPatterns& stored) {
    patterns.reserve(kMaxTiles);
    for (const auto& [tile, source] : stored) {
        if (source.events.empty())
            continue;
        // Must come before the insert: a new pattern takes the present end of the list as its
        // first event.
        auto& pattern = patternOf(tile);
        const auto first = events.insert(events.end(), source.events.begin(), source.events.end());
        // Stable, so events at the same time keep their stored order, such as a note's end before
        // its next start.
        std::ranges::stable_sort(first, events.end(), {}, &MonomePatternEvent::timeSeconds);
        pattern.eventCount = source.events.size();
        // A stored length of 2 s with a last event at 2.5 s becomes 2.5 s, so no event lies beyond
        // the end.
        pattern.durationSeconds = std::max({source.durationSeconds, events.back().timeSeconds, kMinPatternSeconds});
    }

    // Growing and shrinking, unlike reserving, brings the pages into memory before the audio thread needs them.
    const std::size_t used = events.size();
    events.resize(used + kSpareEvents);
    // Shrinking keeps the capacity, which leaves kSpareEvents places for recording.
    events.resize(used);
}

StoredPatterns PatternBank::toStored() const {
    StoredPatterns stored;
    for (const auto& pattern : patterns)
        if (const auto own = eventsOf(pattern); !own.empty() && pattern.durationSeconds > 0.0)
            stored[pattern.tile] = {pattern.durationSeconds, {own.begin(), own.end()}};
    return stored;
}

void PatternBank::toggleRecording(int tile, double nowSeconds, double quantumSeconds) {
    auto& pattern = patternOf(tile);
    if (!pattern.recording) {
        setPlaying(pattern, false);
        // Erases the old take. It also clears `recording`, so the flag is set after it.
        stopRecording(pattern, false, quantumSeconds);
        pattern.recording = true;
        monomePatternDebugLog("menu start_pattern_record tile=", tile, " t=", nowSeconds);
        return;
    }

    // If no action came, the start is taken as now and the elapsed time is 0.
    const double elapsed = nowSeconds - pattern.recordStartSeconds.value_or(nowSeconds);
    // Rounds up to whole quanta: 1.2 s with a quantum of 0.5 s gives 3 quanta, or 1.5 s. Without a
    // quantum the elapsed time stands.
    const double length = quantumSeconds > 0.0 ? quantumSeconds * std::ceil(elapsed / quantumSeconds) : elapsed;
    pattern.durationSeconds = std::max(pattern.durationSeconds, length);
    stopRecording(pattern, true, quantumSeconds);
    monomePatternDebugLog("menu stop_pattern_record tile=", tile, " events=", pattern.eventCount,
                          " duration=", pattern.durationSeconds, " t=", nowSeconds);
}

void PatternBank::togglePlayback(int tile, double nowSeconds, double quantumSeconds) {
    auto& pattern = patternOf(tile);
    // Ends a running take without counting the time since its last event: the length is that
    // event's time, unless that is 0.
    if (pattern.recording)
        stopRecording(pattern, true, quantumSeconds);
    // A pattern without events stays stopped.
    setPlaying(pattern, !pattern.playing && pattern.eventCount > 0);
    monomePatternDebugLog("menu toggle_pattern_playback tile=", tile, " playback=", pattern.playing,
                          " recording=", pattern.recording, " events=", pattern.eventCount,
                          " duration=", pattern.durationSeconds, " t=", nowSeconds);
}

void PatternBank::recordMonomePatternAction(int tile, const MonomePatternAction& action, double nowSeconds,
                                            double quantumSeconds) {
    auto& pattern = patternOf(tile);
    // When the list is full the action is dropped, as one more insert would allocate.
    if (!pattern.recording || !std::isfinite(nowSeconds) || events.size() == events.capacity())
        return;

    pattern.recordStartSeconds = pattern.recordStartSeconds.value_or(nowSeconds);
    const double raw = std::max(nowSeconds - *pattern.recordStartSeconds, 0.0);
    // Rounds to the nearest quantum: 0.6 s with a quantum of 0.25 s is 2.4 quanta, so the event
    // lands at 0.5 s.
    const double time = quantumSeconds > 0.0 ? std::round(raw / quantumSeconds) * quantumSeconds : raw;

    // A tempo change can put an action before an earlier one, and sorting afterwards would allocate.
    const auto own = eventsOf(pattern);
    // The place is after events of equal time, so a press and release rounded to the same moment
    // keep their order.
    const auto place = std::ranges::upper_bound(own, time, {}, &MonomePatternEvent::timeSeconds) - own.begin();
    events.insert(events.begin() + pattern.firstEvent + place, {time, action});
    // The insert has moved the runs of later patterns by one, and their starts are wrong until
    // this call.
    setEventCount(pattern, pattern.eventCount + 1);
    pattern.durationSeconds = std::max(pattern.durationSeconds, time);
    monomePatternDebugLog("record_action tile=", tile, " ", action, " raw=", raw, " q=", time,
                          " events=", pattern.eventCount, " duration=", pattern.durationSeconds);
}

MonomePatternState& PatternBank::patternOf(int tile) {
    const auto found = std::ranges::find(patterns, tile, &MonomePatternState::tile);
    // The constructor that takes stored patterns reserves kMaxTiles entries, so there adding one
    // moves none of the others.
    return found != patterns.end()
               ? *found
               : patterns.emplace_back(MonomePatternState{.tile = tile, .firstEvent = events.size()});
}

std::span<const MonomePatternEvent> PatternBank::eventsOf(const MonomePatternState& pattern) const {
    return std::span(events).subspan(pattern.firstEvent, pattern.eventCount);
}

// Rebuilds the starts by adding up the counts, which works because patterns and runs are in the
// same order: counts of 3, 0 and 5 give starts of 0, 3 and 3.
void PatternBank::setEventCount(MonomePatternState& pattern, std::size_t count) {
    pattern.eventCount = count;
    std::size_t next = 0;
    for (auto& each : patterns) {
        each.firstEvent = next;
        next += each.eventCount;
    }
}

void PatternBank::stopRecording(MonomePatternState& pattern, bool keep, double quantumSeconds) {
    if (!keep) {
        const auto first = events.begin() + pattern.firstEvent;
        events.erase(first, first + pattern.eventCount);
        setEventCount(pattern, 0);
    }
    // A take whose only event is at 0 has no length of its own and lasts one quantum. Without a
    // quantum, the minimum on the next line applies.
    const double length = pattern.durationSeconds > 0.0 ? pattern.durationSeconds : quantumSeconds;
    pattern.durationSeconds = pattern.eventCount > 0 ? std::max(length, kMinPatternSeconds) : 0.0;
    pattern.recording = false;
    pattern.recordStartSeconds.reset();

    monomePatternDebugLog("record_stop tile=", pattern.tile, " keep=", keep, " events=", pattern.eventCount,
                          " duration=", pattern.durationSeconds);
    for (std::size_t index = 0; const auto& event : eventsOf(pattern))
        monomePatternDebugLog("record_event tile=", pattern.tile, " idx=", index++, " t=", event.timeSeconds, " ",
                              event.action);
}

// Starting and stopping both rewind, so playback begins at the first event each time.
void PatternBank::setPlaying(MonomePatternState& pattern, bool playing) {
    pattern.playing = playing;
    pattern.playbackPositionSeconds = 0.0;
    pattern.nextEventIndex = 0;
}

std::span<const MonomePatternEvent> PatternBank::advance(MonomePatternState& pattern, Allowance& left) const {
    const double start = pattern.playbackPositionSeconds;
    // Goes no further than the pattern's end and leaves the rest of the time in `left`: at 1.9 s
    // of 2 s with 0.25 s to go, the step is 0.1 s and 0.15 s remains for another call.
    const double step = std::min(left.seconds, pattern.durationSeconds - start);
    const double end = start + step;
    left.seconds -= step;

    const auto ahead = eventsOf(pattern).subspan(pattern.nextEventIndex);
    const std::span reached(ahead.begin(), std::ranges::upper_bound(ahead, end + kEventToleranceSeconds, {},
                                                                    &MonomePatternEvent::timeSeconds));
    // The allowance may cover fewer events than were reached. The position still moves on, but the
    // index stops after the last one handed out, so the others come first in the next call.
    const auto due = reached.first(std::min(reached.size(), left.events));
    left.events -= due.size();
    for (const auto& event : due)
        monomePatternDebugLog("playback_queue tile=", pattern.tile, " ", event.action, " evt=", event.timeSeconds,
                              " start=", start, " end=", end, " cursor=", start);

    // The pattern starts over only once all reached events are handed out. Until then it waits at
    // its end, where the step is 0, and no event is lost to the wrap.
    const bool wraps = due.size() == reached.size() && end >= pattern.durationSeconds - kEventToleranceSeconds;
    pattern.playbackPositionSeconds = wraps ? 0.0 : end;
    pattern.nextEventIndex = wraps ? 0 : pattern.nextEventIndex + due.size();
    return due;
}

} // namespace vorn::monome
