#pragma once

#include "script/TimeSource.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace zelk {

/// Numbered periodic ticks. Indices and stages count from 0. Any thread.
class MetroScheduler {
public:
    using Tick = std::function<void(int index, std::int64_t stage)>;

    /// A metro that is further behind than this catches up over several polls.
    static constexpr int kMaxTicksPerPoll = 1000;

    explicit MetroScheduler(TimeSource timeSource = steadyTime);

    /// The first tick comes one period from now and the last when the stage reaches `count`, if that is positive.
    /// Does nothing unless the period is positive.
    void start(int index, double periodSeconds, int count, int stage);
    void stop(int index);
    void clear();

    /// Calls back for every tick that is due, missed ones included, with no lock held.
    void poll(const Tick& tick);

private:
    struct Metro {
        std::chrono::nanoseconds period;
        int count;
        std::int64_t stage;
        std::chrono::nanoseconds nextTickTime;
        bool active = true;
    };

    const TimeSource now;
    std::mutex mutex;
    std::map<int, Metro> metros;
};

} // namespace zelk
