/*
 * Converts the tempo and quantise resolution into a beat length and a grid step in seconds, and
 * snaps durations to that step. Resolution 0 gives a step of 0, which means the grid is off.
 */
#include "processor/control/BeatGrid.h"

#include "processor/control/ParameterTable.h"

namespace vorn {
namespace {

constexpr double kSecondsPerMinute = 60.0;
constexpr double kBeatsByResolution[] = {0.0, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0};

double limited(double value, control::ParameterId id) {
    return std::round(clampToRange(value, parameterSpec(id).range));
}

} // namespace

BeatGrid::BeatGrid(const RuntimeGlobalUiState& global)
    : beatSeconds(kSecondsPerMinute / limited(global.lengthQuantizeBpm, control::ParameterId::QuantizeBpm)),
      gridSeconds(toSeconds(kBeatsByResolution[static_cast<std::size_t>(
          limited(global.lengthQuantizeMode, control::ParameterId::QuantizeResolution))])) {}

double BeatGrid::quantizeLengthSeconds(double seconds) const {
    const double length = std::clamp(seconds, gridSeconds, kLongestLengthSeconds);
    return isOn() ? std::min(gridSeconds * std::round(length / gridSeconds), kLongestLengthSeconds) : length;
}

double BeatGrid::quantizeResetEverySeconds(double seconds) const {
    const double interval = clampNoteResetEverySeconds(seconds);
    if (!isOn())
        return interval;
    // With a step of 0.5 s, 0.25 s becomes 0 and 0.3 s becomes 0.5 s.
    return interval <= gridSeconds / 2.0 ? 0.0 : clampNoteResetEverySeconds(quantizeLengthSeconds(interval));
}

} // namespace vorn
