#pragma once

#include <chrono>
#include <thread>

namespace vorn::test {

/// Long enough for a loaded machine under a sanitizer. Only a failing test waits it out.
constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(30);

/// Polls until the condition holds, and returns false if it does not in time.
template <typename Condition>
[[nodiscard]] bool waitUntil(Condition&& condition, std::chrono::milliseconds timeout = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace vorn::test
