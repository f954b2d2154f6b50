#include "panel/FooterLayout.h"
#include "state/SettingsDirectory.h"
#include "support/ProcessorRig.h"
#include "support/StandaloneApplication.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace {

using Id = control::ParameterId;
using Application = StandaloneApplication;

constexpr Application::Point kEmptyPlace{60, 150};
constexpr Application::Point kOverlayMargin{56, 380};
constexpr Application::Point kOverlayReverbCell{717, 201};
constexpr Application::Point kOverlayReverbGlow{775, 201};
constexpr Application::Point kDialogFileName{500, 437};

/// The stand-alone application, played with real events. It opens with the flute in loop 1, which is selected.
struct PanelInWindow : testing::Test {
    /// Does something that makes a part of the window come or go, and waits until it has at that pixel.
    template <typename Action>
    void changePixel(Application::Point pixel, Action action) {
        const auto colour = [&] { return app.screenshot().getPixelAt(pixel.x, pixel.y); };
        const juce::Colour before = colour();
        action();
        ASSERT_TRUE(waitUntil([&] { return colour() != before; }));
    }

    void typeValue(const std::string& text, const std::string& closingKey) {
        const auto line = panel::computeFooterTextLayout(Application::kWidth, Application::kHeight).valueLineBounds;
        const Application::Point outline = panel::inlineValueEditorBounds(line).getTopLeft();
        changePixel(outline, [&] { app.doubleClick(line.getCentre()); });
        app.screenshot("inline-field");
        app.type(text);
        changePixel(outline, [&] { app.press(closingKey); });
    }

    template <typename Condition>
    void holdUntil(const std::string& key, Condition done) {
        app.keyDown(key);
        const bool happened = waitUntil(done);
        app.keyUp(key);
        ASSERT_TRUE(happened) << app.log();
    }

    /// The X window of the file dialog that is open; empty when none is.
    static std::string dialog() {
        const Outcome search = runProgram({"xdotool", "search", "--onlyvisible", "--name", "Session Archive$"});
        return search.succeeded ? search.output.substr(0, search.output.find('\n')) : "";
    }

    static void clickInDialog(Application::Point place) {
        runProgram({"xdotool", "mousemove", "--window", dialog(), std::to_string(place.x), std::to_string(place.y),
                    "click", "1"});
    }

    /// Enters a name in the folder that the dialog shows, and waits for that dialog to go.
    void chooseFile(const std::string& name) {
        const std::string asking = dialog();
        app.evaluate("#o.list()"); // Answered once the dialog has been laid out.
        clickInDialog(kDialogFileName);
        app.press("ctrl+a");
        app.type(name);
        app.press("Return");
        ASSERT_TRUE(waitUntil([&] { return dialog() != asking; }));
    }

    /// Closes the application, and puts what it saved into `saved`.
    void quitAndRestore() {
        ASSERT_EQ(app.quit(), 0);
        const juce::MemoryBlock state = Application::savedState();
        saved->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    }

    // With no programs to find, the dialogs are JUCE's own on every desktop.
    Application app{{.environment = {"PATH="}}};
    ProcessorRig saved;
};

TEST_F(PanelInWindow, ParametersAreChosenSteppedTypedAndModulated) {
    app.press("Down Right Right");
    typeValue("-0.5", "Return");
    typeValue("3", "Escape");
    app.press("Left Up l");

    app.moveTo(kOverlayMargin);
    changePixel(kOverlayMargin, [&] { app.keyDown("ctrl"); });
    changePixel(kOverlayReverbGlow, [&] { app.moveTo(kOverlayReverbCell); });
    app.screenshot("ctrl-overlay");
    changePixel(kOverlayMargin, [&] { app.keyUp("ctrl"); });
    app.drag(kEmptyPlace, {kEmptyPlace.x, Application::kHeight / 4});
    app.press("l");
    app.evaluate("#o.list()");
    app.screenshot("footer");

    ASSERT_NO_FATAL_FAILURE(quitAndRestore());
    const RuntimeLoopControlState loop = saved->mailbox().getRuntimeLoopControlState(saved.loop()).value();
    EXPECT_EQ(loop.params.volumeDb, -1.0);
    EXPECT_TRUE(loop.lfos[Id::Pan].enabled);
    EXPECT_NEAR(loop.lfos[Id::Pan].max, 0.25, 1e-9);
    EXPECT_EQ(loop.params.playbackRate, -0.5);
    EXPECT_NEAR(loop.params.sendBus1, 0.75, 0.01);
}

TEST_F(PanelInWindow, ARecordThresholdTooLowToWaitForShowsAsOffAndIsKept) {
    const auto valueLine = [&] {
        const auto line = panel::computeFooterTextLayout(Application::kWidth, Application::kHeight).valueLineBounds;
        return app.screenshot().getClippedImage(line);
    };
    const auto looksTheSame = [](const juce::Image& one, const juce::Image& other) {
        for (int y = 0; y < one.getHeight(); ++y)
            for (int x = 0; x < one.getWidth(); ++x)
                if (one.getPixelAt(x, y) != other.getPixelAt(x, y))
                    return false;
        return true;
    };
    app.doubleClick(kEmptyPlace);
    app.press("Right Right Right Right Right");
    typeValue("-120", "Return");
    const juce::Image off = valueLine();
    typeValue("-99", "Return");
    EXPECT_FALSE(looksTheSame(valueLine(), off));
    typeValue("-112.5", "Return");
    app.screenshot("record-threshold");
    EXPECT_TRUE(looksTheSame(valueLine(), off));

    ASSERT_NO_FATAL_FAILURE(quitAndRestore());
    EXPECT_EQ(saved->mailbox().published()->global.values.recordThresholdDb, -112.5);
}

TEST_F(PanelInWindow, ASavedPresetIsAppliedAfterCyclingAwayAndBack) {
    app.press("n Down");
    holdUntil("z", [] { return getSettingsDirectory().getChildFile("presets.json").exists(); });
    app.doubleClick(kEmptyPlace);
    app.press("Up");
    ASSERT_TRUE(app.becomes("#o.list() == 1"));
    app.press("Down");
    ASSERT_TRUE(app.becomes("#o.list() == 2"));

    ASSERT_NO_FATAL_FAILURE(quitAndRestore());
    EXPECT_EQ(saved.params(saved.loop(2)).volumeDb, -1.0);
}

TEST_F(PanelInWindow, AnArchiveIsSavedAndLoadedThroughTheDialogs) {
    const juce::File documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    const juce::File earlier = documents.getChildFile("earlier.zip");
    ASSERT_TRUE(earlier.create());
    const auto dialogShows = [] { return !dialog().empty(); };

    app.press("Down");
    holdUntil("o", dialogShows);
    ASSERT_NO_FATAL_FAILURE(chooseFile("earlier")); // It would overwrite without a warning, so the dialog comes back.
    ASSERT_TRUE(waitUntil(dialogShows));
    ASSERT_NO_FATAL_FAILURE(chooseFile("set"));
    ASSERT_TRUE(waitUntil([&] { return documents.getChildFile("set.zip").exists(); }));
    EXPECT_EQ(earlier.getSize(), 0);

    // The keys are the loops' again, with no click, once the window has seen the save end at its next tick, a moment
    // after the file has appeared.
    ASSERT_TRUE(waitUntil([&] {
        app.press("n");
        return waitUntil([&] { return app.number("#o.list()") > 1; }, std::chrono::seconds(2));
    }));
    ASSERT_TRUE(app.becomes("#o.list() == 2"));
    holdUntil("i", dialogShows);
    ASSERT_NO_FATAL_FAILURE(chooseFile("set.zip"));
    ASSERT_TRUE(app.becomes("#o.list() == 1"));

    ASSERT_NO_FATAL_FAILURE(quitAndRestore());
    EXPECT_EQ(saved.params(saved.loop()).volumeDb, -1.0);
}

} // namespace
} // namespace vorn::test
