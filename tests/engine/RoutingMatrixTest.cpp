/*
 * Checks how the matrix mixes the main input and the delayed output of other loops into what a
 * voice records. The run helper plays the engine's part: it processes a block, reads the record
 * input of voice 1, and then stores the output of voice 0 for later blocks. A route therefore
 * hears sound from earlier blocks. Because voice 0 plays its own frame count, a heard value tells
 * exactly which frame arrived.
 */
#include "engine/RoutingMatrix.h"

#include "engine/EngineRig.h"

#include <numeric>

namespace vorn::test {
namespace {

using ::testing::Each;

/// Voice 0 plays its own frame count, from 1, and the test listens to what voice 1 is given to record.
struct RoutingMatrixTest : ::testing::Test {
    // The clock continues from one call to the next, so a later call follows on in time and can
    // hear what an earlier one stored.
    StereoBlock run(std::initializer_list<std::uint32_t> blocks, double inputLevel = 0.0) {
        constexpr VoiceId kActive[]{0, 1};
        StereoBlock heard;
        for (const std::uint32_t frames : blocks) {
            const std::vector input(frames, inputLevel);
            EXPECT_EQ(matrix.processBlock(now, frames, input.data(), input.data(), kActive), kOk);
            std::copy_n(matrix.recordInput(1).left.begin(), frames, std::back_inserter(heard.left));
            std::copy_n(matrix.recordInput(1).right.begin(), frames, std::back_inserter(heard.right));

            std::vector<double> output(frames);
            std::iota(output.begin(), output.end(), static_cast<double>(now + 1));
            matrix.saveDelayedSource(0, now, frames, output.data(), output.data());
            now += frames;
        }
        return heard;
    }

    RoutingMatrix matrix{3, 200};
    std::uint64_t now = 0;
};

TEST_F(RoutingMatrixTest, CarriesALoopAsAnUnbrokenStreamHoweverBlocksAreCut) {
    matrix.setLoopRouteGain(1, 0, 1.0, 0.5);
    const StereoBlock heard = run({200, 200, 1, 199, 37, 163, 200, 5, 5, 190, 200});
    for (std::size_t frame = 0; frame < heard.size(); ++frame) {
        // The first block is already the longest, so the delay is 200 throughout: frame 199 is
        // still silent and frame 200 hears the value 1.
        const double expected = std::max(0.0, static_cast<double>(frame) + 1.0 - 200.0);
        ASSERT_EQ(heard.left[frame], expected) << frame;
        ASSERT_EQ(heard.right[frame], 0.5 * expected) << frame;
    }
}

TEST_F(RoutingMatrixTest, DelaysByTheLongestBlockSoFar) {
    run({64, 64, 64});
    matrix.setLoopRouteGain(1, 0, 1.0, 1.0);
    // Frame 192 would play 193 and is heard 64 late. The block of 100 lengthens the delay at once,
    // and the block of 10 does not shorten it again.
    EXPECT_EQ(run({64}).left.front(), 193 - 64);
    EXPECT_EQ(run({100}).left.front(), 257 - 100);
    EXPECT_EQ(run({10}).left.front(), 357 - 100);
}

TEST_F(RoutingMatrixTest, ChangesScheduledGainsAtTheirVeryFrame) {
    run({100});
    // The second block covers 100..200, so 140 and 170 are its frames 40 and 70. Time 3 has passed
    // and applies from frame 0, and of the two changes at 140 the later call wins. Frame 70 hears
    // 171 - 100 from the loop plus 0.5 from the input.
    matrix.scheduleLoopRouteGainChange(1, 0, 170, 1.0, 1.0);
    matrix.scheduleMainInputGainChange(1, 140, 0.9, 0.9);
    matrix.scheduleMainInputGainChange(1, 140, 0.5, 0.5);
    matrix.scheduleMainInputGainChange(1, 3, 0.25, 0.25);
    const StereoBlock heard = run({100}, 1.0);
    const std::pair<std::size_t, double> cases[]{{0, 0.25}, {39, 0.25}, {40, 0.5}, {69, 0.5}, {70, 71.5}, {99, 100.5}};
    for (const auto& [frame, expected] : cases)
        EXPECT_EQ(heard.left[frame], expected) << frame;
}

TEST_F(RoutingMatrixTest, RefusesScheduledChangesOnlyWhileItsQueueIsFull) {
    for (std::size_t count = 0; count < RoutingMatrix::kUpdateCapacity; ++count)
        ASSERT_EQ(matrix.scheduleMainInputGainChange(1, 5, 1.0, 1.0), kOk);
    EXPECT_EQ(matrix.scheduleMainInputGainChange(1, 5, 1.0, 1.0), StatusCode::CapacityExceeded);
    // Reaches time 5, which uses up the waiting changes and frees their places.
    run({10});
    EXPECT_EQ(matrix.scheduleMainInputGainChange(1, 5, 1.0, 1.0), kOk);
}

TEST_F(RoutingMatrixTest, ClampsGainsAndRefusesNonsense) {
    EXPECT_EQ(matrix.setLoopRouteGain(1, 0, 1.5, -0.2), kOk);
    // One bad channel refuses the whole call, so the left gain stays at 1.0.
    EXPECT_EQ(matrix.setLoopRouteGain(1, 0, 0.5, kNaN), StatusCode::InvalidArgument);
    EXPECT_EQ(matrix.getLoopRouteGain(1, 0).value, (StereoGain{1.0, 0.0}));
    EXPECT_EQ(matrix.setLoopRouteGain(1, 3, 1.0, 1.0), StatusCode::InvalidVoiceId);
    EXPECT_EQ(matrix.setLoopRouteGain(1, 1, 1.0, 1.0), StatusCode::InvalidArgument);
    matrix.setSelfRoutingEnabled(true);
    EXPECT_EQ(matrix.setLoopRouteGain(1, 1, 1.0, 1.0), kOk);
}

TEST_F(RoutingMatrixTest, ClearingALoopsInputsKeepsWhatItSends) {
    matrix.setMainInputGain(1, 1.0, 1.0);
    matrix.setLoopRouteGain(1, 0, 1.0, 1.0);
    matrix.setLoopRouteGain(2, 1, 1.0, 1.0);
    matrix.clearInputsOf(1);
    // Two blocks are needed: with the route still open, the second would hear the first.
    EXPECT_THAT(run({50, 50}, 1.0).left, Each(0.0));
    EXPECT_EQ(matrix.getLoopRouteGain(2, 1).value, (StereoGain{1.0, 1.0}));
}

TEST_F(RoutingMatrixTest, LeavesNothingOfARemovedVoiceToItsSuccessor) {
    matrix.setLoopRouteGain(1, 0, 1.0, 1.0);
    // Due in the block after the removal, so a change still waiting for the old voice would show
    // at the end.
    matrix.scheduleLoopRouteGainChange(2, 0, 120, 1.0, 1.0);
    run({100});
    matrix.removeVoice(0);
    EXPECT_EQ(matrix.getLoopRouteGain(1, 0).value, StereoGain{});

    matrix.setLoopRouteGain(1, 0, 1.0, 1.0);
    // The same route is open again, so old sound left in the delay line would be heard here as
    // 1..100.
    EXPECT_THAT(run({100}).left, Each(0.0));
    EXPECT_EQ(matrix.getLoopRouteGain(2, 0).value, StereoGain{});
}

} // namespace
} // namespace vorn::test
