#pragma once

#include <cmath>

namespace vorn::ui {

/// Smooth noise in -1..1: a hash at every whole `x`, eased in between. Each seed gives another curve.
inline float valueNoise(float x, float seed) {
    const auto hash = [offset = 31.37f * seed](float lattice) {
        const float scattered = std::sin((lattice + offset) * 127.1f) * 43758.547f;
        return (scattered - std::floor(scattered)) * 2.0f - 1.0f;
    };
    const float lattice = std::floor(x);
    const float fraction = x - lattice;
    const float from = hash(lattice);
    return from + (hash(lattice + 1.0f) - from) * fraction * fraction * (3.0f - 2.0f * fraction);
}

} // namespace vorn::ui
