#pragma once

#include "processor/control/ParameterTable.h"

namespace vorn::panel {

using control::ParameterId;

/// Up to here a loop's length is shown, typed and stepped in milliseconds, and has a part of a drag to itself.
inline constexpr double kShortLoopSeconds = 2.0;

constexpr bool isShortLoop(double lengthSeconds) {
    return lengthSeconds <= kShortLoopSeconds + 1e-9;
}

constexpr bool isWindowParameter(ParameterId id) {
    return id == ParameterId::LoopStart || id == ParameterId::LoopLength;
}

/// A loop's start and length leave room for each other in its buffer; every other range is the table's.
ParameterRange loopParameterRange(ParameterId id, const ImportLoopParams& params, double allocationSeconds);

/// The length within `range`, to the nearest millisecond if it is short.
double roundShortLoopLength(double lengthSeconds, ParameterRange range);

} // namespace vorn::panel
