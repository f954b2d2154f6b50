#include "grid/GridRig.h"

namespace vorn::test {
namespace {

using control::ParameterId;
using monome::GridSize;

struct GridOfSize : GridRig, testing::WithParamInterface<GridSize> {
    GridOfSize() : GridRig(GetParam()) {}
};

TEST_P(GridOfSize, TheLastTileRecordsPlaysAndLightsItsOwnLoop) {
    const GridSize size = GetParam();
    VoiceHandle loop;
    for (int tile = 0; tile < size.keyCount() / 64; ++tile)
        loop = rig->addLoopOf(0.5, sineSource(440.0, 0.0));
    const Key record{size.cols - 8, size.rows - 2}, play{size.cols - 8, size.rows - 1};

    tap(record);
    EXPECT_TRUE(becomesLit(record));
    listen(0.6, sineSource(660.0));
    // The second tap ends the recording but not the playback, so the play key lights up without
    // having been touched.
    tap(record);
    EXPECT_TRUE(becomesLit(record, false) && becomesLit(play));
    EXPECT_NEAR(dominantFrequency(settled()), 660.0, 2.0);
    EXPECT_GT(peak(rig->audio(loop)->left()), 0.2);

    tap(play);
    EXPECT_TRUE(becomesLit(play, false));
    EXPECT_LT(peak(settled(0.5)), kSilent);
}

INSTANTIATE_TEST_SUITE_P(Grid, GridOfSize, testing::Values(GridSize{8, 8}, GridSize{16, 8}, GridSize{16, 16}),
                         [](const auto& test) { return testing::PrintToString(test.param.keyCount()); });

using GridPages = GridRig;

// Notes 60 and 72. The first plays a loop at its own pitch and the second an octave higher, so 440
// Hz becomes 880 Hz.
constexpr monome::GridKey kMiddleC{4, 2}, kHighC{6, 1};

TEST_F(GridPages, TheKeyboardTransposesTheLoopAndLightsTheKeyThatWasPlayed) {
    addTone(440.0);
    press(kHighC);
    EXPECT_NEAR(dominantFrequency(settled()), 880.0, 2.0);
    EXPECT_TRUE(becomesLit(kHighC));

    release(kHighC);
    EXPECT_LT(peak(settled()), kSilent);
    EXPECT_TRUE(becomesLit(kHighC, false));
}

TEST_F(GridPages, NoNoteOutlastsItsKey) {
    const VoiceHandle first = addTone(440.0);
    addTone(660.0);
    const auto expectSilenceAfter = [&](const char* what, Key key, const std::function<void()>& action) {
        press(key);
        EXPECT_GT(peak(settled()), 0.05) << what;
        action();
        EXPECT_LT(peak(settled()), kSilent) << what;
    };

    // The key is still down when silence is expected, so it is the change of page that ends the
    // note. The release follows only afterwards.
    expectSilenceAfter("another page", kMiddleC, [&] { tap(kSlicePage); });
    release(kMiddleC);
    tap(kCorner);
    expectSilenceAfter("a release on the assign page", kMiddleC, [&] {
        openAssignPage();
        release(kMiddleC);
        release(kCorner);
    });
    expectSilenceAfter("another loop for the tile", kMiddleC, [&] {
        openAssignPage();
        tap({1, 7});
        release(kCorner);
        release(kMiddleC);
    });
    // On a grid 16 keys wide, {12, 2} is middle C of the second tile. Deleting the first loop
    // moves the other one up to the first place, which leaves this tile with none.
    expectSilenceAfter("no loop for the tile", {12, 2}, [&] {
        (*rig)->loops().deleteLoop(first);
        release({12, 2});
    });
}

TEST_F(GridPages, SliceKeysJumpAndTwoOfThemSetTheWindow) {
    // Changes from 220 Hz to 880 Hz at frame 144000, 3 s in at 48 kHz, so the pitch tells on which
    // side of it the loop is playing.
    const VoiceHandle loop =
        rig->addLoopOf(5.5, [](std::int64_t frame) { return sineSource(frame < 144000 ? 220.0 : 880.0)(frame); });
    tap(kPlay);
    tap(kSlicePage);
    EXPECT_TRUE(becomesLit(kSlicePage));
    // A held slice key does nothing yet, as it may become the first of two. The jump comes with
    // the release: this is key 35, counted from 0, at 0.1 s each, hence 3.5 s.
    press({1, 5});
    EXPECT_NEAR(dominantFrequency(settled()), 220.0, 2.0);
    release({1, 5});
    EXPECT_NEAR(rig->view(loop).snapshot.positionSeconds, 3.5, 0.01);
    EXPECT_TRUE(becomesLit({1, 5}));
    EXPECT_NEAR(dominantFrequency(settled()), 880.0, 2.0);

    // The later slice goes down first, and the window still runs forward from 0.1 s to 0.6 s.
    press({7, 0});
    tap({2, 0});
    release({7, 0});
    EXPECT_NEAR(rig->params(loop).loopStartSeconds, 0.1, 1e-4);
    EXPECT_NEAR(rig->params(loop).loopLengthSeconds, 0.5, 1e-4);
    EXPECT_NEAR(dominantFrequency(settled(3.0)), 220.0, 10.0);
}

TEST_F(GridPages, ATapSetsVolumeAndPan) {
    addTone(440.0);
    tap(kPlay);
    tap(kVolumePanPage);
    const double unity = peak(settled());

    tap({4, 4});
    EXPECT_GT(peak(listen(0.05).left), 0.9 * unity) << "it glides";
    EXPECT_NEAR(toDecibels(peak(settled(0.6)) / unity), -6.0, 0.1);
    EXPECT_TRUE(becomesLit({4, 4}));

    tap({7, 2});
    EXPECT_LT(peak(settled(0.6)), kSilent);
    EXPECT_GT(peak(listen(0.1).right), 0.9 * unity);

    // The pan is still hard right, so only the right channel can show that the bottom row silences
    // the loop.
    tap({7, 7});
    listen(0.6);
    EXPECT_LT(peak(listen(0.1).right), kSilent);
    EXPECT_TRUE(becomesLit({7, 7}));
}

TEST_F(GridPages, TwoKeysSwingVolumeAndPanUntilASingleTap) {
    const VoiceHandle loop = addTone(440.0);
    tap(kPlay);
    tap(kVolumePanPage);
    press({1, 0});
    tap({7, 6});
    release({1, 0});
    EXPECT_NEAR(rig->view(loop).snapshot.panTarget, 1.0, 0.01) << "it starts from the key that came up";
    EXPECT_NEAR(rig->view(loop).snapshot.volumeDbTarget, -12.0, 0.1);

    const auto balanceDb = [&] {
        const auto heard = listen(0.05);
        return toDecibels(rms(heard.left) / rms(heard.right));
    };
    listen(1.0);
    EXPECT_NEAR(rig->view(loop).snapshot.panTarget, -1.0, 0.01);
    EXPECT_NEAR(rig->view(loop).snapshot.volumeDbTarget, 6.0, 0.1);
    // The target has just reached the first key's side, and the sound needs this time to glide
    // after it.
    listen(0.25);
    EXPECT_GT(balanceDb(), 3.0);
    listen(0.95);
    EXPECT_LT(balanceDb(), -3.0);

    tap({4, 2});
    listen(0.7);
    EXPECT_NEAR(balanceDb(), 0.0, 0.01);
    EXPECT_EQ(rig->params(loop).volumeDb, 0.0);
}

TEST_F(GridPages, RateKeysSetThePitchAndTwoOfThemSwingIt) {
    const VoiceHandle loop = addTone(440.0);
    tap(kPlay);
    tap(kRatePage);
    tap({7, 0});
    EXPECT_NEAR(dominantFrequency(settled()), 880.0, 2.0);
    EXPECT_TRUE(becomesLit({7, 0}));

    press({7, 0});
    tap({4, 0});
    release({7, 0});
    // The swing starts at {4, 0}, the key that came up, and turns about every second: 880 Hz is
    // heard 1 s later and 440 Hz after 2 s.
    EXPECT_NEAR(dominantFrequency(settled(1.0)), 880.0, 20.0);
    EXPECT_NEAR(dominantFrequency(settled(0.9)), 440.0, 20.0);

    tap({4, 7});
    EXPECT_NEAR(dominantFrequency(settled(0.5)), 440.0, 2.0);
    // A tone sounds the same in both directions, so only the sign of the rate shows the reversal.
    EXPECT_EQ(rig->view(loop).snapshot.playbackRate, -1.0);
}

TEST_F(GridPages, APatternRepeatsWhatWasPlayedAlsoInAnotherInstance) {
    addTone(440.0);
    rig->setGlobal(ParameterId::QuantizeResolution, 3.0);
    tap(kPatternRecord);
    EXPECT_TRUE(becomesLit(kPatternRecord));
    for (const Key key : {kMiddleC, kHighC}) {
        press(key);
        listen(0.22);
        release(key);
    }
    listen(0.35);
    tap(kPatternRecord);

    const auto expectTwoPasses = [&] {
        tap(kPatternPlay);
        EXPECT_TRUE(becomesLit(kPatternPlay));
        for (int pass = 0; pass < 2; ++pass) {
            // A pass lasts one second, or 48000 frames. The notes were played 0.22 s apart but
            // come back in its first and second quarters, and the slices keep 1000 frames away
            // from the edges at 0, 12000 and 24000.
            const Signal heard = listen(1.0).left;
            EXPECT_NEAR(dominantFrequency(slice(heard, 1000, 11000)), 440.0, 2.0);
            EXPECT_NEAR(dominantFrequency(slice(heard, 13000, 23000)), 880.0, 2.0);
            EXPECT_LT(peak(slice(heard, 36000, 47000)), kSilent);
        }
    };
    expectTwoPasses();

    const auto saved = juce::JSON::toString(surface().buildMonomePatternArchiveState(), true);
    // The old instance has to go before the new one is built, because a second instance does not
    // get the grid while the first one holds it.
    rig.reset();
    rig = std::make_unique<ProcessorRig>();
    SetUp();
    const VoiceHandle loop = addTone(440.0);
    surface().loadMonomePatternArchiveState(juce::JSON::parse(saved));
    EXPECT_LT(peak(settled()), kSilent);
    expectTwoPasses();

    (*rig)->loops().deleteLoop(loop);
    // Gives the pattern a few blocks in which to stop before a new loop takes the tile.
    listen(0.01);
    addTone(440.0);
    EXPECT_LT(peak(listen(1.0).left), kSilent) << "it stopped with its loop";
}

} // namespace
} // namespace vorn::test
