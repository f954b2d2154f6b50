/*
 * Pins down the pure mappings between grid keys and notes, rates, volumes and pans, and the rule
 * that finds a tile's loop. No device or audio is involved, so each case is a plain input with its
 * expected result.
 */
#include "grid/GridLayout.h"

#include "grid/TileAssignments.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn::monome {
namespace {

TEST(GridLayout, TheKeyboardIsCMajorInFourths) {
    constexpr std::array<int, kPageKeyCount> notes{
        48, 53, 59, 64, 69, 74, 79, //
        47, 52, 57, 62, 67, 72, 77, //
        45, 50, 55, 60, 65, 71, 76, //
        43, 48, 53, 59, 64, 69, 74, //
        41, 47, 52, 57, 62, 67, 72, //
        40, 45, 50, 55, 60, 65, 71, //
        38, 43, 48, 53, 59, 64, 69, //
        36, 41, 47, 52, 57, 62, 67,
    };
    for (int index = 0; index < kPageKeyCount; ++index)
        EXPECT_EQ(noteOfKey(kPageKeys[index]), notes[index]) << index;
    // Note 48 lies on three keys, {1, 0}, {2, 3} and {3, 6}, and the lowest of them on the grid is
    // chosen. Note 61 is not in C major and has no key.
    EXPECT_EQ(inverseIsomorphicKeyForMidi(48), (TileKey{3, 6}));
    EXPECT_FALSE(inverseIsomorphicKeyForMidi(61));
}

TEST(GridLayout, RatesSnapToTenthsOfASemitone) {
    // 1.5 is 7.02 semitones up, which snaps to 7.0 and gives 1.49831. The sign survives, and 5.0
    // is held to 2.0.
    const std::pair<double, double> cases[] = {{0.3333, 0.33371}, {1.5, 1.49831}, {-0.2, -0.19957}, {0.0476, 0.05},
                                               {1e-13, 0.0},      {5.0, 2.0},     {-5.0, -2.0},     {0.125, 0.125}};
    for (const auto& [rate, snapped] : cases)
        EXPECT_NEAR(quantizeMonomeRate(rate), snapped, 1e-5) << rate;
    EXPECT_EQ(rateOfKey({4, 0}), 1.0);
    EXPECT_EQ(rateOfKey({4, 7}), -1.0);
    EXPECT_EQ(rateKeyNearest(0.0), (TileKey{1, 0}));
    EXPECT_EQ(rateKeyNearest(-4.0), (TileKey{1, 7}));
}

TEST(GridLayout, EveryVolumeAndPanHasAKey) {
    const std::tuple<double, double, TileKey> cases[] = {
        {0.1, -4.0, {4, 3}},     {0.125, 1.5, {4, 1}},     {-0.75, -100.0, {1, 6}}, {1.0, -160.0, {7, 7}},
        {0.0, HUGE_VAL, {4, 0}}, {0.0, -HUGE_VAL, {4, 7}}, {0.0, NAN, {4, 2}}};
    for (const auto& [pan, volumeDb, key] : cases)
        EXPECT_EQ(volumePanKeyNearest(pan, volumeDb), key) << pan << " " << volumeDb;
}

TEST(TileAssignments, AnUnassignedTilePlaysTheLoopInItsPlace) {
    struct Loop {
        VoiceHandle handle;
        int loopNumber;
    };
    LoopList<Loop> loops;
    for (const int number : {9, 2, 5})
        loops.insert({{}, number});

    TileAssignments assignments;
    // There is no loop 7, so tile 0 falls back to its place in the list sorted by number: 2, 5, 9.
    // Tile 3 has no loop in its place but gets loop 5 by assignment.
    assignments.assign(0, 7);
    assignments.assign(3, 5);
    for (const auto& [tile, number] : {std::pair{0, 2}, {1, 5}, {2, 9}, {3, 5}})
        EXPECT_EQ(assignments.loopOfTile(loops, tile)->loopNumber, number) << tile;
    EXPECT_EQ(assignments.loopOfTile(loops, 4), nullptr);
}

} // namespace
} // namespace vorn::monome
