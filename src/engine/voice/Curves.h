#pragma once

#include "engine/voice/StereoFrame.h"

#include <array>
#include <cstddef>
#include <numbers>

namespace vorn {

/// The four-point, third-order Hermite (Catmull-Rom) interpolator: y0 at t = 0, y1 at t = 1.
inline StereoFrame hermite4Point3rdOrder(StereoFrame ym1, StereoFrame y0, StereoFrame y1, StereoFrame y2, double t) {
    const StereoFrame c1 = 0.5 * (y1 - ym1);
    const StereoFrame c2 = ym1 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
    const StereoFrame c3 = 0.5 * (y2 - ym1) + 1.5 * (y0 - y1);
    return ((c3 * t + c2) * t + c1) * t + y0;
}

constexpr double smoothstep(double x) {
    return (3.0 - 2.0 * x) * x * x;
}

/// sin(x * pi / 2) for x in 0..1, by its Taylor series: within 1e-13, and exact at both ends.
constexpr double quarterSine(double x) {
    constexpr auto kTerms = [] {
        constexpr double kQuarterTurn = std::numbers::pi / 2.0;
        std::array<double, 9> terms{kQuarterTurn};
        for (std::size_t n = 1; n < terms.size(); ++n)
            terms[n] = -terms[n - 1] * kQuarterTurn * kQuarterTurn / static_cast<double>(2 * n * (2 * n + 1));
        return terms;
    }();
    double sum = kTerms.back();
    for (std::size_t n = kTerms.size() - 1; n-- > 0;)
        sum = sum * (x * x) + kTerms[n];
    return sum * x < 1.0 ? sum * x : 1.0;
}

/// The gain of every playback crossfade. The squares of the gains at f and 1 - f sum to 1.
constexpr double equalPowerGain(double fade) {
    return quarterSine(smoothstep(fade));
}

} // namespace vorn
