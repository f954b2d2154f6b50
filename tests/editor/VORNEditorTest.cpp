#include "editor/VORNEditor.h"

#include "editor/UiSettings.h"
#include "state/SettingsDirectory.h"
#include "support/EditorRig.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

using namespace vorn;
using control::ParameterId;
using test::EditorRig;

namespace {

constexpr auto kStandalone = juce::AudioProcessor::wrapperType_Standalone;

juce::MemoryBlock stateOf(EditorRig& rig) {
    juce::MemoryBlock state;
    rig->getStateInformation(state);
    return state;
}

/// A short loop with values of its own, and LFOs on it and on the instrument.
void setUpPerformance(EditorRig& rig) {
    rig.close();
    rig->loops().deleteLoop(rig.loop());
    const VoiceHandle loop = rig.addPlayingLoop(0.5, 0.3, -4.0);
    const RuntimeLfoSlot lfo{true, true, 0.1, 0.9, 0.7, 1.0};
    rig.set(loop, ParameterId::BassFrequency, 40.3);
    rig.setGlobal(ParameterId::ReverbShimmer, 33.3);
    rig->mailbox().editLoopControlState(loop, [&](auto& state) { state.lfos[indexOf(ParameterId::ReverbSend)] = lfo; });
    rig->mailbox().editGlobalControlState([&](auto& state) { state.lfos[indexOf(ParameterId::WetLevel)] = lfo; });
    rig->mailbox().setActiveLoop(loop);
    rig.render(0.1);
}

} // namespace

TEST(VORNEditor, OpeningAndClosingChangesNothingThatIsHeardOrSaved) {
    EditorRig watched, unwatched;
    setUpPerformance(watched);
    setUpPerformance(unwatched);

    for (int opening = 0; opening < 3; ++opening) {
        watched.open();
        for (int tick = 0; tick < 10; ++tick) {
            watched.tick();
            ASSERT_EQ(watched.render(0.016).left, unwatched.render(0.016).left);
        }
        watched.close();
    }
    EXPECT_TRUE(stateOf(watched) == stateOf(unwatched));
}

TEST(VORNEditor, OpensOnTheActiveLoopOrElseTheFirst) {
    EditorRig rig;
    const VoiceHandle second = rig.addPlayingLoop(0.5);
    rig->mailbox().setActiveLoop(second);
    EXPECT_EQ(rig.open().loops().getSelectedLoopHandle(), second);

    rig->mailbox().setActiveLoop({});
    EXPECT_EQ(rig.open().loops().getSelectedLoopHandle(), rig.loop(1));
}

TEST(VORNEditor, TicksAndPaintsWhileTheAudioThreadIsBusy) {
    EditorRig rig;
    std::latch busy(1), done(1);
    const std::jthread audio([&] {
        const auto hold = rig->gate().hold();
        busy.count_down();
        done.wait();
    });

    busy.wait();
    rig.advanceClock(1.0);
    rig.tick();
    EXPECT_TRUE(rig.paint().isValid());
    done.count_down();
}

TEST(VORNEditor, AppliesTheLastPresetOnlyInTheApplicationsFirstWindow) {
    const test::LogCapture log;
    ui::saveLastPresetIndex(3);
    const auto selectedPreset = [](EditorRig& rig) {
        return rig.editor().parameterPanel().presets().selectedPresetIndex();
    };

    EditorRig plugin;
    EXPECT_EQ(selectedPreset(plugin), 0);
    EditorRig application(kStandalone);
    EXPECT_EQ(selectedPreset(application), 3);
    application.open();
    EXPECT_EQ(selectedPreset(application), 0);
    EXPECT_EQ(log.count("[lifecycle] startup preset applying index=3"), 1);
    EXPECT_EQ(log.count("index=0 (last preset retained on disk only)"), 2);

    ui::saveLastPresetIndex(16);
    const EditorRig another(kStandalone);
    EXPECT_EQ(log.count("index=0 (no valid saved preset)"), 1);
}

TEST(VORNEditor, HelpTakesEveryClickUntilItIsDismissedForGood) {
    EditorRig rig;
    ASSERT_TRUE(getSettingsDirectory().getChildFile("ui-settings.json").deleteFile());
    ui::HelpOverlay& help = rig.open().help();
    rig.run(0.4);
    EXPECT_FALSE(help.isShowing());
    rig.run(0.2);
    ASSERT_TRUE(help.isShowing());

    rig.click({80.0f, 120.0f}, 2);
    EXPECT_TRUE(help.isShowing());
    EXPECT_EQ(help.closeButtonBounds(), juce::Rectangle(726.0f, 130.0f, 24.0f, 24.0f));
    const std::function<void()> dismissals[] = {[&] {
                                                    rig.click({79.0f, 120.0f}, 2);
                                                },
                                                [&] {
                                                    rig.click({730.0f, 135.0f});
                                                },
                                                rig.button("tape-play").onClick, rig.button("theme-toggle").onClick};
    for (const auto& dismiss : dismissals) {
        dismiss();
        EXPECT_FALSE(help.isShowing());
        help.toggle();
    }
    EXPECT_TRUE(rig.editor().loops().hasSelectedLoop());
    EXPECT_FALSE(rig.view(rig.loop()).snapshot.isPlaying);
    EXPECT_EQ(ui::loadThemeMode(), ui::ThemeMode::smile);

    rig.open();
    rig.run(1.0);
    EXPECT_FALSE(rig.editor().help().isShowing());
}

TEST(VORNEditor, TakesTheHandOffTheCloseBoxHoweverHelpIsDismissed) {
    EditorRig rig;
    rig.editor().help().toggle();
    rig.tick();
    rig.hover({730.0f, 135.0f});
    ASSERT_TRUE(rig.editor().loops().getMouseCursor() == juce::MouseCursor::PointingHandCursor);

    rig.editor().help().toggle();
    rig.tick();
    EXPECT_TRUE(rig.editor().loops().getMouseCursor() == juce::MouseCursor::NormalCursor);
}

TEST(VORNEditor, TellsItsVersionOverTheFootersLabel) {
    EditorRig rig;
    rig.hover({20.0f, 740.0f});
    EXPECT_EQ(rig.editor().loops().getTooltip(), "Version 1.5.0");
    rig.hover({20.0f, 731.0f});
    EXPECT_EQ(rig.editor().loops().getTooltip(), "");
}

TEST(VORNEditor, WithHiddenControlsShowsNothingButTheLoops) {
    const test::ScopedEnvironmentVariable hidden("HIDE_CONTROLS", "1");
    EditorRig rig(kStandalone);
    rig.editor().help().toggle();
    rig.run(2.5);

    const juce::Image image = rig.paint();
    const juce::Colour background = ui::paletteFor(ui::ThemeMode::smile).background;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_TRUE(juce::Point(x, y).getDistanceFrom({420, 380}) < 200 || image.getPixelAt(x, y) == background)
                << x << ", " << y;
}
