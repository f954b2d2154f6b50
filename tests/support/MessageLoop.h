#pragma once

#include "support/WaitUntil.h"

#include <functional>

namespace vorn::test {

/// Delivers the JUCE messages, timer calls and window events that are waiting. Message thread.
void pumpMessages();

/// Delivers messages until the condition holds, and returns false if it does not in time. Message thread.
[[nodiscard]] bool pumpMessagesUntil(const std::function<bool()>& condition,
                                     std::chrono::milliseconds timeout = kPatience);

} // namespace vorn::test
