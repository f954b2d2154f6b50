#pragma once

#include <cmath>

namespace vorn {

inline constexpr int kSemitonesPerOctave = 12;

/// Equal temperament, with MIDI note 69 at 440 Hz. Notes may be fractional.
inline double noteToHz(double note) {
    return 440.0 * std::exp2((note - 69.0) / kSemitonesPerOctave);
}

inline double hzToNote(double hz) {
    return kSemitonesPerOctave * std::log2(hz / 440.0) + 69.0;
}

} // namespace vorn
