#include "support/MessageLoop.h"
#include "support/StandaloneApplication.h"
#include "support/Subprocess.h"
#include "support/TemporaryDirectory.h"
#include "support/TestHost.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <thread>

using namespace vorn::test;

namespace {

/// By the cream of its first theme, which the host's own window does not have.
bool showsTheEditor(const std::string& title) {
    const Outcome search = runProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
    const std::string window = search.output.substr(0, search.output.find('\n'));
    return search.succeeded &&
           runProgram({"import", "-silent", "-window", window, "-crop", "1x1+30+200", "-depth", "8", "txt:-"})
                   .output.find("#FBF8CC") != std::string::npos;
}

int brightestChannel(juce::Colour pixel) {
    return std::max({pixel.getRed(), pixel.getGreen(), pixel.getBlue()});
}

/// The help's rows that show their keys, in black at the left of its panel, which is whiter than the cream. The
/// descriptions, the title and the loops' labels are grey, and never as dark.
int helpRowsShown(const juce::Image& editor) {
    const auto lightest = [&](int x, int y) {
        const juce::Colour pixel = editor.getPixelAt(x, y);
        return std::min({pixel.getRed(), pixel.getGreen(), pixel.getBlue()});
    };
    juce::Rectangle<int> panel;
    for (int y = 0; y < editor.getHeight(); ++y)
        for (int x = 0; x < editor.getWidth(); ++x)
            if (lightest(x, y) > 235)
                panel = panel.isEmpty() ? juce::Rectangle(x, y, 1, 1) : panel.getUnion({x, y, 1, 1});

    // Inside its outline, and left of the middle, where the keys end and their descriptions begin. A line of blank
    // pixels can cross a row of small letters.
    const juce::Rectangle<int> keys = panel.reduced(4).withRight(panel.getCentreX() - 4);
    int rows = 0;
    int blankLines = 2;
    for (int y = keys.getY(); y < keys.getBottom(); ++y) {
        bool inked = false;
        for (int x = keys.getX(); x < keys.getRight() && !inked; ++x)
            inked = brightestChannel(editor.getPixelAt(x, y)) < 80;
        rows += inked && blankLines > 1 ? 1 : 0;
        blankLines = inked ? 0 : blankLines + 1;
    }
    return rows;
}

/// The brightest channel of the darkest pixel.
int darkestIn(const juce::Image& image, juce::Rectangle<int> area) {
    int darkest = 255;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            darkest = std::min(darkest, brightestChannel(image.getPixelAt(x, y)));
    return darkest;
}

/// Letters in the alert's dark red, inside the band where the window's messages show, at full size.
bool showsAMessageOfFailure(const juce::Image& editor) {
    const juce::Rectangle<int> insideTheOutline(110, 55, 620, 22);
    int inked = 0;
    for (int y = insideTheOutline.getY(); y < insideTheOutline.getBottom(); ++y)
        for (int x = insideTheOutline.getX(); x < insideTheOutline.getRight(); ++x) {
            const juce::Colour pixel = editor.getPixelAt(x, y);
            inked += pixel.getRed() - pixel.getGreen() > 50 && pixel.getGreen() < 120 ? 1 : 0;
        }
    return inked > 100;
}

/// A window of the test's own, out of which files are dragged into another program, as from a file manager.
class FileDragSource final : public juce::Component {
public:
    explicit FileDragSource(juce::StringArray dragged) : files(std::move(dragged)) {
        setBounds(kBounds);
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
    }

    /// Presses on this window, and lets go over `target`, which `moveTo` reaches.
    void dragTo(StandaloneApplication::Point target, StandaloneApplication& application) {
        const std::jthread hand([&] {
            const juce::Point<int> from = kBounds.getCentre();
            for (const auto& step : {from, from + juce::Point(8, 8), from + juce::Point(16, 16)}) {
                runProgram({"xdotool", "mousemove", std::to_string(step.x), std::to_string(step.y)});
                if (step == from)
                    runProgram({"xdotool", "mousedown", "1"});
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            for (int step = 0; step < 5; ++step) {
                application.moveTo(target + juce::Point(step, step));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            runProgram({"xdotool", "mouseup", "1"});
            done = true;
        });
        EXPECT_TRUE(pumpMessagesUntil([&] { return done.load(); }));
        // For the drop's last messages, between the two programs.
        [[maybe_unused]] const bool never = pumpMessagesUntil([] { return false; }, std::chrono::milliseconds(500));
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::grey); }

    void mouseDrag(const juce::MouseEvent&) override {
        if (!std::exchange(started, true))
            juce::DragAndDropContainer::performExternalDragDropOfFiles(files, false, this);
    }

private:
    inline static const juce::Rectangle<int> kBounds{0, 0, 120, 120};
    const juce::StringArray files;
    bool started = false;
    std::atomic<bool> done = false;
};

} // namespace

TEST(Window, OpensAndClosesAgainAndAgainInTwoInstancesThatPlay) {
    std::array<TestHost, 2> hosts;
    const std::jthread audio([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            for (TestHost& host : hosts)
                host.renderSilence(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    std::array<std::optional<juce::DocumentWindow>, 2> windows;
    for (std::size_t round = 0; round < 12; ++round) {
        const std::string title = "round " + std::to_string(round);
        auto& window = windows[round % 2].emplace(title, juce::Colours::black, 0);
        auto* editor = hosts[round % 2].plugin().createEditorIfNeeded();
        ASSERT_NE(editor, nullptr);
        const juce::Rectangle<int> editorSize = editor->getLocalBounds();
        window.setContentOwned(editor, true);
        window.setVisible(true);

        // A busy window manager can answer with the size that the window had before it had content, and the
        // framework takes that for the user's choice. A host would then size its window again, and so does this one.
        const auto isShownWhole = [&] {
            if (editor->getLocalBounds() != editorSize)
                window.setContentComponentSize(editorSize.getWidth(), editorSize.getHeight());
            return showsTheEditor(title);
        };
        EXPECT_TRUE(pumpMessagesUntil(isShownWhole));
    }
}

TEST(Window, TakesTheFirstKeyAndEveryKeyAfterTheSettingsDialogClosesWithoutAClick) {
    StandaloneApplication application({.firstKeys = "n"});
    ASSERT_TRUE(application.becomes("#o.list() == 2")) << "the key pressed as the window appeared";

    const std::function<void(StandaloneApplication&, const std::string&)> waysToClose[] = {
        [](StandaloneApplication&, const std::string& dialog) { StandaloneApplication::clickCloseBox(dialog); },
        // Alt is let go in the dialog, so the window never hears it. Space and the arrows take no modifier.
        [](StandaloneApplication& app, const std::string&) { app.press("alt+F4"); },
    };
    int loops = 2;
    for (const auto& close : waysToClose) {
        close(application, application.openAudioSettings());
        ASSERT_TRUE(waitUntil([] { return !StandaloneApplication::isShowing("Audio/MIDI Settings"); }));
        application.press("n");
        ASSERT_TRUE(application.becomes("#o.list() == " + std::to_string(++loops))) << loops;
        application.press("space");
        EXPECT_TRUE(application.becomes("o.get(" + std::to_string(loops) + ").playing")) << loops;
    }
}

TEST(Window, ShowsEveryRowOfTheHelpAtEverySize) {
    struct Case {
        std::vector<std::string> environment;
        int width, height;
    };
    const Case cases[] = {
        // The fit to the test display, 1920 by 1080.
        {{"VORN_UI_SCALE="}, 753, 681},
        {{"VORN_UI_SCALE=", "WINDOW_HEIGHT=600"}, 753, 600},
        {{"VORN_UI_SCALE=0.5"}, 420, 380},
    };
    for (const auto& [environment, width, height] : cases) {
        StandaloneApplication application(
            {.withHelp = true, .environment = environment, .width = width, .height = height});
        const std::string name = "help-" + std::to_string(width) + "x" + std::to_string(height);
        EXPECT_TRUE(waitUntil([&] { return helpRowsShown(application.screenshot(name)) == 18; }))
            << name << " shows " << helpRowsShown(application.screenshot());
        application.quit();
    }
}

TEST(Window, SaysThatLiveCodingIsOffAndWhyWhenNoPortIsFree) {
    const juce::Rectangle<int> icon(58, 12, 18, 18);
    {
        StandaloneApplication application;
        EXPECT_LT(darkestIn(application.screenshot("live-coding-on"), icon), 110);
        application.quit();
    }
    std::array<juce::StreamingSocket, 2> takers;
    for (std::size_t i = 0; i < takers.size(); ++i)
        ASSERT_TRUE(takers[i].createListener(StandaloneApplication::kScriptPort + static_cast<int>(i), "127.0.0.1"));
    StandaloneApplication application(
        {.withLiveCoding = false, .environment = {"VORN_ZELK_RUNTIME_PORT_SEARCH_COUNT=2"}});

    const juce::Image idle = application.screenshot("live-coding-off");
    EXPECT_GT(darkestIn(idle, icon), 130) << "the icon is faint";
    EXPECT_FALSE(showsAMessageOfFailure(idle));
    application.click(icon.getCentre());
    EXPECT_TRUE(waitUntil([&] { return showsAMessageOfFailure(application.screenshot("live-coding-off-clicked")); }));
    EXPECT_NE(application.log().find("no available port in search window (base=27321, attempts=2)"), std::string::npos);
}

TEST(Window, SaysOnTheScreenWhyADroppedFileIsRefused) {
    const TemporaryDirectory scratch;
    const auto make = [&](const std::string& name, bool isFolder) {
        const juce::File file((scratch / name).string());
        EXPECT_TRUE(isFolder ? file.createDirectory().wasOk() : file.replaceWithText("no audio"));
        return file;
    };
    const struct {
        juce::File dropped;
        std::string logged;
    } cases[] = {
        {make("takes", true), "reason=folder"},
        {make("notes.txt", false), "reason=unsupported-extension"},
        {make("noise.wav", false), "error=\"Unsupported or unreadable audio file\""},
    };
    StandaloneApplication application;
    for (const auto& [dropped, logged] : cases) {
        const std::string name = "dropped-" + dropped.getFileName().toStdString();
        ASSERT_TRUE(waitUntil([&] { return !showsAMessageOfFailure(application.screenshot()); })) << name;
        FileDragSource source(dropped.getFullPathName());
        source.dragTo({420, 500}, application);
        EXPECT_TRUE(waitUntil([&] { return showsAMessageOfFailure(application.screenshot(name)); })) << name;
        EXPECT_NE(application.log().find(logged), std::string::npos) << name;
    }
}
