#include "support/ScopedEnvironmentVariable.h"
#include "support/TestHost.h"
#include "support/web/RunPumpingMessages.h"

#include <gmock/gmock.h>

namespace vorn::test {
namespace {

int freePort() {
    juce::StreamingSocket socket;
    if (!socket.createListener(0, "127.0.0.1"))
        throw std::runtime_error("no free port");
    return socket.getBoundPort();
}

/// Opens the editor once, which starts the plug-in's live-coding server, and returns its port.
int serveScripts(TestHost& host) {
    const int port = freePort();
    const ScopedEnvironmentVariable allowed("VORN_ZELK_RUNTIME_IN_PLUGIN", "1");
    const ScopedEnvironmentVariable first("VORN_ZELK_RUNTIME_PORT", std::to_string(port));
    const ScopedEnvironmentVariable only("VORN_ZELK_RUNTIME_PORT_SEARCH_COUNT", "1");
    std::unique_ptr<juce::AudioProcessorEditor>(host.plugin().createEditorIfNeeded()).reset();
    return port;
}

// A failure here is a hang, or a crash when the host unloads the code that the script still runs.
TEST(PlugIn, ClosesPastAScriptThatLuaCannotInterruptAndKeepsWhatTheHostSaved) {
    const char* runaways[] = {
        "debug.sethook(function() print('busy') while true do o.list() end end, '', 1)",
        "setmetatable({}, { __gc = function() print('busy') while true do end end }) collectgarbage()",
        "print('busy') string.rep('a', 1e6):find('.-.-.-b')",
    };
    for (const char* runaway : runaways) {
        SCOPED_TRACE(runaway);
        juce::MemoryBlock project;
        {
            TestHost host;
            WebSocketClient page(serveScripts(host));
            runPumpingMessages(page, "o.create{ seconds = 1 }");
            page.startRun(runaway);
            while (page.receive().value("text", "") != "busy") {
            }
            project = host.saveState();
        }

        TestHost reopened;
        reopened.restoreState(project);
        WebSocketClient page(serveScripts(reopened));
        EXPECT_THAT(runPumpingMessages(page, "print(#o.list())"), testing::ElementsAre("2"));
    }
}

} // namespace
} // namespace vorn::test
