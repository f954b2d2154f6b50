/*
 * Sets up and changes an LFO slot in place, through the reference that EditedParameter carries. A
 * slot gets its first bounds, period and phase once, when it is first switched on; later calls
 * widen or move the bounds. Where the phase is fitted to the value, or to the old angle after a
 * change of period, this comes last, because it depends on the new settings.
 */
#include "panel/rules/LfoRules.h"

namespace vorn::panel {
namespace {

constexpr ParameterRange kFirstPeriodSeconds{20.0, 40.0};
constexpr ParameterRange kPeriodSeconds{0.1, 120.0};
constexpr double kPeriodStepSeconds = 0.1;

constexpr double kFirstSwingOfRange = 0.1;
constexpr double kFirstVolumeSwingDb = 3.6;
constexpr double kFirstRateSwingSemitones = 0.1;
constexpr double kShortestFirstLengthSeconds = 1.0;

void setBounds(RuntimeLfoSlot& lfo, double one, double other) {
    lfo.min = std::min(one, other);
    lfo.max = std::max(one, other);
}

void setBoundsWithin(RuntimeLfoSlot& lfo, double one, double other, ParameterRange range) {
    setBounds(lfo, clampToRange(one, range), clampToRange(other, range));
}

void widenToValue(const EditedParameter& parameter) {
    const auto& [id, value, range, lfo] = parameter;
    setBoundsWithin(lfo, std::min(lfo.min, value), std::max(lfo.max, value), range);
}

void setFirstBounds(const EditedParameter& parameter) {
    const auto& [id, unlimitedValue, range, lfo] = parameter;
    const double value = clampToRange(unlimitedValue, range);
    if (id == ParameterId::LoopLength) {
        setBounds(lfo, std::max(value, kShortestFirstLengthSeconds), range.max);
    } else if (id == ParameterId::Rate && std::abs(value) > 1e-12) {
        // Equal in pitch to both sides: a rate of -1 swings between about -1.0058 and -0.9942,
        // which setBounds puts in order. At zero a ratio would give no swing, so that case takes
        // the branch below.
        const double ratio = std::exp2(kFirstRateSwingSemitones / 12.0);
        setBoundsWithin(lfo, value / ratio, value * ratio, range);
    } else {
        // A tenth of the range to each side, but at least one step; near an end of the range the
        // clamp shortens one side.
        const double swing = id == ParameterId::Volume
                                 ? kFirstVolumeSwingDb
                                 : std::max(kFirstSwingOfRange * (range.max - range.min), parameterSpec(id).step);
        setBoundsWithin(lfo, value - swing, value + swing, range);
    }
}

void initializeLfoSlotIfNeeded(const EditedParameter& parameter, juce::Random& random) {
    RuntimeLfoSlot& lfo = parameter.lfo;
    // Sets the flag and reads its old state at once, so bounds adjusted later survive switching
    // off and on.
    if (std::exchange(lfo.initialized, true))
        return;
    setFirstBounds(parameter);
    lfo.period = std::lerp(kFirstPeriodSeconds.min, kFirstPeriodSeconds.max, random.nextDouble());
    lfo.phase = juce::MathConstants<double>::twoPi * random.nextDouble();
}

} // namespace

bool hasLfo(ParameterId id) {
    return !isDiscrete(id) && id != ParameterId::BassFrequency;
}

void switchLfoOn(const EditedParameter& parameter, double nowSeconds, juce::Random& random) {
    initializeLfoSlotIfNeeded(parameter, random);
    // An LFO that already runs keeps its phase.
    if (!std::exchange(parameter.lfo.enabled, true))
        parameter.lfo.alignPhaseToValue(nowSeconds, parameter.value);
}

void adjustLfo(const EditedParameter& parameter, LfoAdjustTarget target, double delta, double nowSeconds) {
    const auto& [id, value, range, lfo] = parameter;
    if (target == LfoAdjustTarget::Period) {
        // The angle at a given moment depends on the period, so it is read before the change and
        // put back after it.
        const double angle = lfo.angleAt(nowSeconds);
        lfo.period = clampToRange(lfo.period + kPeriodStepSeconds * delta, kPeriodSeconds);
        lfo.setAngleAt(nowSeconds, angle);
        return;
    }
    const double change = parameterSpec(id).step * delta;
    if (target == LfoAdjustTarget::Max) {
        lfo.max = clampToRange(lfo.max + change, range);
        // With bounds of 2 and 2.5, a max lowered to 1.5 takes min down to 1.5 too.
        lfo.min = std::min(lfo.min, lfo.max);
    } else {
        lfo.min = clampToRange(lfo.min + change, range);
        lfo.max = std::max(lfo.min, lfo.max);
    }
    lfo.alignPhaseToValue(nowSeconds, value);
}

void maybeAutoExpandDisabledLfoBounds(const EditedParameter& parameter) {
    // An uninitialized slot is left alone, as its bounds are made from the value on first use.
    if (hasLfo(parameter.id) && parameter.lfo.initialized && !parameter.lfo.enabled)
        widenToValue(parameter);
}

void resumeLfo(const EditedParameter& parameter, double nowSeconds) {
    const auto& [id, value, range, lfo] = parameter;
    lfo.enabled = true;
    widenToValue(parameter);
    // If both bounds equal the value there is no swing, so max goes up by a step, as far as the
    // range allows.
    if (lfo.max - lfo.min < 1e-9)
        lfo.max = std::min(lfo.min + parameterSpec(id).step, range.max);
    lfo.setAngleAt(nowSeconds, 0.0); // Of the two places where the sine has the value, the rising one is now nearer.
    lfo.alignPhaseToValue(nowSeconds, value);
}

} // namespace vorn::panel
