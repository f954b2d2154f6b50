/*
 * Steps a RecordingStateMachine one frame at a time and checks the keep and write gains, states
 * and boundary marks it hands out. Enabling and disabling are only requests; the frames that
 * follow carry out the fade-in, the post-roll and the fade-out. The tests therefore count frames
 * exactly, and a shift of one frame would break them.
 */
#include "engine/voice/record/RecordingStateMachine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace vorn {
namespace {

std::vector<RecordingFrameDecision> run(RecordingStateMachine& machine, int frames, double rate = 1.0) {
    std::vector<RecordingFrameDecision> decisions;
    while (frames-- > 0)
        decisions.push_back(machine.processFrame(rate));
    return decisions;
}

TEST(RecordingStateMachine, FadesInAndOutWithEqualPowerOverTenMilliseconds) {
    for (const auto& [sampleRate, fadeFrames] : {std::pair{48000.0, 480}, {44100.0, 441}}) {
        RecordingStateMachine machine(sampleRate);
        machine.setTargetBufferKeepGain(0.5);
        machine.setTargetInputWriteGain(0.8);
        machine.setRecordEnabled(true);
        const auto entry = run(machine, fadeFrames);
        machine.setRecordEnabled(false);
        // The first frame after the request comes before the fade-out proper, so it is left out of
        // the comparison.
        run(machine, 1);
        const auto exit = run(machine, fadeFrames);

        for (int frame = 0; frame < fadeFrames; ++frame) {
            // Dividing by fadeFrames - 1 puts the first frame at exactly 0 and the last at a
            // quarter turn, so both end gains are reached. Midway the keep gain is 1.5 * 0.707,
            // about 1.06, and so passes above 1.
            const double angle = std::numbers::pi / 2 * frame / (fadeFrames - 1);
            ASSERT_NEAR(entry[frame].keepGain, 0.5 * std::sin(angle) + std::cos(angle), 1e-12);
            ASSERT_NEAR(entry[frame].writeGain, 0.8 * std::sin(angle), 1e-12);
            ASSERT_NEAR(exit[frame].keepGain, 0.5 * std::cos(angle) + std::sin(angle), 1e-12);
            ASSERT_NEAR(exit[frame].writeGain, 0.8 * std::cos(angle), 1e-12);
        }
        EXPECT_EQ(exit.back().state, RecordState::Stopping);
        EXPECT_EQ(machine.recordState(), RecordState::Idle);
    }
}

TEST(RecordingStateMachine, FollowsTheLiveGainsOnceFadedInButNotInThePostRoll) {
    RecordingStateMachine machine;
    machine.setPostRollDurationSeconds(1.0);
    machine.setRecordEnabled(true);
    run(machine, 480);
    machine.setTargetInputWriteGain(0.3);
    EXPECT_EQ(machine.processFrame(1.0).writeGain, 0.3);

    machine.setRecordEnabled(false);
    run(machine, 1);
    machine.setTargetInputWriteGain(0.9);
    // The post-roll holds the gain it began with, so the change to 0.9 has no effect.
    EXPECT_EQ(machine.processFrame(1.0).writeGain, 0.3);
}

TEST(RecordingStateMachine, FinishesAStopBeforeItBeginsTheNextPass) {
    RecordingStateMachine machine;
    machine.setPostRollDurationSeconds(0.01);
    machine.setRecordEnabled(true);
    run(machine, 100);
    machine.setRecordEnabled(false);

    const RecordingFrameDecision boundary = machine.processFrame(-1.0);
    EXPECT_TRUE(boundary.boundary && boundary.anchorIsPreRoll && machine.hasBoundaryAnchor());
    // The anchor is the count of frames processed before the boundary, here the 100 of the
    // unfinished fade-in.
    EXPECT_EQ(boundary.anchorSampleIndex, 100u);

    machine.setRecordEnabled(true);
    // The boundary frame and the next 959 make up 480 frames of post-roll and 480 of fade-out. The
    // request to record waits until then, so the last of these 960 frames is the first of the new
    // pass.
    const auto rest = run(machine, 960);
    EXPECT_EQ(rest[958].state, RecordState::Stopping);
    EXPECT_FALSE(rest[0].boundary);
    EXPECT_EQ(rest[959].state, RecordState::Active);
    EXPECT_EQ(machine.postRollCapturedFrames(), 480u);
}

TEST(RecordingStateMachine, KeepsItsSampleRateWhenGivenAnUnusableOne) {
    RecordingStateMachine machine(44100.0);
    for (const double rate : {0.0, std::nan("")})
        EXPECT_EQ(machine.setSampleRate(rate), StatusCode::InvalidArgument);
    EXPECT_EQ(machine.sampleRate(), 44100.0);
}

} // namespace
} // namespace vorn
