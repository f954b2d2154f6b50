#pragma once

#include "panel/rules/Ranges.h"

#include <juce_core/juce_core.h>

/// How the panel sets an LFO up. No change makes the value jump: the phase is moved so that the sine goes on from it.
namespace vorn::panel {

enum class LfoAdjustTarget { Min, Max, Period };

/// One parameter, while it is being edited.
struct EditedParameter {
    ParameterId id;
    double value;
    ParameterRange range;
    RuntimeLfoSlot& lfo;
};

/// Modes, switches and the bass note have none.
bool hasLfo(ParameterId id);

/// An LFO that has never run gets a narrow range around the value and a random period of 20 to 40 s.
void switchLfoOn(const EditedParameter& parameter, double nowSeconds, juce::Random& random);

/// Moves a bound by the parameter's step, pushing the other before it, or the period by a tenth of a second.
void adjustLfo(const EditedParameter& parameter, LfoAdjustTarget target, double delta, double nowSeconds);

/// Keeps the value inside the range of an LFO that is off, ready for when it is switched on again.
void maybeAutoExpandDisabledLfoBounds(const EditedParameter& parameter);

/// Switches on again an LFO that a drag had stopped: rising from the value, and with some swing.
void resumeLfo(const EditedParameter& parameter, double nowSeconds);

} // namespace vorn::panel
