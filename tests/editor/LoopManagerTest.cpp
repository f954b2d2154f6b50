#include "editor/loops/LoopManager.h"

#include "editor/loops/PanVolumeMap.h"
#include "support/EditorRig.h"

#include <gtest/gtest.h>

using namespace vorn;
using Point = test::EditorRig::Point;

namespace {

constexpr Point kCentre(420.0f, 380.0f), kEmptyCorner(30.0f, 100.0f);

struct LoopContainer : testing::Test {
    LoopManager& loops() { return rig.editor().loops(); }
    juce::Point<int> placeOf(VoiceHandle loop) { return loops().viewOf(loop)->getBounds().getCentre(); }
    std::optional<VoiceHandle> activeLoop() { return rig->mailbox().published()->activeLoop; }

    Point onContour(VoiceHandle loop, double position) {
        const Loop& view = *loops().viewOf(loop);
        return view.getPosition().toFloat() + view.computeNotchStateForPhase(position).position;
    }

    test::EditorRig rig;
    const VoiceHandle first = rig.loop();
};

} // namespace

TEST(PanVolumeMap, IsLinearInDecibelsAboveAndInGainBelow) {
    const std::pair<double, double> cases[] = {{0.0, 12.0}, {0.25, 6.0}, {0.5, 0.0}, {0.75, -6.0206}, {1.0, -160.0}};
    for (const auto& [height, db] : cases) {
        EXPECT_NEAR(ui::volumeDbAtHeight(height), db, 1e-4);
        EXPECT_NEAR(ui::heightOfVolumeDb(db), height, 1e-4);
    }
    EXPECT_EQ(ui::heightOfVolumeDb(20.0), 0.0);
    EXPECT_EQ(ui::heightOfVolumeDb(-INFINITY), 1.0);
    EXPECT_EQ(ui::heightOfVolumeDb(NAN), 0.5);
}

TEST_F(LoopContainer, MirrorsLoopsAndSelectionsMadeElsewhere) {
    const VoiceHandle second = rig.addPlayingLoop(1.0, -0.5, 6.0);
    rig->mailbox().setActiveLoop(second);
    rig.run(0.2);
    EXPECT_EQ(placeOf(second), juce::Point(210, 190));
    EXPECT_EQ(loops().getSelectedLoopHandle(), second);
    EXPECT_EQ(loops().getChildren().getLast(), loops().viewOf(second));

    rig->loops().deleteLoop(second);
    rig.tick();
    EXPECT_EQ(loops().getNumChildComponents(), 1);
    EXPECT_FALSE(loops().hasSelectedLoop());
}

TEST_F(LoopContainer, ADragSetsPanAndVolumeAndTheLoopStaysThereWithOrWithoutAudio) {
    rig.press(kCentre.translated(20.0f, 10.0f));
    for (float step = 0.0f; step < 50.0f; step += 0.37f)
        rig.dragTo(kCentre.translated(step, step));
    rig.dragTo({650.0f, 200.0f});
    rig.release();
    EXPECT_NEAR(rig.params(first).pan, 0.5, 1e-6);
    EXPECT_NEAR(rig.params(first).volumeDb, 6.0, 1e-6);

    rig.tick();
    EXPECT_EQ(loops().viewOf(first)->getBounds(), juce::Rectangle(512, 512).withCentre({630, 190}));
    rig.run(0.5);
    EXPECT_EQ(placeOf(first), juce::Point(630, 190));

    rig.press({630.0f, 190.0f});
    rig.dragTo({2000.0f, 2000.0f});
    EXPECT_EQ(rig.params(first).pan, 1.0);
    EXPECT_EQ(rig.params(first).volumeDb, kSilenceDb);
}

TEST_F(LoopContainer, ADragNeverMovesALoopThatTheGridHasJustSelected) {
    const VoiceHandle second = rig.addPlayingLoop(1.0, -0.9);
    rig.run(0.2);
    rig.press(kCentre);
    rig.dragTo({500.0f, 300.0f});

    rig->mailbox().setActiveLoop(second);
    rig.dragTo({650.0f, 200.0f});
    EXPECT_EQ(rig.params(second).pan, -0.9);
    EXPECT_EQ(rig.params(second).volumeDb, 0.0);
}

TEST_F(LoopContainer, APressSelectsTheNearestLoopAndADoubleClickOutsideNone) {
    const VoiceHandle second = rig.addPlayingLoop(4.0, 0.2);
    rig.run(0.2);

    rig.click({470.0f, 380.0f});
    EXPECT_EQ(activeLoop(), second);
    rig.click({450.0f, 380.0f});
    EXPECT_EQ(activeLoop(), first);
    rig.click(kEmptyCorner);
    EXPECT_EQ(activeLoop(), first);
    rig.click(kEmptyCorner, 2);
    rig.run(0.1);
    EXPECT_EQ(activeLoop(), std::nullopt);
}

TEST_F(LoopContainer, APressOnTheContourJumpsOnlyTheLoopThatWasSelected) {
    for (const double position : {0.25, 0.75, 0.01}) {
        rig.press(onContour(first, position));
        rig.dragTo(kEmptyCorner);
        rig.release();
        rig.run(0.05);
        EXPECT_NEAR(rig.view(first).snapshot.normalizedPosition, position, 1e-4);
        EXPECT_EQ(rig.params(first).pan, 0.0) << "no drag follows a jump";
    }

    rig.click(kEmptyCorner, 2);
    rig.click(onContour(first, 0.5));
    rig.run(0.05);
    EXPECT_EQ(activeLoop(), first);
    EXPECT_NEAR(rig.view(first).snapshot.normalizedPosition, 0.01, 1e-4);
}

TEST_F(LoopContainer, ADragOutsideSetsTheFootersParameterOnceItIsClearlyADrag) {
    rig.press({30.0f, 183.0f});
    rig.dragTo({30.0f, 190.0f});
    EXPECT_EQ(rig.params(first).volumeDb, 0.0);

    rig.dragTo({30.0f, 191.0f});
    rig.dragTo({30.0f, 190.0f});
    EXPECT_NEAR(rig.params(first).volumeDb, 6.0, 1e-6);
}
