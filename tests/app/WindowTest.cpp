#include "support/MessageLoop.h"
#include "support/Subprocess.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace vorn::test;

namespace {

bool windowIsVisible(const std::string& title) {
    return runProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).succeeded;
}

} // namespace

TEST(Window, OpensAndClosesInAHostAgainAndAgain) {
    TestHost host;
    for (const char* title : {"first", "second"}) {
        juce::DocumentWindow window(title, juce::Colours::black, 0);
        auto* editor = host.plugin().createEditorIfNeeded();
        ASSERT_NE(editor, nullptr);
        window.setContentOwned(editor, true);
        window.setVisible(true);

        EXPECT_TRUE(pumpMessagesUntil([&] { return windowIsVisible(title); }));
        EXPECT_FALSE(editor->getBounds().isEmpty());
        host.renderSilence(0.1);
    }
}

TEST(Window, TheApplicationStartsWithoutASoundCardAndQuitsCleanly) {
    Subprocess application({VORN_APPLICATION});
    ASSERT_TRUE(waitUntil([] { return windowIsVisible("VORN"); })) << application.output();

    // The window manager turns this key into a request to close the window that has the focus.
    EXPECT_TRUE(waitUntil([&] {
        runProgram({"xdotool", "key", "alt+F4"});
        return application.exitCode().has_value();
    }));
    EXPECT_EQ(application.exitCode(), 0) << application.output();
}
