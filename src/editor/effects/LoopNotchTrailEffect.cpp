/*
 * Turns the successive positions of a moving point into a trail of specks. Each update smooths the
 * velocity, sheds particles along the stretch just covered, then moves them all, new ones
 * included. The first update after a reset only notes the position.
 */
#include "editor/effects/LoopNotchTrailEffect.h"

namespace {

// Speeds are in pixels per second.
constexpr float kSpeedThreshold = 10.0f;
constexpr float kSlowestParticle = 20.0f;
constexpr float kFastestParticle = 70.0f;
constexpr float kParticlesPerPixel = 0.08f;
constexpr float kSpreadRadians = 0.55f;
constexpr float kInheritedVelocity = 0.06f;
constexpr float kVelocitySmoothing = 0.28f;

} // namespace

void LoopNotchTrailEffect::update(juce::Point<float> head, float dtSeconds) {
    if (lastPoint) {
        // Each step closes 28 percent of the gap: from rest towards 100 pixels per second it gives
        // 28, then about 48.
        velocity += ((head - *lastPoint) / dtSeconds - velocity) * kVelocitySmoothing;
        emitAlong({*lastPoint, head}, dtSeconds);
    }
    lastPoint = head;
    system.update(dtSeconds);
}

void LoopNotchTrailEffect::emitAlong(juce::Line<float> segment, float dtSeconds) {
    const float speed = velocity.getDistanceFromOrigin();
    if (speed < kSpeedThreshold)
        return;

    // The fraction is carried over. At 110 pixels per second and 60 updates a second each adds
    // only 0.13, so a speck appears about every eighth time.
    emissionCarry += (speed - kSpeedThreshold) * kParticlesPerPixel * dtSeconds;
    const float count = std::floor(emissionCarry);
    emissionCarry -= count;

    juce::Random& random = juce::Random::getSystemRandom();
    for (float index = 0.0f; index < count; ++index) {
        // One random place in each of `count` equal slices, which avoids clumps.
        const auto place = segment.getPointAlongLineProportionally((index + random.nextFloat()) / count);
        const auto backwards =
            (-velocity / speed).rotatedAboutOrigin(kSpreadRadians * (2.0f * random.nextFloat() - 1.0f));
        const auto flight = velocity * kInheritedVelocity +
                            backwards * juce::jmap(random.nextFloat(), kSlowestParticle, kFastestParticle);
        system.addParticle({place.x, place.y, flight.x, flight.y});
    }
}
