/*
 * Works out what one key press does to a value. `delta` is reduced to a signed whole number of
 * steps, and the parameter decides the rule: the beat grid, fine and coarse steps for free
 * lengths, pitch for rates, semitones for frequencies, or the table's step times the full `delta`.
 * Whether lengths and reset intervals follow the grid depends on the global state, from which the
 * grid is built on each call.
 */
#include "panel/rules/Stepping.h"

#include "panel/rules/RateSteps.h"
#include "processor/control/BeatGrid.h"

namespace vorn::panel {
namespace {

using enum ParameterId;

constexpr double kShortLoopStepSeconds = 0.001;
constexpr double kTolerance = 1e-9;

double transposed(double hz, int semitones) {
    return hz * std::exp2(semitones / 12.0);
}

/// The multiple of the grid that lies `steps` on from `seconds`, and at least the first.
double alongGrid(double seconds, int steps, double gridSeconds, double longestSeconds) {
    // With a grid of 0.5 s, one step up from 1.2 s aims at 3.4 grids and gives 2.0 s. The
    // tolerance keeps rounding errors from pushing an exact multiple one further.
    const double target = std::min(seconds + steps * gridSeconds, longestSeconds) / gridSeconds;
    const double multiple = steps > 0 ? std::ceil(target - kTolerance) : std::floor(target + kTolerance);
    // Rounding up may pass the longest value, so the limit is applied again; the result then need
    // not be a multiple.
    return std::min(std::max(multiple, 1.0) * gridSeconds, longestSeconds);
}

/// By milliseconds while the loop is short, else by tenths of a second; no step passes over the knee between the two.
double steppedFreeLength(double seconds, int steps, ParameterRange range) {
    const double knee = clampToRange(kShortLoopSeconds, range);
    const double longStep = parameterSpec(LoopLength).step;
    double length = clampToRange(seconds, range);
    // One step at a time, so that the step size changes at the knee: two steps up from 1.9995 s
    // give 2.0 and then 2.1 s.
    for (int step = 0; step < std::abs(steps); ++step) {
        if (steps > 0)
            length = length < knee - kTolerance ? std::min(length + kShortLoopStepSeconds, knee) : length + longStep;
        else
            length = length > knee + kTolerance ? std::max(length - longStep, knee) : length - kShortLoopStepSeconds;
    }
    return roundShortLoopLength(length, range);
}

double steppedLength(double seconds, int steps, ParameterRange range, const BeatGrid& grid) {
    if (!grid.isOn())
        return steppedFreeLength(seconds, steps, range);
    return alongGrid(grid.quantizeLengthSeconds(seconds), steps, grid.quantizeGridSeconds(),
                     BeatGrid::kLongestLengthSeconds);
}

double steppedResetInterval(double seconds, int steps, ParameterRange range, const BeatGrid& grid) {
    const double interval = grid.quantizeResetEverySeconds(seconds);
    const double gridSeconds = grid.quantizeGridSeconds();
    // alongGrid gives at least one grid step, so the move from there down to 0 is decided here.
    const bool turnsOff = interval + steps * gridSeconds < gridSeconds - kTolerance;
    return turnsOff ? 0.0 : alongGrid(interval, steps, gridSeconds, range.max);
}

/// "All", which is held as 0, lies one step above the highest cutoff.
double steppedKeepFilter(double hz, int steps, ParameterRange range) {
    // From "all", one step down lands on range.max itself, hence the + 1.
    if (isRecordKeepFilterBypassed(hz))
        return steps > 0 ? 0.0 : transposed(range.max, steps + 1);
    const double stepped = transposed(hz, steps);
    return stepped >= range.max - kTolerance ? 0.0 : stepped;
}

/// Without this, twenty steps of 0.05 there and back end at -1e-17, which shows as "-0.00".
double withoutRoundingError(double value) {
    constexpr double kFinestSteps = 1e9;
    return std::round(value * kFinestSteps) / kFinestSteps + 0.0; // Adding 0 turns -0 into 0.
}

} // namespace

double steppedValue(ParameterId id, double value, double delta, ParameterRange range,
                    const RuntimeGlobalUiState& global) {
    const BeatGrid grid(global);
    const int direction = delta > 0.0 ? 1 : -1;
    // A `delta` of 1.75 gives one step and 2 gives two. Zero would count as a step down, so
    // `delta` must not be zero.
    const int steps = direction * std::max(1, static_cast<int>(std::abs(delta) + kTolerance));
    // With the grid off, this parameter takes the default case.
    if (id == ResetEvery && grid.isOn())
        return steppedResetInterval(value, steps, range, grid);

    switch (id) {
    case LoopLength:
        return steppedLength(value, steps, range, grid);
    case Rate:
        return steppedRate(value, steps, static_cast<RateScaleMode>(global.rateScaleMode));
    case RecordKeepFrequency:
        return steppedKeepFilter(value, steps, range);
    case BassFrequency:
        // One note per call, however large `delta` is.
        return value + direction;
    case QuantizeResolution:
        return value + steps;
    case PostLowpass:
    case PostHighpass:
    case ReverbInputLowpass:
    case ReverbInputHighpass:
    case ReverbDamping:
    case ReverbModFrequency:
        // One semitone per call, counted from inside the range even if the value lay outside it.
        return transposed(clampToRange(value, range), direction);
    default:
        return withoutRoundingError(value + parameterSpec(id).step * delta);
    }
}

} // namespace vorn::panel
