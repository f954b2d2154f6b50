#include "editor/style/Theme.h"
#include "support/ProcessorRig.h"
#include "support/StandaloneApplication.h"
#include "support/Subprocess.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vorn;
using namespace vorn::test;
using ui::ThemeMode;
using Point = StandaloneApplication::Point;

namespace {

constexpr Point kCentre(420, 380), kEmptyPlace(30, 300), kInsideHelp(100, 300);
constexpr Point kThemeButton(43, 21), kPlayButton(420, 21), kStopButton(398, 21), kRewindButton(376, 21);

bool colourBecomes(const StandaloneApplication& app, Point point, juce::Colour colour) {
    return waitUntil([&] { return app.screenshot().getPixelAt(point.x, point.y) == colour; });
}

bool themeBecomes(const StandaloneApplication& app, ThemeMode theme) {
    return colourBecomes(app, kEmptyPlace, ui::paletteFor(theme).background);
}

bool helpBecomes(const StandaloneApplication& app, bool shown) {
    return colourBecomes(app, kInsideHelp, shown ? juce::Colours::white : ui::paletteFor(ThemeMode::smile).background);
}

/// In the smile theme, whether the footer has a waveform of more than silence.
bool showsAudio(const StandaloneApplication& app) {
    return app.screenshot().getPixelAt(418, 717).getBrightness() < 0.5f;
}

/// For showing that something does not happen. A slow machine can only make that easier to pass.
void waitLongerThanAHold() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
}

void restoreInto(ProcessorRig& rig) {
    const juce::MemoryBlock state = StandaloneApplication::savedState();
    rig->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
}

} // namespace

TEST(Playing, HelpGreetsANewcomerAndIsDismissedForGood) {
    {
        StandaloneApplication app({.withHelp = true});
        ASSERT_TRUE(helpBecomes(app, true));
        app.screenshot("help");
        app.click({738, 142});
        ASSERT_TRUE(helpBecomes(app, false));
        EXPECT_EQ(app.quit(), 0);
    }
    StandaloneApplication app({.withHelp = true});
    waitLongerThanAHold();
    EXPECT_TRUE(helpBecomes(app, false));
    for (const bool shown : {true, false}) {
        app.press("h");
        EXPECT_TRUE(helpBecomes(app, shown));
    }
}

TEST(Playing, KeysMakeCopySelectCutPlayAndRecordLoops) {
    StandaloneApplication app({.withAudio = true});
    app.press("c v n");
    ASSERT_TRUE(app.becomes("#o.list() == 3"));
    EXPECT_EQ(app.number("o.get(2).alloc_seconds"), app.number("o.get(1).alloc_seconds"));

    app.press("r");
    ASSERT_TRUE(app.becomes("o.get(3).recording"));
    app.press("r");
    ASSERT_TRUE(app.becomes("o.get(3).playing and not o.get(3).recording"));

    app.press("F2 6");
    ASSERT_TRUE(app.becomes("math.abs(o.get(2).pos_norm - 0.75) < 0.001"));
    EXPECT_NE(app.number("o.get(1).pos_norm"), app.number("o.get(2).pos_norm"));
    app.press("p");
    ASSERT_TRUE(app.becomes("o.get(2).playing and o.get(2).pos_norm > 0.76"));
    app.screenshot("playing");
    app.press("space");
    ASSERT_TRUE(app.becomes("not o.get(2).playing"));

    app.doubleClick(kEmptyPlace);
    app.press("p");
    EXPECT_TRUE(app.becomes("o.get(1).playing and o.get(2).playing and o.get(3).playing"));
}

TEST(Playing, AShortHoldCancelsAndAFullOneClearsOrDeletes) {
    StandaloneApplication app;
    ASSERT_TRUE(waitUntil([&] { return showsAudio(app); }));
    app.press("x Delete");
    waitLongerThanAHold();
    EXPECT_EQ(app.number("#o.list()"), 1);
    EXPECT_TRUE(showsAudio(app));

    app.keyDown("x");
    EXPECT_TRUE(waitUntil([&] { return !showsAudio(app); }));
    app.keyUp("x");
    EXPECT_EQ(app.number("#o.list()"), 1);

    app.keyDown("BackSpace");
    EXPECT_TRUE(app.becomes("#o.list() == 0"));
    app.keyUp("BackSpace");
}

TEST(Playing, TheMouseJumpsMixesAndDrivesTheTape) {
    StandaloneApplication app;
    app.evaluate("o.set(1, {seconds = 1})");
    // Once it has shrunk, a loop of one second is 50 pixels in radius. Until then a click there does nothing.
    EXPECT_TRUE(waitUntil([&] {
        app.click(kCentre.translated(-50, 0));
        return std::abs(app.number("o.get(1).pos_norm") - 0.75) < 0.001;
    }));

    app.drag(kCentre, {630, 190});
    app.click(kPlayButton);
    EXPECT_TRUE(app.becomes("o.get(1).playing"));
    app.click(kStopButton);
    EXPECT_TRUE(app.becomes("not o.get(1).playing"));
    app.click(kRewindButton);
    EXPECT_TRUE(app.becomes("o.get(1).playing"));
    ASSERT_EQ(app.quit(), 0);

    ProcessorRig restored;
    restoreInto(restored);
    const ImportLoopParams params = restored.params(restored.loop());
    EXPECT_NEAR(params.pan, 0.5, 1e-6);
    EXPECT_NEAR(params.volumeDb, 6.0, 1e-6);
    EXPECT_EQ(params.playbackRate, -1.0);
}

TEST(Playing, TheThemeCyclesAndIsRemembered) {
    {
        StandaloneApplication app;
        for (const ThemeMode theme : {ThemeMode::light, ThemeMode::dark, ThemeMode::smile, ThemeMode::light}) {
            app.press("t");
            ASSERT_TRUE(themeBecomes(app, theme));
        }
        app.click(kThemeButton);
        ASSERT_TRUE(themeBecomes(app, ThemeMode::dark));
        EXPECT_EQ(app.quit(), 0);
    }
    const StandaloneApplication app;
    EXPECT_TRUE(themeBecomes(app, ThemeMode::dark));
}

TEST(Playing, TheHeaderOpensTheLiveCodingPageAndFillsTheScreen) {
    const TemporaryDirectory programs;
    const juce::File browser((programs / "xdg-open").string()), opened((programs / "opened").string());
    browser.replaceWithText("#!/bin/sh\necho \"$1\" > " + opened.getFullPathName(), false, false, "\n");
    browser.setExecutePermission(true);
    StandaloneApplication app({.environment = {"PATH=" + programs.path().string() + ":" + std::getenv("PATH")}});

    app.click({67, 21});
    EXPECT_TRUE(waitUntil([&] { return opened.loadFileAsString().matchesWildcard("http://127.0.0.1:*/\n", false); }));

    app.click({19, 21});
    const juce::String screen = runProgram({"xdotool", "getdisplaygeometry"}).output;
    const std::string screenWide = "Geometry: " + screen.upToFirstOccurrenceOf(" ", false, false).toStdString() + "x";
    EXPECT_TRUE(waitUntil([&] {
        return runProgram({"xdotool", "getactivewindow", "getwindowgeometry"}).output.find(screenWide) !=
               std::string::npos;
    }));
}
