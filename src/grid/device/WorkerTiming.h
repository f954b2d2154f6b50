#pragma once

#include <algorithm>
#include <chrono>

namespace vorn::monome {

using WorkerClock = std::chrono::steady_clock;

/// When LED frames are due: every 16 ms from the connection. A short delay is caught up, a long one is forgotten.
class FrameSchedule {
public:
    explicit FrameSchedule(WorkerClock::time_point start) : lastFrameTime(start), nextFrameDeadline(start + kPeriod) {}

    bool isDue(WorkerClock::time_point now) const { return now >= nextFrameDeadline; }

    /// Rounded up, so that the last fraction of a millisecond is slept through and not spun through.
    int millisecondsUntilDue(WorkerClock::time_point now) const {
        const auto left = std::max(nextFrameDeadline - now, WorkerClock::duration::zero());
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }

    /// Schedules the next frame, and returns the seconds since the previous one.
    float beginFrame(WorkerClock::time_point now) {
        const std::chrono::duration<float> elapsed = now - lastFrameTime;
        lastFrameTime = now;
        nextFrameDeadline = (now - nextFrameDeadline > kMaxCatchUp ? now : nextFrameDeadline) + kPeriod;
        return elapsed.count();
    }

private:
    static constexpr std::chrono::milliseconds kPeriod{16};
    static constexpr std::chrono::milliseconds kMaxCatchUp{80};

    WorkerClock::time_point lastFrameTime;
    WorkerClock::time_point nextFrameDeadline;
};

/// A run of failed polls: tells a hiccup from a grid that has gone.
struct PollFailures {
    static constexpr int kToleratedCount = 2;
    static constexpr std::chrono::milliseconds kGrace{250};

    /// Counts a failure. True once the grid is to be given up.
    bool add(WorkerClock::time_point now) {
        if (count++ == 0)
            firstTime = now;
        elapsed = std::chrono::floor<std::chrono::milliseconds>(now - firstTime);
        return count > kToleratedCount && elapsed >= kGrace;
    }

    int count = 0;
    WorkerClock::time_point firstTime;
    std::chrono::milliseconds elapsed{};
};

} // namespace vorn::monome
