#include "editor/loops/Loop.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {

struct LoopPicture : testing::Test {
    static LoopView loopAt(double position, double lengthSeconds = 4.0) {
        LoopView loop;
        loop.handle = {3, 1};
        loop.snapshot.loopLengthSeconds = lengthSeconds;
        loop.snapshot.normalizedPosition = position;
        return loop;
    }

    LoopPicture() { view.setSize(512, 512); }

    void tick(int ticks) {
        while (ticks-- > 0)
            view.timerCallback();
    }

    /// How white it is at that offset from the head, in the dark theme.
    float inkAt(juce::Point<float> offset) {
        const auto point = view.computeNotchStateForPhase(view.phase()).position + offset;
        const auto pixel = view.createComponentSnapshot(view.getLocalBounds()).getPixelAt(int(point.x), int(point.y));
        return pixel.getBrightness() * pixel.getFloatAlpha();
    }

    const ui::EditorLookAndFeel look{1.0f};
    Loop view{loopAt(0.95), look};
};

} // namespace

TEST(LoopContour, GrowsWithTheLogarithmOfTheLength) {
    const std::pair<double, float> cases[] = {{0.005, 7.0f},   {1.0, 49.57f},   {10.0, 102.79f},
                                              {60.0, 158.93f}, {600.0, 250.0f}, {9000.0, 250.0f}};
    for (const auto& [seconds, radius] : cases)
        EXPECT_NEAR(ui::loopRadius(512.0f, seconds), radius, 0.01f) << seconds;
    EXPECT_EQ(ui::loopRadius(20.0f, 60.0), 7.0f);
}

TEST(LoopContour, StaysWithinWhatIsRepainted) {
    for (std::uint32_t id = 0; id < 16; ++id)
        for (float seconds = 0.0f; seconds < 60.0f; seconds += 0.7f) {
            const auto blob = ui::LoopContour::blob({}, 100.0f, ui::shapeValueOf({id, 1}), seconds);
            ASSERT_TRUE(juce::Rectangle<float>().expanded(100.0f * blob.kReach).contains(blob.path().getBounds()));
        }
}

TEST_F(LoopPicture, GlidesTheShorterWayRound) {
    EXPECT_DOUBLE_EQ(view.phase(), 0.95);
    view.feed(loopAt(0.04));
    tick(4);
    EXPECT_NEAR(view.phase(), 0.99, 1e-9);
    tick(5);
    EXPECT_NEAR(view.phase(), 0.04, 1e-9);
}

TEST_F(LoopPicture, GrowsSteadilyThoughItIsToldItsLengthAgainAndAgain) {
    for (int pass = 0; pass < 51; ++pass) {
        EXPECT_LT(view.contour().radius, ui::loopRadius(512.0f, 8.0));
        view.feed(loopAt(0.0, 8.0));
        tick(2);
    }
    EXPECT_EQ(view.contour().radius, ui::loopRadius(512.0f, 8.0));
}

TEST_F(LoopPicture, ShowsDirectionRecordingAndArming) {
    view.setEmphasised(true);
    LoopView loop = loopAt(0.0);
    const juce::Point<float> leftCorner(-5.0f, -3.7f), rightCorner(5.0f, -3.7f), insideDot(0.0f, -3.0f);
    // The head's move to its place leaves a trail of particles, scattered at random, that lives 150 updates.
    const auto show = [&] {
        view.feed(loop);
        tick(160);
    };

    show();
    EXPECT_GT(inkAt(leftCorner), inkAt(rightCorner) + 0.3f);
    loop.snapshot.playbackRate = -1.0;
    show();
    EXPECT_GT(inkAt(rightCorner), inkAt(leftCorner) + 0.3f);
    loop.pendingRecordStart = true;
    show();
    EXPECT_LT(inkAt({}), 0.1f);
    loop.snapshot.isRecording = true;
    show();
    EXPECT_GT(std::min(inkAt({}), inkAt(insideDot)), 0.9f);
}

TEST_F(LoopPicture, FreesANotesTrailWhenTheNoteEnds) {
    for (int pass = 0; pass < 50; ++pass) {
        LoopView loop = loopAt(0.0);
        loop.playheads.add({.kind = PlayheadSnapshot::Kind::NoteHead, .normalizedPosition = 0.01 * pass, .note = 60});
        view.feed(loop);
        tick(2);
    }
    EXPECT_GT(view.noteTrailBytes(), 0u);

    view.feed(loopAt(0.0));
    tick(1);
    EXPECT_EQ(view.noteTrailBytes(), 0u);
}
