#pragma once

#include "panel/rules/Ranges.h"
#include "processor/control/BeatGrid.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace vorn::panel {

/// The text that the inline field opens with: the number alone, in the unit that the footer shows.
juce::String editableText(ParameterId id, double value, const BeatGrid& grid);

/// What typed text means, not yet limited to the parameter's range. `startValue` is the value that the field opened
/// with, which decides whether a length is in seconds or milliseconds.
std::optional<double> typedValue(ParameterId id, const juce::String& text, double startValue, const BeatGrid& grid);

/// A finite number, whatever the locale, followed at most by a unit, which is ignored: "12 ms" is 12, "1/4" nothing.
std::optional<double> parseLooseNumericValue(const juce::String& text, bool allowLeadingX);

/// Without trailing zeros.
juce::String formatEditableNumber(double value, int decimals);

} // namespace vorn::panel
