#pragma once

#include "support/web/Socket.h"

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <optional>
#include <string>

namespace vorn::test {

/// One tab of a headless Chromium, driven through Playwright.
class Browser {
public:
    Browser();
    ~Browser();

    /// Runs the body of an async JavaScript function that sees Playwright's `page` and `argument`, and returns its
    /// result. Throws if it fails, and if the page threw, failed to load a file or reached beyond this machine.
    nlohmann::json run(const std::string& script, const nlohmann::json& argument = {});

private:
    std::optional<Socket> channel;
    pid_t driver = 0;
};

} // namespace vorn::test
