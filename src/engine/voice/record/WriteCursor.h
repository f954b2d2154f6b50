#pragma once

#include "engine/voice/LoopBuffer.h"

#include <cmath>

namespace vorn {

// Hermite reads two frames ahead; writing behind them keeps a pass from hearing itself.
inline constexpr int kWriteLagFrames = 8;

/// Where the next recorded frame goes. It trails the read head, but moves in whole frames of its own, so that a steady
/// pass leaves no gap and no overlap.
class WriteCursor {
public:
    /// Jumps to its place behind the head after a cut or a turn, and otherwise stays where the last write left it.
    void follow(double readPhase, double headRate, FrameSpan newRegion) {
        if (newRegion != region) {
            region = newRegion;
            lapFrames = 0.0;
        }
        const double headDirection = headRate >= 0.0 ? 1.0 : -1.0;
        const double target = wrapIntoSpan(readPhase - kWriteLagFrames * headDirection, region);
        const double apart = std::abs(target - wrappedPosition());
        if (headDirection != direction || std::min(apart, region.length() - apart) > kMostDriftFrames) {
            position = target;
            lapFrames = 0.0;
            direction = headDirection;
        }
    }

    /// The frame to write now.
    std::uint32_t next() {
        const auto index = static_cast<std::uint32_t>(wrappedPosition());
        position += direction;
        return index;
    }

private:
    static constexpr double kMostDriftFrames = 2.0;

    double wrappedPosition() {
        const double guess = position - lapFrames;
        const double wrapped = wrapIntoSpan(guess, region);
        if (wrapped != guess)
            lapFrames = std::round(position - wrapped);
        return wrapped;
    }

    FrameSpan region;
    double position = 0.0;
    double lapFrames = 0.0; ///< The whole laps of the region in `position`, which spare a division in every frame.
    double direction = 0.0; ///< 1 or -1, and 0 before the first write.
};

} // namespace vorn
