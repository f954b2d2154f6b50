#pragma once

#include "processor/control/ControlState.h"

namespace vorn {

/// The fraction of a 4/4 bar to which loop lengths, reset intervals and the grid's key patterns snap while a
/// quantise resolution is set.
class BeatGrid {
public:
    static constexpr double kLongestLengthSeconds = 600.0;

    explicit BeatGrid(const RuntimeGlobalUiState& global);

    bool isOn() const { return gridSeconds > 0.0; }
    double quantizeGridSeconds() const { return gridSeconds; }

    double toBeats(double seconds) const { return seconds / beatSeconds; }
    double toSeconds(double beats) const { return beats * beatSeconds; }

    /// The nearest multiple of the grid, and at least one.
    double quantizeLengthSeconds(double seconds) const;

    /// The same, except that half a grid step or less is 0, which turns the reset off.
    double quantizeResetEverySeconds(double seconds) const;

private:
    double beatSeconds;
    double gridSeconds;
};

} // namespace vorn
