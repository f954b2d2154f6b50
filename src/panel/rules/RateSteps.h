#pragma once

#include "processor/control/ControlState.h"

namespace vorn::panel {

/// A rate moves by pitch, in tenths of a semitone or along a scale, down to three octaves below normal speed. Nearer
/// to zero it moves by hundredths, which is how it turns round. Positive `steps` raise the signed rate.
double steppedRate(double rate, int steps, RateScaleMode scale);

} // namespace vorn::panel
