/*
 * Tests the curve functions and three audio stages by running signals through them and checking
 * what comes out. Most checks rest on two helpers: one runs a signal through a stage on both
 * channels, and the other uses it to measure the gain at one frequency. The first works on the
 * caller's own stage, so filter state and slews carry over between calls, while the second works
 * on a copy and leaves the caller's stage as it was.
 */
#include "engine/voice/Curves.h"
#include "engine/voice/stages/PostFilters.h"
#include "engine/voice/stages/Saturation.h"
#include "engine/voice/stages/StereoSvfStage.h"
#include "engine/voice/stages/StereoTapeStage.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace {

// Low enough to keep a saturating curve almost straight: tanh bends 0.001 by less than a millionth
// of itself.
constexpr double kQuiet = 0.001;

// Both channels get the same input and are processed in place, so a stage that treats them
// differently fails here whatever the caller checks.
Signal through(auto& stage, Signal left) {
    Signal right = left;
    if constexpr (std::same_as<decltype(stage), StereoSvfStage&>)
        stage.processBlock(left.data(), right.data(), left.data(), right.data(), left.size());
    else
        stage.processBlock(left.data(), right.data(), left.size());
    EXPECT_EQ(left, right);
    return left;
}

double gainDbAt(double hz, auto stage) {
    // Only the second half is measured, once the filter's response to the tone's start has had
    // 12000 frames to die away.
    const Signal output = through(stage, tone(hz, 24000, kQuiet));
    return toDecibels(amplitudeAt(slice(output, 12000, 24000), hz) / kQuiet);
}

TEST(Curves, MatchTheLibraryToTheirStatedAccuracy) {
    // Zero, a tiny value, a huge one and infinity; the last two must come out as -1 and 1, not as
    // NaN.
    Signal inputs{0.0, 1e-300, -1e300, HUGE_VAL};
    for (double x = -25.0; x < 25.0; x += 0.001)
        inputs.push_back(x);
    Signal tangents = inputs;
    saturate(tangents.data(), tangents.size());
    for (std::size_t i = 0; i < inputs.size(); ++i)
        ASSERT_NEAR(tangents[i], std::tanh(inputs[i]), 1e-12) << inputs[i];

    for (double x = 0.0; x < 1.0; x += 0.001)
        ASSERT_NEAR(quarterSine(x), std::sin(x * std::numbers::pi / 2), 1e-13) << x;
    // The loop stops short of 1, so the end point is checked here, and exactly.
    EXPECT_EQ(quarterSine(1.0), 1.0);
}

TEST(PostFilters, AreSixDecibelsDownAtTheirCutoffAndFallByTwentyFourAnOctave) {
    for (const auto kind : {PostFilters::Highpass, PostFilters::Lowpass}) {
        PostFilters filters;
        filters.setCutoffHz(kind, 400.0);
        // Points into the stopband: two octaves that way is 1600 Hz for the lowpass and 100 Hz for
        // the highpass, hence twice 24 dB down.
        const double octave = kind == PostFilters::Lowpass ? 2.0 : 0.5;
        EXPECT_NEAR(gainDbAt(400.0, filters), -6.02, 0.01);
        EXPECT_NEAR(gainDbAt(400.0 * octave * octave, filters), -48.2, 0.2);
        EXPECT_NEAR(gainDbAt(400.0 / octave / octave, filters), 0.0, 0.05);
        filters.setQ(kind, 50.0);
        EXPECT_NEAR(gainDbAt(400.0, filters), 40.0, 0.01);
    }
}

TEST(PostFilters, PassAudioBitForBitOnlyWhileFullyOpen) {
    const Signal input = noise(256);
    PostFilters filters;
    filters.prepare(48000.0);
    filters.setCutoffHz(PostFilters::Highpass, 10.5);
    EXPECT_NE(through(filters, input), input);

    // NaN, a cutoff above half the sample rate and an infinite Q must all leave the filters open,
    // with nothing left over from the filtered pass above.
    filters.setCutoffHz(PostFilters::Highpass, std::nan(""));
    filters.setCutoffHz(PostFilters::Lowpass, 30000.0);
    filters.setQ(PostFilters::Lowpass, HUGE_VAL);
    EXPECT_EQ(through(filters, input), input);

    // A lower sample rate pulls the cutoff down to 0.45 of 32000, and the lowpass then alters the
    // audio.
    filters.prepare(32000.0);
    EXPECT_EQ(filters.cutoffHz(PostFilters::Lowpass), 14400.0);
    EXPECT_NE(through(filters, input), input);
}

TEST(StereoSvfStage, GivesEachResponseAroundItsCutoff) {
    const struct {
        // Gains are expected a decade below the cutoff, at it and a decade above.
        void (StereoSvfStage::*setMix)(double);
        double lowDb, centreDb, highDb;
    } cases[] = {{&StereoSvfStage::setLowpassMix, 0.1, 6.0, -40.0},
                 {&StereoSvfStage::setBandpassMix, -19.9, 6.0, -20.0},
                 {&StereoSvfStage::setHighpassMix, -39.9, 6.0, 0.1}};

    StereoSvfStage silent;
    silent.setDryMix(0.0);
    silent.setCutoffHz(200.0);
    silent.setResonance(0.5);
    for (const auto& [setMix, lowDb, centreDb, highDb] : cases) {
        // A fresh copy each time, so that no response is mixed with the one before.
        StereoSvfStage stage = silent;
        (stage.*setMix)(1.0);
        EXPECT_NEAR(gainDbAt(20.0, stage), lowDb, 0.1);
        EXPECT_NEAR(gainDbAt(200.0, stage), centreDb, 0.1);
        EXPECT_NEAR(gainDbAt(2000.0, stage), highDb, 0.1);
    }
    silent.setBandrejectMix(1.0);
    EXPECT_LT(gainDbAt(200.0, silent), -100.0);
    EXPECT_NEAR(gainDbAt(2000.0, silent), 0.0, 0.1);
}

TEST(StereoSvfStage, StartsTransparentAndSlewsItsMixes) {
    StereoSvfStage stage;
    EXPECT_EQ(through(stage, noise(64)), noise(64));

    stage.setControlSlewTime(0.01);
    stage.setDryMix(-3.0);
    EXPECT_FALSE(stage.isNeutral());
    // The mix is held at 0 rather than -3, so the ramp from 1 is half-way down after 240 of its
    // 480 frames.
    const Signal ramp = through(stage, Signal(480, 1.0));
    EXPECT_NEAR(ramp[239], 0.5, 1e-12);
    EXPECT_EQ(ramp[479], 0.0);
}

TEST(StereoSvfStage, LimitsItsCutoffToTheSampleRate) {
    for (const auto& [sampleRate, asked, kept] :
         {std::array{0.0, 30000.0, 18000.0}, {22050.0, 30000.0, 8820.0}, {48000.0, 5.0, 20.0}}) {
        StereoSvfStage stage;
        stage.setCutoffHz(asked);
        // Preparing comes after the cutoff is set, so it has to apply the limit again: 0.4 of
        // 22050 is 8820.
        stage.prepare(sampleRate);
        EXPECT_EQ(stage.getCutoffHz(), kept);
    }
}

TEST(StereoTapeStage, LiftsTheBassByItsBoostAndLeavesTheTreble) {
    StereoTapeStage boosted;
    boosted.setTapeBassFrequency(300.0);
    boosted.setTapeBassBoost(12.0);
    EXPECT_DOUBLE_EQ(boosted.getTapeBassFrequency(), 261.6255653005986);
    // Subtracting an unboosted stage's gain cancels whatever the stage does to 20 Hz by itself.
    EXPECT_NEAR(gainDbAt(20.0, boosted) - gainDbAt(20.0, StereoTapeStage()), 12.0, 0.01);
    EXPECT_NEAR(gainDbAt(8000.0, boosted), 0.0, 0.1);
}

TEST(StereoTapeStage, TakesABassBoostWithoutAStep) {
    const Signal input = tone(100.0, 2000, 0.1);
    StereoTapeStage stage;
    Signal output = through(stage, {input.begin(), input.begin() + 1000});
    stage.setTapeBassBoost(0.01);
    std::ranges::copy(through(stage, {input.begin() + 1000, input.end()}), std::back_inserter(output));

    StereoTapeStage flat;
    // A boost of 0.01 dB changes a level of 0.1 by about 0.0001, so a larger difference comes from
    // the switch itself.
    EXPECT_LT(largestDifference(output, through(flat, input)), 0.001);
}

TEST(StereoTapeStage, AddsEvenHarmonicsOnlyWithBias) {
    for (const double bias : {0.0, 1.0}) {
        StereoTapeStage stage;
        stage.setTapeBias(bias);
        // Far louder than the gain tests, so that the curve's bend shows as harmonics.
        const Signal output = through(stage, tone(1000.0, 9600, 0.5));
        const double secondDb = toDecibels(amplitudeAt(slice(output, 4800, 9600), 2000.0));
        EXPECT_EQ(secondDb > -40.0, bias != 0.0) << secondDb;
    }
}

} // namespace
} // namespace vorn::test
