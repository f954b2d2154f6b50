#include "support/MessageLoop.h"
#include "support/StandaloneApplication.h"
#include "support/Subprocess.h"
#include "support/TestHost.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <array>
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
