/*
 * Keeps numbered metros under a mutex and, on each poll, collects the ticks that are due before
 * calling back outside the lock.
 */
#include "script/MetroScheduler.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zelk {

MetroScheduler::MetroScheduler(TimeSource timeSource) : now(std::move(timeSource)) {}

void MetroScheduler::start(int index, double periodSeconds, int count, int stage) {
    // The negated test refuses NaN too.
    if (!(periodSeconds > 0.0))
        return;

    const auto period = toWaitingTime(periodSeconds);
    const std::scoped_lock lock(mutex);
    // Starting an index that is already running replaces its metro.
    metros[index] = {period, count, std::max(stage, 0), now() + period};
}

void MetroScheduler::stop(int index) {
    const std::scoped_lock lock(mutex);
    metros.erase(index);
}

void MetroScheduler::clear() {
    const std::scoped_lock lock(mutex);
    metros.clear();
}

void MetroScheduler::poll(const Tick& tick) {
    std::vector<std::pair<int, std::int64_t>> due;
    {
        const std::scoped_lock lock(mutex);
        const auto time = now();
        for (auto& [index, metro] : metros) {
            for (int ticks = 0; ticks < kMaxTicksPerPoll && metro.active && metro.nextTickTime <= time; ++ticks) {
                due.emplace_back(index, metro.stage++);
                // With a count of 3 from stage 0, stages 0, 1 and 2 tick; then 3 < 3 fails and the
                // metro is erased.
                metro.active = metro.count <= 0 || metro.stage < metro.count;
                // Advancing from the planned time, not from now, keeps late polls from causing
                // drift.
                metro.nextTickTime += metro.period;
            }
        }
        std::erase_if(metros, [](const auto& entry) { return !entry.second.active; });
    }
    // A callback may start or stop metros, which would deadlock if the mutex were still held.
    for (const auto& [index, stage] : due)
        tick(index, stage);
}

} // namespace zelk
