#pragma once

#include "panel/rules/Ranges.h"
#include "processor/control/BeatGrid.h"

namespace vorn::panel {

/// The value for a pointer at this fraction of the window's height, 0 being the top and the highest value.
double draggedValue(ParameterId id, double heightFraction, ParameterRange range, const BeatGrid& grid);

/// From +12 dB at the top to 0 dB half-way down, and from there in amplitude to silence. Loops are placed by it too.
double volumeDbAtHeight(double heightFraction);

} // namespace vorn::panel
