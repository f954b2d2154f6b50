#pragma once

#include "script/HostRecords.h"
#include "script/TimeSource.h"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <variant>

namespace zelk {

/// Counts beats, and remembers when each waiting clock coroutine is to wake. Any thread.
class ClockScheduler {
public:
    /// Takes a clock's id, and the time in seconds (after a sleep) or the beat count (after a sync).
    using WakeUp = std::function<void(int id, double value)>;

    /// Faster tempos are held to this one, so that the beat count keeps its precision.
    static constexpr double kMaxBpm = 1.0e6;

    explicit ClockScheduler(TimeSource timeSource = steadyTime);

    /// An id has one wake-up at most: a new one replaces it.
    void scheduleSleep(int id, double seconds);
    /// Does nothing unless `beats` is positive and both numbers are finite.
    void scheduleSync(int id, double beats, double offset);
    void cancel(int id);
    void clear();

    /// Calls back for every wake-up that is due, in the order the clocks were started, with no lock held.
    void poll(const WakeUp& wakeUp);

    double getTempo() const;
    double getBeatSec() const;
    /// The beat count carries on without a jump. A tempo that is not positive is ignored.
    void setTempo(double bpm);
    /// Zero while stopped.
    double getBeats() const;

    /// Counts from beat 0 again.
    void startInternal();
    void stopInternal();
    bool isRunning() const;

    /// The source is only remembered: timing is always internal.
    void setSourceInternal();
    void setSourceMidi();

    /// The next multiple of `beats` after `from`, moved by `offset`, and on by whole periods if that is already past.
    static double nextSyncBeat(double from, double beats, double offset);

private:
    enum class Source { Internal, Midi };

    struct Sleep {
        std::chrono::nanoseconds wakeTime;
    };
    struct Sync {
        double beats;
        double offset;
        double targetBeat;
    };
    using Event = std::variant<Sleep, Sync>;

    /// The caller holds the mutex.
    double nowBeatsUnsafe(std::chrono::nanoseconds time) const;

    const TimeSource now;
    mutable std::mutex mutex;
    std::map<int, Event> events;
    std::chrono::nanoseconds anchorTime; ///< The last start or change of tempo.
    double anchorBeat = 0.0;
    double tempo = kDefaultBpm;
    bool running = true;
    Source source = Source::Internal;
};

} // namespace zelk
