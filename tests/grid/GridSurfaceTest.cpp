#include "grid/GridRig.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"

#include <random>

namespace vorn::test {
namespace {

using control::ParameterId;

struct AssignPage : GridRig {
    std::optional<VoiceHandle> activeLoop() { return (*rig)->mailbox().published()->activeLoop; }
    std::size_t loopCount() { return (*rig)->getLoopHandles().size(); }
};

TEST_F(AssignPage, CreatesLoopsInTheOrderOfTheKeysHoweverFastTheyCome) {
    addTone(440.0);
    openAssignPage({8, 0});
    // Loop 5 is asked for before loop 3, and no block runs in between, so the keys wait together
    // with the corner's release. The tile must end with loop 3, the last one pressed.
    for (const int x : {4, 2})
        for (const bool pressed : {true, false})
            grid.key(x, 7, pressed);
    grid.key(8, 0, false);
    ASSERT_TRUE(grid.awaitDelivery());

    // Empty blocks leave the clock alone, so a slow machine has all the time that it needs for the buffers.
    std::size_t heapCallsInBlocks = 0;
    ASSERT_TRUE(waitUntil([&] {
        heapCallsInBlocks += heapCallsDuring([&] { rig->renderBlock(0); });
        return loopCount() == 3;
    }));
    EXPECT_EQ(heapCallsInBlocks, 0u);
    EXPECT_EQ(assignments(), R"({"1": 3})");
    EXPECT_EQ(activeLoop(), rig->loop(3));

    const LoopView created = rig->view(rig->loop(5));
    // The window of 60 s sits in the middle of the buffer, with 10 s to spare on either side.
    EXPECT_EQ(created.snapshot.bufferSeconds, 80.0);
    EXPECT_EQ(created.windowSeconds.start, 10.0);
    EXPECT_EQ(created.windowSeconds.end, 70.0);

    tap({8, 6});
    EXPECT_TRUE(rig->view(rig->loop(3)).snapshot.isRecording);
}

TEST_F(AssignPage, ChoosesALoopByItsNumberOrByItsPlace) {
    for (const double hz : {440.0, 550.0, 660.0})
        addTone(hz);
    // Moves loop 2 to a key of its own on the left, while loops 1 and 3 go on sharing {7, 3}.
    rig->set(rig->loop(2), ParameterId::Pan, -1.0);
    openAssignPage();
    EXPECT_TRUE(becomesLit({7, 3}) && becomesLit({0, 7}));

    // Repeated presses of the shared key alternate between loops 1 and 3. {12, 1} has no loop and
    // leaves the choice at 2, and {2, 7} picks loop 3 by its number.
    const std::pair<Key, int> presses[] = {{{7, 3}, 1}, {{7, 3}, 3},  {{7, 3}, 1},
                                           {{1, 4}, 2}, {{12, 1}, 2}, {{2, 7}, 3}};
    for (const auto& [key, loopNumber] : presses) {
        tap(key);
        EXPECT_EQ(assignments(), R"({"0": )" + std::to_string(loopNumber) + "}");
        EXPECT_EQ(activeLoop(), rig->loop(loopNumber));
    }
    EXPECT_LT(peak(settled()), kSilent) << "no key plays";

    release(kCorner);
    tap(kPlay);
    EXPECT_NEAR(dominantFrequency(settled()), 660.0, 2.0);
}

TEST_F(AssignPage, DeletesOnlyTheTilesOwnLoopAndOnlyAfterTwoSeconds) {
    addTone(440.0);
    const auto doomedAudio = rig->view(addTone(660.0)).audioId;
    // Holds the key of loop 2, lets go of either that key or the corner, and leaves 0.2 s for a
    // deletion to show.
    const auto holdFor = [&](double seconds, Key firstUp) {
        press({1, 7});
        listen(seconds);
        release(firstUp);
        listen(0.2);
    };

    openAssignPage();
    // The tile still plays loop 1 when this press comes, so it only assigns loop 2, however long
    // it lasts. The next hold is on the tile's own loop but too short.
    holdFor(2.1, {1, 7});
    holdFor(1.9, {1, 7});
    // The key stays down for 1.9 + 0.2 = 2.1 s in all, but the corner comes up before the two
    // seconds are over, which calls the deletion off.
    holdFor(1.9, kCorner);
    release({1, 7});
    EXPECT_EQ(loopCount(), 2u);
    EXPECT_EQ(assignments(), R"({"0": 2})");

    // The lights must show that the page has closed, or the wait for {1, 7} after reopening could
    // pass on an old picture.
    ASSERT_TRUE(becomesLit(kCorner) && becomesLit({1, 7}, false));
    openAssignPage();
    ASSERT_TRUE(becomesLit({1, 7}));
    holdFor(2.0, kCorner);
    EXPECT_EQ((*rig)->getLoopHandles(), std::vector{rig->loop(1)});
    EXPECT_EQ(assignments(), "{}");
    // The audio is let go some time after the loop has left the list, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return !(*rig)->audioStore().find(doomedAudio); }));
}

using GridConnection = GridRig;

TEST_F(GridConnection, UnpluggingEndsNotesAndSwingsButKeepsAssignments) {
    const VoiceHandle loop = addTone(440.0);
    surface().loadMonomeLoopAssignmentsArchiveState(juce::JSON::parse(R"({"1": 1, "2": 9})"));
    tap(kRatePage);
    // Two rate keys start a swing on the first tile, and {12, 2} then holds a note on the second.
    // Neither is ended by hand, so only the lost connection can stop them.
    press({4, 0});
    tap({7, 0});
    press({12, 2});
    EXPECT_GT(peak(settled()), 0.05);

    grid.unplug();
    ASSERT_TRUE(waitUntil([&] { return !surface().getConnectionState().connected; }));
    EXPECT_LT(peak(settled()), kSilent);
    EXPECT_FALSE((*rig)->mailbox().getRuntimeLoopControlState(loop)->lfos[ParameterId::Rate].enabled);
    // There is no loop 9, so its entry does not come back.
    EXPECT_EQ(assignments(), R"({"1": 1})");
}

TEST_F(GridConnection, ASecondInstanceWaitsAndTakesOver) {
    auto second = std::make_unique<ProcessorRig>();
    EXPECT_FALSE((*second)->grid().getConnectionState().reported);

    // The assignment destroys the first instance, which frees the grid for the one that waited.
    rig = std::move(second);
    (*rig)->prepareToPlay(kEngineSampleRate, 128);
    SetUp();
    addTone(440.0);
    tap(kPlay);
    EXPECT_NEAR(dominantFrequency(settled()), 440.0, 2.0);
}

TEST_F(GridConnection, ANewPerformanceCancelsADeletionButKeepsThePages) {
    addTone(440.0);
    tap(kRatePage);
    openAssignPage();
    press({0, 7});
    (*rig)->loops().replaceAllLoops({{.audio = std::make_shared<LoopAudio>(48000)}});
    // Longer than the two seconds that a deletion takes, with the key and the corner still down.
    listen(2.5);
    EXPECT_EQ((*rig)->getLoopHandles().size(), 1u);
    EXPECT_EQ(assignments(), "{}");
    EXPECT_TRUE(becomesLit(kRatePage));
}

TEST_F(GridConnection, AFloodOfKeysIsPlayedInOrderOverSeveralBlocks) {
    const VoiceHandle loop = addTone(440.0);
    // Presses and releases take turns and fill exactly two blocks. The play key comes after them
    // and is reached in the third, which gives false, false, true, true.
    for (std::size_t count = 0; count < 2 * monome::GridPlayer::kMaxKeysPerBlock; ++count)
        surface().enqueueMonomeNoteEvent(4, 2, count % 2 == 0);
    surface().enqueueMonomeNoteEvent(kPlay.x, kPlay.y, true);

    for (const bool playing : {false, false, true, true}) {
        listen(0.001);
        EXPECT_EQ(rig->view(loop).snapshot.isPlaying, playing);
    }
}

TEST_F(GridConnection, AHugeStoredPatternSurvivesALoadAndASave) {
    const juce::var event = juce::JSON::parse(R"({"timeSeconds": 1.0})");
    juce::var document = juce::JSON::parse(R"({"0": {"events": []}})");
    // More events than a bank keeps spare room for, so loading has to make room of its own without
    // dropping any.
    constexpr int eventCount = 3 * monome::PatternBank::kSpareEvents;
    document["0"]["events"].getArray()->insertMultiple(0, event, eventCount);
    surface().loadMonomePatternArchiveState(document);
    EXPECT_EQ(surface().buildMonomePatternArchiveState()["0"]["events"].size(), eventCount);
}

// Chiefly for the thread sanitizer: audio, keys, LEDs and the message thread, all at once.
TEST_F(GridConnection, RandomPlayGoesOnWhileLoopsAndDocumentsChange) {
    addTone(440.0);
    std::atomic<bool> finite{true};
    std::jthread audio([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            finite = finite && std::isfinite(peak(listen(0.001).left));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    std::mt19937 random(1);
    for (int round = 0; round < 40; ++round) {
        const VoiceHandle visitor = rig->addLoopOf(0.1, sineSource(660.0));
        // Only the first two loop numbers, so that the assign page cannot fill the memory.
        for (int key = 0; key < 25; ++key) {
            const int y = random() % 8;
            grid.key(random() % (y == 7 ? 2 : 16), y, random() % 2 == 0);
        }
        // Holds the first tile's corner down for one round in eight, so that random keys also
        // reach the assign page.
        grid.key(0, 0, round % 8 == 0);
        ASSERT_TRUE(grid.awaitDelivery());

        const auto patterns = surface().buildMonomePatternArchiveState();
        if (round % 10 == 0)
            surface().loadMonomePatternArchiveState(patterns);
        surface().loadMonomeLoopAssignmentsArchiveState(surface().buildMonomeLoopAssignmentsArchiveState());
        (*rig)->loops().deleteLoop(visitor);
    }
    // Stops the thread and joins it, so the result is read, and the rig torn down, only after the
    // last block.
    audio = {};
    EXPECT_TRUE(finite);
}

// The switch is read once in a process, so this runs in a new one.
TEST(PatternDebugDeathTest, LogsWhatIsRecorded) {
    // The threadsafe style starts the test program afresh for the child, which sets the variable
    // before its first use of the bank.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ScopedEnvironmentVariable debug("VORN_DEBUG_MONOME_PATTERN", "1");
    const auto logsTheEvent = [] {
        const LogCapture lines;
        monome::PatternBank bank;
        bank.toggleRecording(2, 1.0, 0.0);
        // Time counts from the first event, not from the start of recording: the note at 1.5 s is
        // stored at 0, and stopping at 2.0 s gives a duration of 0.5 s.
        bank.recordMonomePatternAction(2, {.midiNote = 60}, 1.5, 0.0);
        bank.toggleRecording(2, 2.0, 0.0);
        return lines.contains("[MONOME_PATTERN] record_stop tile=2 keep=1 events=1 duration=0.500000") &&
               lines.contains("[MONOME_PATTERN] record_event tile=2 idx=0 t=0.000000 note_on note=60");
    };
    EXPECT_EXIT(_exit(logsTheEvent() ? 0 : 1), testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace vorn::test
