/*
 * Drives the editor's effects by hand with fixed time steps instead of a clock, so that positions,
 * lifetimes and counts can be worked out beforehand.
 */
#include "editor/effects/ActionRingFeedback.h"
#include "editor/effects/LoopNotchTrailEffect.h"

#include <gtest/gtest.h>

// The fourth particle pushes out x = 1, and x = 3 dies of its short life. The negative step must
// move nothing: after 0.5 s at 10 a second, 2 and 4 stand at 7 and 9. Life falls by 0.8 a second,
// so the remaining 0.6 is used up within 0.76 s.
TEST(ParticleSystem, DropsTheOldestWhenFullAndItsMemoryWhenEmpty) {
    ParticleSystem system(3);
    for (const float x : {1.0f, 2.0f, 3.0f, 4.0f})
        system.addParticle({.x = x, .vx = 10.0f, .life = x == 3.0f ? 0.01f : 1.0f});

    system.update(-1.0f);
    system.update(0.5f);
    ASSERT_EQ(system.alive().size(), 2u);
    EXPECT_FLOAT_EQ(system.alive()[0].x, 7.0f);
    EXPECT_FLOAT_EQ(system.alive()[1].x, 9.0f);
    EXPECT_FLOAT_EQ(system.alive()[1].life, 0.6f);

    system.update(0.76f);
    EXPECT_EQ(system.allocatedBytes(), 0u);
}

TEST(LoopNotchTrailEffect, StreamsBackwardsFromAFastHeadOnly) {
    // One second of movement to the right at each speed, so backwards means a negative `vx`.
    for (const auto& [pixelsPerSecond, particles] : {std::pair{9.0f, 0u}, {130.0f, 9u}}) {
        LoopNotchTrailEffect trail;
        for (int tick = 0; tick <= 120; ++tick)
            trail.update({pixelsPerSecond * static_cast<float>(tick) / 120.0f, 0.0f}, 1.0f / 120.0f);

        EXPECT_EQ(trail.particles().alive().size(), particles);
        for (const auto& particle : trail.particles().alive())
            EXPECT_LT(particle.vx, 0.0f);
    }
}

TEST(ActionRingFeedback, DrawsArcsClockwiseWithinTwoPerCentOfTheRadius) {
    const ActionRingFeedback ring;
    const float quarter = juce::MathConstants<float>::halfPi;
    const auto bounds = ring.buildWavyArc(-quarter, 0.0f, {0.0f, 0.0f}, 100.0f).getBounds();

    // Two per cent of 100 in both directions is a diagonal of about 2.83.
    EXPECT_LE(bounds.getTopRight().getDistanceFrom({100.0f, -100.0f}), 2.9f);
    EXPECT_LE(bounds.getBottomLeft().getDistanceFromOrigin(), 0.01f);
    EXPECT_TRUE(ring.buildWavyArc(1.0f, 1.0f, {}, 100.0f).isEmpty());
}

TEST(ActionRingFeedback, ShowsTheLatestResultAndThenComesToRest) {
    ActionRingFeedback ring;
    ring.showResult({"first", ""}, ActionRingFeedback::ResultKind::Success);
    ring.advance(0.4f);
    ring.showResult({"second", ""}, ActionRingFeedback::ResultKind::Failure);
    // 0.8 s after the first result but 0.4 s after the second, which therefore has a time of its
    // own.
    ring.advance(0.4f);
    EXPECT_EQ(ring.result().value().words.top, "second");

    ring.advance(0.1f);
    EXPECT_FALSE(ring.result());
    EXPECT_TRUE(ring.isAnimating()) << "the particles fly on";
    ring.advance(0.8f);
    EXPECT_FALSE(ring.isAnimating());
}
