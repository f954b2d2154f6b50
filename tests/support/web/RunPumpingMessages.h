#pragma once

#include "support/MessageLoop.h"
#include "support/web/WebSocketClient.h"

#include <future>
#include <gtest/gtest.h>

namespace vorn::test {

/// Runs Lua from a page while the message loop, which the plug-in's host calls wait for, runs here. Returns what it
/// printed. Message thread.
inline std::vector<std::string> runPumpingMessages(WebSocketClient& page, const std::string& code) {
    auto printed = std::async(std::launch::async, [&] { return page.run(code); });
    EXPECT_TRUE(
        pumpMessagesUntil([&] { return printed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return printed.get();
}

} // namespace vorn::test
