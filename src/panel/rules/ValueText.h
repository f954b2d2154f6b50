#pragma once

#include "panel/rules/Ranges.h"
#include "processor/control/BeatGrid.h"

#include <juce_core/juce_core.h>

namespace vorn::panel {

/// A value as the footer writes it, with its unit. The preset's text is its name, which this does not know.
juce::String valueText(ParameterId id, double value, const BeatGrid& grid);

/// Held as 0 to 1, and shown and typed as a percentage.
bool isFractionShownAsPercent(ParameterId id);

} // namespace vorn::panel
