/*
 * Derives the beat count from elapsed time since an anchor, and keeps at most one pending wake-up
 * for each clock id. Scheduling stores a wake time or a target beat, and `poll` removes and
 * reports those that have been reached. A change of tempo moves the anchor and the targets still
 * ahead. One non-recursive mutex guards this state, so code that holds it must use
 * `nowBeatsUnsafe` and not `getBeats`.
 */
#include "script/ClockScheduler.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace zelk {
namespace {

// A sync that starts exactly on a beat waits for the next one.
constexpr double kSyncMarginBeats = 1.0e-9;

} // namespace

// `anchorTime` calls the member `now`, which works because `now` is declared before it.
ClockScheduler::ClockScheduler(TimeSource timeSource) : now(std::move(timeSource)), anchorTime(now()) {}

void ClockScheduler::scheduleSleep(int id, double seconds) {
    const std::scoped_lock lock(mutex);
    events[id] = Sleep{now() + toWaitingTime(seconds)};
}

void ClockScheduler::scheduleSync(int id, double beats, double offset) {
    if (beats <= 0.0 || !std::isfinite(beats) || !std::isfinite(offset))
        return;

    const std::scoped_lock lock(mutex);
    // A new id gets a default `Sleep` here, so it counts from the current beat. A sync still
    // pending counts from its own target instead: with a target of 4 and `beats` 1, the new target
    // is 5.
    auto& event = events[id];
    const auto* pending = std::get_if<Sync>(&event);
    const double from = pending ? pending->targetBeat : nowBeatsUnsafe(now());
    event = Sync{beats, offset, nextSyncBeat(from, beats, offset)};
}

void ClockScheduler::cancel(int id) {
    const std::scoped_lock lock(mutex);
    events.erase(id);
}

void ClockScheduler::clear() {
    const std::scoped_lock lock(mutex);
    events.clear();
}

void ClockScheduler::poll(const WakeUp& wakeUp) {
    std::vector<std::pair<int, double>> due;
    {
        const std::scoped_lock lock(mutex);
        const auto time = now();
        const double beat = nowBeatsUnsafe(time);
        for (const auto& [id, event] : events) {
            if (const auto* sleep = std::get_if<Sleep>(&event); sleep && time >= sleep->wakeTime)
                due.emplace_back(id, toSeconds(time));
            else if (const auto* sync = std::get_if<Sync>(&event); sync && beat >= sync->targetBeat)
                due.emplace_back(id, beat);
        }
        // Erased before the callbacks run, so a wake-up that a callback schedules for the same id
        // survives. The callbacks can schedule at all because the mutex has been released by then.
        for (const auto& [id, value] : due)
            events.erase(id);
    }
    for (const auto& [id, value] : due)
        wakeUp(id, value);
}

double ClockScheduler::getTempo() const {
    const std::scoped_lock lock(mutex);
    return tempo;
}

double ClockScheduler::getBeatSec() const {
    return kSecondsPerMinute / getTempo();
}

void ClockScheduler::setTempo(double bpm) {
    // Written as a negation so that NaN is refused too.
    if (!(bpm > 0.0))
        return;

    const std::scoped_lock lock(mutex);
    const auto time = now();
    // Must come before the new anchor time and tempo are stored, since it reads the old ones.
    // After 3 seconds at 120 bpm from beat 0 the anchor becomes beat 6, and counting goes on from
    // there.
    anchorBeat = nowBeatsUnsafe(time);
    anchorTime = time;
    tempo = std::min(bpm, kMaxBpm);

    // A sync whose beat has come since the last poll keeps it, or a tempo ramp would drop beats.
    for (auto& [id, event] : events)
        if (auto* sync = std::get_if<Sync>(&event); sync && sync->targetBeat > anchorBeat)
            sync->targetBeat = nextSyncBeat(anchorBeat, sync->beats, sync->offset);
}

double ClockScheduler::getBeats() const {
    const std::scoped_lock lock(mutex);
    return nowBeatsUnsafe(now());
}

void ClockScheduler::startInternal() {
    const std::scoped_lock lock(mutex);
    running = true;
    anchorTime = now();
    anchorBeat = 0.0;
}

void ClockScheduler::stopInternal() {
    const std::scoped_lock lock(mutex);
    running = false;
}

bool ClockScheduler::isRunning() const {
    const std::scoped_lock lock(mutex);
    return running;
}

void ClockScheduler::setSourceInternal() {
    const std::scoped_lock lock(mutex);
    source = Source::Internal;
}

void ClockScheduler::setSourceMidi() {
    const std::scoped_lock lock(mutex);
    source = Source::Midi;
}

double ClockScheduler::nextSyncBeat(double from, double beats, double offset) {
    if (!(beats > 0.0))
        return from;

    const double earliest = from + kSyncMarginBeats;
    const double multiple = std::ceil(earliest / beats) * beats;
    // A very small `beats` can make the division overflow to infinity.
    if (!std::isfinite(multiple))
        return earliest;

    // Reducing a negative offset to less than one period means that one added period is always
    // enough. From 3.9 with `beats` 1 and offset -2.25, the multiple is 4 and the reduced offset
    // -0.25. The target 3.75 is already past, so the result is 4.75.
    const double target = multiple + (offset < 0.0 ? std::fmod(offset, beats) : offset);
    return std::max(target < earliest ? target + beats : target, 0.0);
}

double ClockScheduler::nowBeatsUnsafe(std::chrono::nanoseconds time) const {
    // While stopped the beat is 0, so syncs with a later target wait, but sleeps still come due.
    return running ? anchorBeat + toSeconds(time - anchorTime) * tempo / kSecondsPerMinute : 0.0;
}

} // namespace zelk
