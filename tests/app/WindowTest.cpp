#include "support/MessageLoop.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/Subprocess.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vorn::test;

namespace {

bool windowIsVisible(const std::string& title) {
    return runProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).succeeded;
}

void expectCleanQuit(Subprocess& application) {
    ASSERT_TRUE(waitUntil([] { return windowIsVisible("VORN"); })) << application.output();

    // The window manager turns this key into a request to close the window that has the focus.
    EXPECT_TRUE(waitUntil([&] {
        runProgram({"xdotool", "key", "alt+F4"});
        return application.exitCode().has_value();
    }));
    EXPECT_EQ(application.exitCode(), 0) << application.output();
}

/// The stand-alone application, out of reach of the user's sound card and JACK server.
struct Application : testing::Test {
    ScopedEnvironmentVariable noSoundCard{"ALSA_CONFIG_PATH", "/dev/null"};
    ScopedEnvironmentVariable jackServer{"JACK_DEFAULT_SERVER", "vorn-test-" + std::to_string(getpid())};
};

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

TEST_F(Application, StartsWithoutASoundCardAndQuitsCleanly) {
    Subprocess application({VORN_APPLICATION});
    expectCleanQuit(application);
}

TEST_F(Application, ConnectsItselfToJack) {
    const Subprocess server({"jackd", "--no-realtime", "-d", "dummy", "--rate", "44100"});
    ASSERT_TRUE(runProgram({"jack_wait", "--wait", "--timeout", "60"}).succeeded) << server.output();

    Subprocess application({VORN_APPLICATION});
    for (const char* port : {"system:capture_1", "system:playback_1", "system:playback_2"}) {
        const auto isConnected = [port] {
            return runProgram({"jack_lsp", "--connections", port}).output.find("VORN:") != std::string::npos;
        };
        ASSERT_TRUE(waitUntil(isConnected)) << port << '\n' << application.output();
    }
    expectCleanQuit(application);
}
