/*
 * Draws a performance with loops, tiles and patterns into LED values and compares the result with
 * pictures made of text. Each test fills the grid state and the loops first, then calls draw,
 * which turns the values into rows of hexadecimal digits. A tile is eight columns wide, and its
 * first column shows its mode and status.
 */
#include "grid/LedFrame.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn::monome {
namespace {

/// A frame as rows of hexadecimal LED levels, with a dot for a dark key.
using Picture = std::vector<std::string>;

struct LedFrame : testing::Test {
    // Returns the loop as stored in the performance, so a test can still change it after adding
    // it.
    LoopView& addLoop(int number, double pan = 0.0, double volumeDb = 0.0) {
        LoopView loop;
        loop.handle = {static_cast<VoiceId>(number), 1};
        loop.loopNumber = number;
        loop.snapshot = {.panCurrent = pan, .volumeDbCurrent = volumeDb};
        return performance->loops.insert(loop);
    }

    Picture draw(GridSize size, double nowSeconds = 0.0) const {
        // The stale value checks that drawing resizes and clears the buffer. It must become empty
        // for a 0x0 grid, or the loop below would divide by zero columns.
        std::vector<float> values{1.0f};
        drawLedFrame(grid, *performance, size, nowSeconds, values);
        Picture rows(size.rows);
        for (std::size_t key = 0; key < values.size(); ++key)
            rows.at(key / size.cols) += ".123456789ABCDEF"[std::lround(values[key] * 15.0f)];
        return rows;
    }

    GridView grid;
    std::unique_ptr<PerformanceView> performance = std::make_unique<PerformanceView>();
};

TEST_F(LedFrame, TheKeyboardShowsItsCsAndTheEnvelopeOfEachNote) {
    LoopView& loop = addLoop(1);
    loop.snapshot.isPlaying = true;
    // Note 41 stays dark because its playhead is not a NoteHead, and 61 because no key carries it.
    // From the C at (1, 7), a step right is three scale degrees and a step up is one, so (5, 3)
    // lies 16 degrees higher, which is note 64. Its gain of 0.8 gives level 12, shown as C; other
    // keys of a sounding note glow at 2.
    loop.playheads.add({.gain = 1.0, .note = 41});
    loop.playheads.add({.kind = PlayheadSnapshot::Kind::NoteHead, .gain = 0.8, .note = 64});
    loop.playheads.add({.kind = PlayheadSnapshot::Kind::NoteHead, .gain = 0.6, .note = 74});
    loop.playheads.add({.kind = PlayheadSnapshot::Kind::NoteHead, .gain = 1.0, .note = 61});
    grid.state.bindings.bind(loop.handle, 64, {5, 3});
    grid.patternRecording.set(0).set(1);

    EXPECT_EQ(draw({10, 8}), (Picture{"F4..2.2.F.", //
                                      "......4...", //
                                      "....4.....", //
                                      "..4..C.9..", //
                                      "F......4..", //
                                      ".....4....", //
                                      "...4..2...", //
                                      "F4........"}));
    EXPECT_EQ(draw({0, 0}), Picture{});
}

TEST_F(LedFrame, TheOtherPagesShowWindowLevelAndTheLoopsOwnRate) {
    LoopView& loop = addLoop(1, 0.1, -4.0);
    loop.snapshot.isRecording = true;
    // The slice page spreads these 55 seconds over 7x8 keys, about 0.98 s each. The window starts
    // 5 s in and ends 16 s in, which covers keys 5 to 16, and the playhead at 9 s lights key 9,
    // the third in the second row.
    loop.snapshot.referenceStartSeconds = 10.0;
    loop.snapshot.referenceEndSeconds = 65.0;
    loop.snapshot.referenceNormalizedPosition = 9.0 / 55.0;
    loop.windowSeconds = {15.0, 26.0};
    // The two rates differ so that the picture tells which one the rate page shows.
    loop.ownPlaybackRate = -1.0;
    loop.snapshot.playbackRate = -0.5;
    for (const auto mode : {TileMode::LiveSlice, TileMode::VolumePan, TileMode::Rate}) {
        grid.state.tiles[static_cast<int>(mode) - 1].mode = mode;
        grid.state.assignments.assign(static_cast<int>(mode) - 1, 1);
    }
    grid.patternPlaying.set(2);

    EXPECT_EQ(draw({24, 8}), (Picture{"......44................", //
                                      "F44F4444................", //
                                      ".444....F...............", //
                                      "............F...F.......", //
                                      "........................", //
                                      "................F.......", //
                                      "F.......F.......F.......", //
                                      "....................F..."}));
}

TEST_F(LedFrame, TheAssignPageAppearsAfterAHoldAndBlinksBeforeADeletion) {
    addLoop(1);
    addLoop(2);
    addLoop(3, -1.0, -HUGE_VAL);
    addLoop(5, 1.0, 12.0);
    addLoop(6, 1.0, 12.0);
    // The page changes between 0.31 and 0.33 s after the press. Its bottom row lists the loops: 4
    // does not exist and stays dark, and 2 is bright because it belongs to the held tile. Above
    // it, each loop is a spot placed by pan and volume; loops 5 and 6 share one, so their levels
    // add up from 3 to 6.
    grid.state.hold = {.tile = 1, .key = {8, 0}, .pressTimeSeconds = 10.0};
    EXPECT_EQ(draw({16, 8}, 10.31)[0], "F4......F4......");
    EXPECT_EQ(draw({16, 8}, 10.33), (Picture{"..............66", //
                                             "..............66", //
                                             "................", //
                                             ".......FF.......", //
                                             ".......FF.......", //
                                             "................", //
                                             "33..............", //
                                             "7F7.77.........."}));

    grid.state.hold->countdown = {.loopNumber = 2, .startSeconds = 11.0};
    for (const auto& [seconds, level] : {std::pair{11.1, 'F'}, {11.2, '.'}, {11.4, 'F'}, {11.6, '.'}})
        EXPECT_EQ(draw({16, 8}, seconds)[7][1], level) << seconds;
}

} // namespace
} // namespace vorn::monome
