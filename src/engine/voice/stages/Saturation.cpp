#include "engine/voice/stages/Saturation.h"

#include <algorithm>

// The loader picks the widest version that the processor runs. None fuses a multiply with an add, so all give the same
// bits. The thread sanitizer is not yet running when that choice is made, and would crash in it.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define VORN_WIDE_VERSIONS __attribute__((target_clones("avx2", "default")))
#else
#define VORN_WIDE_VERSIONS
#endif

namespace vorn {
namespace {

/// Beyond this the tangent is 1 to the last bit.
constexpr double kSaturatedInput = 20.0;

struct Ratio {
    double numerator;
    double denominator;
};

/// Lambert's continued fraction for tanh, cut off after seven terms. It is excellent for small arguments.
Ratio lambertTanh(double x) {
    const double square = x * x;
    return {x * (135135.0 + square * (17325.0 + square * (378.0 + square))),
            135135.0 + square * (62370.0 + square * (3150.0 + square * 28.0))};
}

/// tanh 2x = 2 tanh x / (1 + tanh² x), which also keeps the result within -1..1.
Ratio doubleArgument(Ratio t) {
    return {2.0 * t.numerator * t.denominator, t.denominator * t.denominator + t.numerator * t.numerator};
}

} // namespace

VORN_WIDE_VERSIONS void saturate(double* samples, std::size_t count) {
    // In one loop with the arithmetic, the compiler turns the limits into branches and gives up vectorising.
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = std::min(std::max(samples[i], -kSaturatedInput), kSaturatedInput);
    for (std::size_t i = 0; i < count; ++i) {
        const Ratio tangent = doubleArgument(doubleArgument(lambertTanh(0.25 * samples[i])));
        samples[i] = tangent.numerator / tangent.denominator;
    }
}

} // namespace vorn
