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
    /// Where a write was going, and which way.
    struct Place {
        double position = 0.0;
        double direction = 1.0;
    };

    /// Jumps to its place behind the head after a cut or a turn, and otherwise stays where the last write left it. True
    /// when it has jumped, but not when it takes its place for the first time: `departure` then says where it was.
    bool follow(double readPhase, double headRate, FrameSpan newRegion) {
        if (newRegion != region) [[unlikely]]
            return followIntoRegion(readPhase, headRate, newRegion);
        const double headDirection = headRate >= 0.0 ? 1.0 : -1.0;
        const double target = placeBehind(readPhase, headDirection);
        const double current = wrappedPosition();
        const double apart = std::abs(target - current);
        if (headDirection == direction && std::min(apart, region.length() - apart) <= kMostDriftFrames) [[likely]]
            return false;
        return jumpTo(target, headDirection, {current, direction});
    }

    /// Where the write would go on from here. Valid once it has taken its place.
    Place place() { return {wrappedPosition(), direction}; }
    const Place& lastDeparture() const { return departure; }

    /// The frame to write now.
    std::uint32_t next() {
        const auto index = static_cast<std::uint32_t>(wrappedPosition());
        position += direction;
        return index;
    }

private:
    static constexpr double kMostDriftFrames = 2.0;

    /// A head that the window left behind has jumped, even where the new window would wrap its old place to the new.
    bool followIntoRegion(double readPhase, double headRate, FrameSpan newRegion) {
        const Place before{direction != 0.0 ? wrappedPosition() : 0.0, direction};
        region = newRegion;
        lapFrames = 0.0;
        const double headDirection = headRate >= 0.0 ? 1.0 : -1.0;
        const double target = placeBehind(readPhase, headDirection);
        // Where the old place lies outside the new window, the write leaves it however close the wrap brings the two.
        const bool stayedInside = before.position >= region.start && before.position < region.end;
        const double apart = std::abs(target - before.position);
        if (headDirection == direction && stayedInside &&
            std::min(apart, region.length() - apart) <= kMostDriftFrames) {
            // The laps counted were of the old region.
            position = before.position;
            return false;
        }
        return jumpTo(target, headDirection, before);
    }

    double placeBehind(double readPhase, double headDirection) const {
        return wrapIntoSpan(readPhase - kWriteLagFrames * headDirection, region);
    }

    bool jumpTo(double target, double headDirection, const Place& before) {
        const bool jumped = direction != 0.0;
        departure = before;
        position = target;
        lapFrames = 0.0;
        direction = headDirection;
        return jumped;
    }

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
    Place departure;
};

} // namespace vorn
