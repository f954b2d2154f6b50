/*
 * Checks that a ramp lands exactly on its target in the expected number of frames, also when its
 * time changes midway.
 */
#include "engine/LinearSmoother.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

// Takes a copy, so the caller's smoother stays put. The count starts at 1 because the final,
// matching call is a frame too.
int framesToArrive(LinearSmoother smoother) {
    int frames = 1;
    while (smoother.nextSample() != smoother.target())
        ++frames;
    return frames;
}

TEST(LinearSmoother, ArrivesExactlyOnTheLastFrameOfItsRamp) {
    // 0.00004 s is 1.92 frames and becomes 2; zero, negative and NAN times still take one frame.
    const std::pair<double, int> cases[]{{0.25, 12000}, {0.00004, 2}, {0.00002, 1}, {0.0, 1}, {-1.0, 1}, {NAN, 1}};
    for (const auto& [seconds, frames] : cases) {
        LinearSmoother smoother;
        smoother.setRampSeconds(seconds, 48000.0);
        smoother.setTarget(1.0);
        EXPECT_EQ(framesToArrive(smoother), frames) << seconds;
    }
}

TEST(LinearSmoother, CoversWhatIsLeftInTheWholeOfANewRampTime) {
    LinearSmoother smoother;
    smoother.setRampSeconds(1.0, 100.0);
    smoother.setTarget(1.0);
    smoother.skip(50);
    // The remaining 0.5 is spread over all 200 new frames, not over half of them.
    smoother.setRampSeconds(2.0, 100.0);
    EXPECT_NEAR(smoother.current(), 0.5, 1e-12);
    EXPECT_EQ(framesToArrive(smoother), 200);
}

} // namespace
} // namespace vorn
