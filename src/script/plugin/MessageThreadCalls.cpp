#include "script/plugin/MessageThreadCalls.h"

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

void MessageThreadCalls::invoke(const std::function<void()>& body) {
    const auto runWhileOpen = std::function<void()>([&] { whileOpen(body); });
    const juce::MessageManager* messageLoop = nullptr;
    std::shared_ptr<Call> call;
    whileOpen([&] {
        messageLoop = juce::MessageManager::getInstanceWithoutCreating();
        if (!messageLoop || messageLoop->isThisTheMessageThread())
            return body();
        if (messageLoop->hasStopMessageBeenSent())
            return;

        call = std::make_shared<Call>();
        call->body = &runWhileOpen;
        const auto deliver = [call] {
            {
                const std::scoped_lock lock(call->mutex);
                if (const auto* pending = std::exchange(call->body, nullptr))
                    (*pending)();
            }
            call->finished.notify_one();
        };
        if (!juce::MessageManager::callAsync(deliver))
            call.reset();
    });
    if (!call)
        return;

    // The message loop is looked at only while the way is open, since it may be gone once it is closed.
    bool quitting = false;
    const auto isHopeless = [&] {
        return !whileOpen([&] { quitting = messageLoop->hasStopMessageBeenSent(); }) || quitting;
    };
    std::unique_lock lock(call->mutex);
    while (call->body && !isHopeless())
        call->finished.wait_for(lock, kShutdownCheckInterval);
    call->body = nullptr;
}

void MessageThreadCalls::close() {
    const std::unique_lock lock(closing);
    closed = true;
}

bool MessageThreadCalls::whileOpen(const std::function<void()>& step) {
    const std::shared_lock lock(closing);
    if (closed)
        return false;
    step();
    return true;
}

} // namespace zelk
