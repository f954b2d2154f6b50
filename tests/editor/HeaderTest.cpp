/*
 * Checks the header from outside, through buttons found by name in a whole editor, and its grid
 * text and load figure on their own. The editor is built both as a plug-in and as a standalone
 * application, since the wrapper type decides which buttons show and where the others move.
 */
#include "editor/header/HeaderButtons.h"
#include "editor/header/LiveCodingLink.h"
#include "editor/header/LoadDisplay.h"
#include "support/EditorRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace vorn;

TEST(Header, OffersFullScreenAndScriptsOnlyWhereTheyWork) {
    const test::LogCapture log;
    test::EditorRig plugin;
    EXPECT_FALSE(plugin.button("standalone-fullscreen").isVisible());
    EXPECT_FALSE(plugin.button("runtime-web").isVisible());
    EXPECT_EQ(plugin.button("theme-toggle").getBounds(), juce::Rectangle(10, 12, 18, 18));
    EXPECT_EQ(plugin.button("monome-status").getBounds(), juce::Rectangle(58, 13, 16, 16));
    // Calling it directly, without the hidden button, must still be refused and leave the reason
    // in the log.
    ui::openLiveCodingPage(plugin.processor());
    EXPECT_TRUE(log.contains("[zelk] runtime web UI disabled by policy; Set VORN_ZELK_RUNTIME_IN_PLUGIN=1"));

    test::EditorRig application(juce::AudioProcessor::wrapperType_Standalone);
    const std::pair<const char*, int> places[] = {
        {"standalone-fullscreen", 10}, {"theme-toggle", 34}, {"runtime-web", 58},
        {"tape-rewind", 367},          {"tape-stop", 389},   {"tape-play", 411},
        {"tape-fast-forward", 433},    {"tape-record", 455}};
    // Asking for the topmost component at a point also proves that the button is visible and that
    // nothing covers it.
    for (const auto& [name, x] : places)
        EXPECT_EQ(application.editor().getComponentAt(x, 12), &application.button(name)) << name;
    // Between the buttons the header lets the mouse through to the loops.
    EXPECT_EQ(application.editor().getComponentAt(200, 12), &application.editor().loops());
}

TEST(Header, LightsTheButtonsForWhatTheLoopIsDoing) {
    test::EditorRig rig;
    const auto colourOf = [&](const char* name) {
        return static_cast<ui::FullBoundsShapeButton&>(rig.button(name)).colour();
    };
    const ui::ThemePalette palette = ui::paletteFor(ui::ThemeMode::smile);
    EXPECT_EQ(colourOf("tape-stop"), palette.foreground);

    // Recording lights play as well, and stop fades from the foreground colour that it has at
    // rest.
    rig.button("tape-record").onClick();
    rig.run(0.1);
    EXPECT_EQ(colourOf("tape-record"), palette.alert);
    EXPECT_EQ(colourOf("tape-play"), palette.foreground);
    EXPECT_EQ(colourOf("tape-stop"), palette.muted.withAlpha(0.82f));
}

TEST(Header, NamesTheGrid) {
    JuceMonomeHost::ConnectionState grid;
    // A state in which nothing has been reported yet reads as a grid held elsewhere.
    EXPECT_EQ(ui::gridStatusText(grid), "monome: owned by another instance");
    grid.reported = grid.connected = true;
    grid.device.cols = 16;
    grid.device.rows = 8;
    EXPECT_EQ(ui::gridStatusText(grid), "monome 16x8");
    grid.device.friendlyName = "monome 128";
    grid.device.serial = "m1000";
    EXPECT_EQ(ui::gridStatusText(grid), "monome 16x8 | monome 128 | serial=m1000");
}

// A load of 3.0 is shown as 100 at most, and `update` returns false once the figure stands still.
// On the way down, 20 ticks at 0.9 take it only from 100 to 95, not yet to 90.
TEST(LoadDisplay, CountsUpOnePerCentATickAndFallsSlowly) {
    ui::LoadDisplay load(-1.0);
    for (int tick = 1; tick <= 100; ++tick) {
        EXPECT_TRUE(load.update(3.0));
        ASSERT_EQ(load.shownPercent(), tick);
    }
    EXPECT_FALSE(load.update(3.0));

    for (int tick = 0; tick < 20; ++tick)
        load.update(0.9);
    EXPECT_EQ(load.shownPercent(), 95);
}
