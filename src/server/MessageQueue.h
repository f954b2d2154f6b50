#pragma once

#include "server/Endpoint.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace zelk {

/// One client frame, text or binary, as it arrived.
struct IncomingMessage {
    ConnectionHandle connection;
    std::string payload;
};

/// Carries messages from the I/O thread to the worker, in order of arrival across all connections.
class MessageQueue {
public:
    void push(IncomingMessage message) {
        {
            const std::lock_guard lock(queueMutex);
            messages.push_back(std::move(message));
        }
        queueCondition.notify_one();
    }

    /// The oldest message, or nothing if none comes in time.
    std::optional<IncomingMessage> pop(std::chrono::milliseconds timeout) {
        std::unique_lock lock(queueMutex);
        if (!queueCondition.wait_for(lock, timeout, [this] { return !messages.empty(); }))
            return std::nullopt;
        IncomingMessage oldest = std::move(messages.front());
        messages.pop_front();
        return oldest;
    }

private:
    std::mutex queueMutex;
    std::condition_variable queueCondition;
    std::deque<IncomingMessage> messages;
};

} // namespace zelk
