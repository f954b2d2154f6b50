/*
 * Works out the limits of a loop's parameters and keeps lengths within them.
 */
#include "panel/rules/Ranges.h"

namespace vorn::panel {

ParameterRange loopParameterRange(ParameterId id, const ImportLoopParams& params, double allocationSeconds) {
    // In a 10 s buffer, a start at 4 s leaves lengths up to 6 s; a start at the very end still
    // leaves the minimum.
    if (id == ParameterId::LoopLength)
        return {kMinLoopLengthSeconds,
                std::max(allocationSeconds - std::max(params.loopStartSeconds, 0.0), kMinLoopLengthSeconds)};
    if (id == ParameterId::LoopStart)
        return {0.0, std::max(allocationSeconds - std::max(params.loopLengthSeconds, kMinLoopLengthSeconds), 0.0)};
    return parameterSpec(id).range;
}

// Clamps after rounding, which could itself pass a bound.
double roundShortLoopLength(double lengthSeconds, ParameterRange range) {
    return clampToRange(isShortLoop(lengthSeconds) ? std::round(lengthSeconds * 1000.0) / 1000.0 : lengthSeconds,
                        range);
}

} // namespace vorn::panel
