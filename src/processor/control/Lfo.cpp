/*
 * Computes a sine LFO directly from the time: the angle is a full turn per period plus the phase.
 * Nothing advances between calls, so moving the LFO means rewriting its phase.
 */
#include "processor/control/Lfo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kMinSwing = 1e-9;

double angleWithoutPhase(double nowSeconds, double periodSeconds) {
    return kTwoPi * nowSeconds / std::max(periodSeconds, kShortestLfoPeriodSeconds);
}

// Wraps whole turns, so 0.1 and 2 pi - 0.1 are 0.2 apart.
double distanceBetweenAngles(double a, double b) {
    return std::abs(std::remainder(a - b, kTwoPi));
}

} // namespace

double RuntimeLfoSlot::valueAt(double nowSeconds) const {
    if (!initialized)
        return 0.0;
    return (min + max) / 2.0 + std::abs(max - min) / 2.0 * std::sin(angleAt(nowSeconds));
}

double RuntimeLfoSlot::angleAt(double nowSeconds) const {
    return angleWithoutPhase(nowSeconds, period) + phase;
}

void RuntimeLfoSlot::setAngleAt(double nowSeconds, double angle) {
    phase = angle - angleWithoutPhase(nowSeconds, period);
}

void RuntimeLfoSlot::alignPhaseToValue(double nowSeconds, double value) {
    const double swing = std::abs(max - min);
    if (swing <= kMinSwing)
        return;
    // With a range of 0 to 10, the value 7.5 gives asin(0.5), so pi/6 rising and 5 pi/6 falling.
    // The clamp keeps values outside the range from yielding NaN.
    const double rising = std::asin(std::clamp((2.0 * value - min - max) / swing, -1.0, 1.0));
    const double falling = std::numbers::pi - rising;
    const double angle = angleAt(nowSeconds);
    const bool nearerToFalling = distanceBetweenAngles(angle, falling) < distanceBetweenAngles(angle, rising);
    setAngleAt(nowSeconds, nearerToFalling ? falling : rising);
}

} // namespace vorn
