#pragma once

#include "panel/rules/DragValue.h"
#include "processor/control/ControlState.h"

#include <algorithm>
#include <cmath>

/// The window as a mixer. Fractions run from 0 at the left or the top to 1. The upper half is linear in decibels, from
/// +12 to 0, and the lower half linear in gain, so that silence is within reach.
namespace vorn::ui {

constexpr double panAtWidth(double fraction) {
    return 2.0 * fraction - 1.0;
}

constexpr double widthOfPan(double pan) {
    return std::clamp((pan + 1.0) / 2.0, 0.0, 1.0);
}

using panel::volumeDbAtHeight;

inline double heightOfVolumeDb(double volumeDb) {
    if (std::isnan(volumeDb))
        return 0.5;
    if (volumeDb >= 0.0)
        return std::max(0.0, 0.5 - 0.5 * volumeDb / kMaxLoopVolumeDb);
    return isSilenceDb(volumeDb) ? 1.0 : 1.0 - 0.5 * std::pow(10.0, volumeDb / 20.0);
}

} // namespace vorn::ui
