/*
 * Feeds a ReverbShimmer a 440 Hz tone or samples that are not finite, and checks the pitch,
 * repeatability and silence of what comes back. One helper runs a second of tone through it in
 * place, and another sums the energy of the result at a chosen frequency. The shimmer carries
 * state from call to call, so runs that must match to the last bit start from a fresh prepare or a
 * reset.
 */
#include "engine/fx/ReverbShimmer.h"

#include "support/Signals.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vorn::test {
namespace {

constexpr double kToneHz = 440.0;

Signal shimmerOfATone(ReverbShimmer& shimmer, double rate, double amount) {
    Signal audio = tone(kToneHz, static_cast<std::size_t>(rate), 0.1, rate);
    shimmer.processBlock(audio.data(), audio.data(), audio.data(), audio.data(), audio.size(), amount);
    return audio;
}

/// Summed over short stretches, since each grain has a phase of its own.
double energyAt(double hz, SignalView signal, double rate) {
    // A stretch of 50 ms holds 22 whole cycles of 440 Hz, and whole cycles of its multiples as
    // well.
    const auto stretch = static_cast<std::size_t>(rate / 20.0);
    double energy = 0.0;
    for (std::size_t start = 0; start + stretch <= signal.size(); start += stretch)
        energy += std::pow(amplitudeAt(signal.subspan(start, stretch), hz, rate), 2);
    return energy;
}

TEST(ReverbShimmer, SoundsAnOctaveUpAndClimbsFromThere) {
    for (const double rate : {44100.0, 96000.0}) {
        ReverbShimmer shimmer;
        shimmer.prepare(rate);
        const Signal heard = shimmerOfATone(shimmer, rate, 1.0);
        const double octave = energyAt(2 * kToneHz, heard, rate);
        EXPECT_GT(octave, 1000.0 * energyAt(kToneHz, heard, rate)) << rate;
        EXPECT_GT(octave, energyAt(4 * kToneHz, heard, rate)) << rate;
        EXPECT_GT(energyAt(4 * kToneHz, heard, rate), 10.0 * energyAt(3 * kToneHz, heard, rate)) << rate;
    }
}

TEST(ReverbShimmer, RepeatsExactlyAfterAResetAndLimitsItsAmount) {
    ReverbShimmer shimmer;
    shimmer.prepare(0.0);
    const Signal strongest = shimmerOfATone(shimmer, 48000.0, 2.0);
    shimmer.reset();
    // Equality shows both that 5.0 meets the same ceiling as 2.0 and that nothing of the first run
    // outlives the reset.
    EXPECT_EQ(shimmerOfATone(shimmer, 48000.0, 5.0), strongest);
    EXPECT_THAT(shimmerOfATone(shimmer, 48000.0, NAN), ::testing::Each(0.0));
}

TEST(ReverbShimmer, TakesSamplesThatAreNotFiniteForSilence) {
    ReverbShimmer poisoned, clean;
    EXPECT_EQ(clean.processSample(1.0, 1.0, 1.0).first, 0.0);
    poisoned.prepare(48000.0);
    clean.prepare(48000.0);
    poisoned.processSample(NAN, INFINITY, 1.0);
    clean.processSample(0.0, 0.0, 1.0);
    // A NaN in the output would fail this too, since NaN does not equal itself.
    EXPECT_EQ(shimmerOfATone(poisoned, 48000.0, 1.0), shimmerOfATone(clean, 48000.0, 1.0));
}

} // namespace
} // namespace vorn::test
