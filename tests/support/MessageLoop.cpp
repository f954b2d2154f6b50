#include "support/MessageLoop.h"

// JUCE's public way to run the loop for a while needs modal loops, which a plug-in must not be built with.
namespace juce::detail {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace vorn::test {

void pumpMessages() {
    // On a slow machine, timers that repaint may never let the queue run dry.
    constexpr int kMaxRounds = 16;
    for (int round = 0; round < kMaxRounds; ++round)
        if (!juce::detail::dispatchNextMessageOnSystemQueue(true))
            return;
}

bool pumpMessagesUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return waitUntil(
        [&] {
            pumpMessages();
            return condition();
        },
        timeout);
}

} // namespace vorn::test
