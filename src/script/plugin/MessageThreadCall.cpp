#include "script/plugin/MessageThreadCall.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace zelk {
namespace {

constexpr std::chrono::milliseconds kShutdownCheckInterval{5};

/// Shared by the caller and the posted message, which may outlive the caller and all that the body refers to.
struct Call {
    std::mutex mutex; ///< Held while the body runs, so that the caller cannot leave in the middle of it.
    std::condition_variable finished;
    const std::function<void()>* body = nullptr; ///< Null once it has run or the caller has left.
};

} // namespace

void invokeOnMessageThread(const std::function<bool()>& isShuttingDown, const std::function<void()>& body) {
    const auto runUnlessShuttingDown = std::function<void()>([&] {
        if (!isShuttingDown())
            body();
    });
    const auto* messageLoop = juce::MessageManager::getInstanceWithoutCreating();
    if (!messageLoop || messageLoop->isThisTheMessageThread())
        return runUnlessShuttingDown();

    const auto isHopeless = [&] { return isShuttingDown() || messageLoop->hasStopMessageBeenSent(); };
    const auto call = std::make_shared<Call>();
    call->body = &runUnlessShuttingDown;
    const auto deliver = [call] {
        {
            const std::scoped_lock lock(call->mutex);
            if (const auto* pending = std::exchange(call->body, nullptr))
                (*pending)();
        }
        call->finished.notify_one();
    };
    if (isHopeless() || !juce::MessageManager::callAsync(deliver))
        return;

    std::unique_lock lock(call->mutex);
    while (call->body && !isHopeless())
        call->finished.wait_for(lock, kShutdownCheckInterval);
    call->body = nullptr;
}

} // namespace zelk
