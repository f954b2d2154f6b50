/*
 * Adds up the time between beginPass() and endPass(), which must be called in pairs, and prints a
 * summary once a second or more has gone by. With the switch off, both return without reading the
 * clock.
 */
#pragma once

#include "processor/WallClock.h"
#include "support/DebugSwitch.h"

#include <cstdio>

namespace vorn::ui {

/// With "VORN_DEBUG_UI_TIMING", says once a second on standard error what mirroring the loops has cost.
class SnapshotTiming {
public:
    void beginPass() {
        if (enabled)
            passStartSeconds = systemWallClockSeconds();
    }

    void endPass(std::size_t loops) {
        if (!enabled)
            return;
        const double nowSeconds = systemWallClockSeconds();
        ++tally.passes;
        tally.snapshots += loops;
        tally.seconds += nowSeconds - passStartSeconds;
        if (nowSeconds - tally.sinceSeconds < 1.0)
            return;

        // The mean is per loop, not per pass: 60 passes over 4 loops in 0.012 seconds make 0.05
        // ms.
        const double meanMs = tally.snapshots > 0 ? 1000.0 * tally.seconds / static_cast<double>(tally.snapshots) : 0.0;
        std::fprintf(stderr, "[UIDBG_SNAPSHOT reconcile=%llu snapshots=%llu avgSnapshotMs=%.3f loops=%zu]\n",
                     tally.passes, tally.snapshots, meanMs, loops);
        // A fresh Tally also reads the clock again, which starts the next interval.
        tally = {};
    }

private:
    struct Tally {
        unsigned long long passes = 0;
        unsigned long long snapshots = 0;
        double seconds = 0.0;
        double sinceSeconds = systemWallClockSeconds();
    };

    const bool enabled = isDebugSwitchOn("VORN_DEBUG_UI_TIMING");
    double passStartSeconds = 0.0;
    Tally tally;
};

} // namespace vorn::ui
