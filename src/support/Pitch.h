#pragma once

#include <cmath>

namespace vorn {

/// Equal temperament, with MIDI note 69 at 440 Hz. Notes may be fractional.
inline double noteToHz(double note) {
    return 440.0 * std::exp2((note - 69.0) / 12.0);
}

inline double hzToNote(double hz) {
    return 12.0 * std::log2(hz / 440.0) + 69.0;
}

} // namespace vorn
