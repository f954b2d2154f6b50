#include "support/MessageLoop.h"
#include "support/StandaloneApplication.h"
#include "support/Subprocess.h"
#include "support/TestHost.h"

#include <gmock/gmock.h>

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

TEST(Application, StartsWithoutASoundCardAndQuitsCleanly) {
    StandaloneApplication application;
    EXPECT_EQ(application.quit(), 0) << application.log();
}

TEST(Application, ConnectsItselfToJack) {
    StandaloneApplication application({.withAudio = true});
    for (const char* port : {"system:capture_1", "system:playback_1", "system:playback_2"}) {
        const auto peers =
            runProgram({"jack_lsp", "--server", StandaloneApplication::jackName(), "--connections", port});
        EXPECT_THAT(peers.output, testing::HasSubstr("VORN:")) << application.log();
    }
    EXPECT_EQ(application.quit(), 0) << application.log();
}
