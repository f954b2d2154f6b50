/*
 * Checks how voice sends feed the reverb and how its return is mixed back. A block has a fixed
 * order: beginBlock, then the taps of the voices, then the mix into the output. The helper repeats
 * this with one voice and an output that starts silent, so what it returns is reverb alone. Levels
 * are compared between stretches or rigs, which avoids fixed loudness values.
 */
#include "engine/fx/FxBus.h"

#include "engine/EngineRig.h"

namespace vorn::test {
namespace {

using ::testing::Each;

constexpr std::size_t kBlock = 480;
constexpr std::size_t kSecond = 48000;

// Kept apart from the test fixture so that a test can run further buses beside its own.
struct BusRig {
    BusRig() { bus.prepare(kSecond, kBlock, 2); }

    /// The left return, while voice 0 plays.
    std::vector<double> run(std::size_t frames) {
        // The same block is sent again each time. The frame count must be a multiple of kBlock, or
        // the last block would run past the end of the output.
        const StereoBlock voice = markedAudio(kBlock);
        StereoBlock output(frames);
        for (std::size_t start = 0; start < frames; start += kBlock) {
            bus.beginBlock(kBlock);
            EXPECT_EQ(bus.tapPostOutput(0, voice.left.data(), voice.right.data(), kBlock), kOk);
            EXPECT_EQ(bus.mixReverbReturnIntoOutput(&output.left[start], &output.right[start], kBlock), kOk);
        }
        return output.left;
    }

    FxBus bus;
};

struct FxBusTest : ::testing::Test, BusRig {};

TEST_F(FxBusTest, SleepsWhileOnlyTheOtherBusesAreOpen) {
    bus.setSendBus2(0, 1.0);
    bus.setSendBus3(0, 1.0);
    EXPECT_THAT(run(kSecond / 2), Each(0.0));
    EXPECT_FALSE(bus.isAwake());
}

TEST_F(FxBusTest, RingsOnForASecondAfterTheLastSendThenSleeps) {
    bus.setSendBus1(0, 1.0);
    run(kSecond / 2);
    bus.setSendBus1(0, 0.0);
    const std::vector<double> tail = run(3 * kSecond);
    const double fullDb = levelDb(tail, 0, kSecond / 10);
    // The tail from 0.9 to 1.0 s must still be near full strength, and from 1.3 to 1.4 s at least
    // 55 dB down, so the fade has to fall between them.
    EXPECT_GT(levelDb(tail, 9 * kSecond / 10, kSecond / 10), fullDb - 20.0);
    EXPECT_LT(levelDb(tail, 13 * kSecond / 10, kSecond / 10), fullDb - 55.0);
    EXPECT_FALSE(bus.isAwake());

    // A new send must wake the bus again; the first quarter second is left out to give the reverb
    // time to build up.
    bus.setSendBus1(0, 1.0);
    EXPECT_GT(levelDb(run(kSecond / 2), kSecond / 4, kSecond / 4), fullDb - 20.0);
}

TEST_F(FxBusTest, ReturnsInProportionToASendThatSlews) {
    BusRig full;
    full.bus.setSendBus1(0, 1.0);
    // A straight rise over 1000 seconds would reach 0.0005 in this half second, about 66 dB down.
    bus.setSendSlewTime(1000.0);
    bus.setSendBus1(0, 1.0);
    EXPECT_LT(levelDb(run(kSecond / 2), 0, kSecond / 2), levelDb(full.run(kSecond / 2), 0, kSecond / 2) - 60.0);

    // Clears the tails of the first runs, so both rigs start equal. The full rig keeps its send of
    // 1.0 through the reset, which makes half a send 20 * log10(0.5) = -6.02 dB. The list type is
    // spelled out because the two pointers differ in type.
    for (BusRig* rig : std::initializer_list<BusRig*>{this, &full})
        rig->bus.reset();
    bus.setSendSlewTime(0.0);
    bus.setSendBus1(0, 0.5);
    EXPECT_NEAR(levelDb(run(kSecond / 2), 0, kSecond / 2), levelDb(full.run(kSecond / 2), 0, kSecond / 2) - 6.02, 0.01);
}

TEST_F(FxBusTest, HearsEveryParameterAndClampsIt) {
    // Builds a fresh rig for each value, so two runs can be compared sample by sample.
    const auto returnWith = [](ReverbParameter parameter, double value) {
        BusRig rig;
        rig.bus.setSendBus1(0, 1.0);
        rig.bus.setParameterTarget(parameter, value);
        EXPECT_EQ(rig.bus.setParameterTarget(parameter, kNaN), StatusCode::InvalidArgument);
        return rig.run(kSecond / 2);
    };
    using enum ReverbParameter;
    const std::pair<ReverbParameter, double> maxima[]{{PredelayMs, 300.0},
                                                      {InputAmountPercent, 100.0},
                                                      {InputLowpassCutoffHz, 20000.0},
                                                      {InputHighpassCutoffHz, 1000.0},
                                                      {DampingHz, 20000.0},
                                                      {ModulatorFrequencyHz, 4.0},
                                                      {ModulatorDepthMs, 10.0},
                                                      {ShimmerAmountPercent, 200.0}};
    for (const auto& [parameter, maximum] : maxima) {
        // Twice the maximum must sound identical to the maximum, and nine tenths of it must not,
        // or the parameter would have no effect. For the predelay, 600 equals 300 but 270 differs.
        const std::vector<double> atMaximum = returnWith(parameter, maximum);
        EXPECT_TRUE(returnWith(parameter, 2.0 * maximum) == atMaximum) << static_cast<int>(parameter);
        EXPECT_FALSE(returnWith(parameter, 0.9 * maximum) == atMaximum) << static_cast<int>(parameter);
    }
}

TEST_F(FxBusTest, RefusesATapThatDoesNotFitTheBlock) {
    const std::vector<double> samples(kBlock);
    bus.beginBlock(kBlock);
    // The bus was prepared for two voices, 0 and 1. The last tap is refused because its length
    // differs from the one given to beginBlock.
    EXPECT_EQ(bus.tapPostOutput(2, samples.data(), samples.data(), kBlock), StatusCode::InvalidVoiceId);
    EXPECT_EQ(bus.tapPostOutput(0, nullptr, samples.data(), kBlock), StatusCode::NullPointer);
    EXPECT_EQ(bus.tapPostOutput(0, samples.data(), samples.data(), kBlock - 1), StatusCode::InvalidArgument);
}

} // namespace
} // namespace vorn::test
