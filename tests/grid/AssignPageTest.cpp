#include "grid/GridPlayer.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace {

using monome::MonomeQueuedEvent;

/// The page alone, on a processor without a grid: nothing readies a spare buffer but the test.
struct AssignPageBuffers : testing::Test {
    AssignPageBuffers() { rig->loops().createLoop(); }

    /// Keys that follow a press of the first tile's corner at 0 s; the page is armed from 0.32 s on. Gives how many
    /// were dealt with.
    std::size_t handle(std::initializer_list<MonomeQueuedEvent> keys) {
        const auto hold = rig->gate().hold();
        monome::GridPlayer player({hold.engine(), hold.slots(), hold.recording(), rig->loops(), rig->mailbox()}, state,
                                  patterns);
        std::vector<MonomeQueuedEvent> all{press(0, 0, 0.0)};
        all.insert(all.end(), keys);
        return player.dispatchQueuedMonomeEvents(all, {16, 8}, 0.5) - 1;
    }

    static MonomeQueuedEvent press(int x, int y, double seconds, bool pressed = true) {
        return {.key = {x, y}, .pressed = pressed, .timeSeconds = seconds};
    }

    int tileLoopNumber() {
        const auto hold = rig->gate().hold();
        return state.assignments.loopOfTile(hold.slots(), 0)->loopNumber;
    }

    std::size_t loopCount() { return rig->getLoopHandles().size(); }

    ProcessorRig rig;
    monome::GridState state;
    monome::PatternBank patterns;
};

TEST_F(AssignPageBuffers, GiveUpALoopThatCannotBeMadeAndGoOnWithTheNextKeys) {
    ASSERT_FALSE(rig->audioStore().prepareSpare(0)) << "a buffer of no frames is never made";

    // Loop 5 cannot be made; then the key of loop 2 is pressed.
    EXPECT_EQ(handle({press(4, 7, 0.40), press(4, 7, 0.41, false), press(1, 7, 0.42)}), 3u);
    EXPECT_EQ(loopCount(), 2u);
    EXPECT_EQ(tileLoopNumber(), 2);
    rig.renderBlock(16);
    EXPECT_EQ(rig->mailbox().published()->activeLoop, rig.loop(2));

    // Alone, the press changes nothing: no loop, no assignment, no countdown, and loop 2 stays the active one.
    EXPECT_EQ(handle({press(4, 7, 0.40)}), 1u);
    EXPECT_EQ(loopCount(), 2u);
    EXPECT_EQ(tileLoopNumber(), 2);
    EXPECT_FALSE(state.hold->countdown.has_value());
    rig.renderBlock(16);
    EXPECT_EQ(rig->mailbox().published()->activeLoop, rig.loop(2));
}

TEST_F(AssignPageBuffers, WaitForABufferThatIsOnItsWay) {
    EXPECT_EQ(handle({press(4, 7, 0.40), press(1, 7, 0.42)}), 0u) << "the keys after it wait their turn";
    EXPECT_EQ(loopCount(), 2u);

    ASSERT_TRUE(rig->audioStore().prepareSpare(kDefaultLoopBufferFrames));
    EXPECT_EQ(handle({press(4, 7, 0.40), press(1, 7, 0.42)}), 2u);
    EXPECT_EQ(loopCount(), 3u);
    EXPECT_EQ(tileLoopNumber(), 2);
}

} // namespace
} // namespace vorn::test
