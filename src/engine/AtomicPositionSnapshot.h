#pragma once

#include <atomic>
#include <cstdint>

namespace vorn {

struct SavedPosition {
    double positionSeconds = 0.0;
    std::uint64_t timelineSample = 0; ///< When the playhead was there.
};

/// A sequence lock around a position: one writer that never waits, and readers on any thread.
class AtomicPositionSnapshot {
public:
    void reset() { store(0.0, 0); }

    void store(double newPositionSeconds, std::uint64_t newTimelineSample) {
        const auto stable = sequence.load(std::memory_order_relaxed);
        sequence.store(stable + 1, std::memory_order_relaxed);
        timelineSample.store(newTimelineSample, std::memory_order_release);
        positionSeconds.store(newPositionSeconds, std::memory_order_release);
        sequence.store(stable + 2, std::memory_order_release);
    }

    SavedPosition load() const {
        for (;;) {
            const auto before = sequence.load();
            const SavedPosition position{positionSeconds.load(), timelineSample.load()};
            if (before % 2 == 0 && sequence.load() == before)
                return position;
        }
    }

private:
    std::atomic<std::uint64_t> sequence{0}; ///< Odd during a write.
    std::atomic<double> positionSeconds{0.0};
    std::atomic<std::uint64_t> timelineSample{0};
};

} // namespace vorn
