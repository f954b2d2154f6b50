#include "server/RuntimeServer.h"

#include "script/LuaHost.h"
#include "server/Commands.h"
#include "server/Endpoint.h"
#include "server/MessageQueue.h"
#include "server/Protocol.h"
#include "server/WebAssets.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

namespace zelk {
namespace {

// Together these are the timing resolution of clocks and metros.
constexpr std::chrono::milliseconds kMessageWait{2};
constexpr std::chrono::milliseconds kRestBetweenPasses{1};

std::string describeMissedPushes(std::size_t count) {
    return makeConsole("info", std::to_string(count) + " lines skipped: output came faster than it was read").dump();
}

} // namespace

class RuntimeServer::Impl {
public:
    explicit Impl(RuntimeServerOptions options) : luaHost(std::move(options.hostApi)) {
        luaHost.setConsoleSink(
            [this](const std::string& stream, const std::string& text) { broadcastJson(makeConsole(stream, text)); });
        luaHost.setErrorSink([this](const std::string& message) { broadcastJson(makeError(message)); });
    }

    ~Impl() { stop(); }

    void start(const std::string& host, int port) {
        if (running)
            return;
        if (host != "127.0.0.1" && host != "localhost")
            throw std::runtime_error("runtime must bind on loopback only");

        const auto enqueue = [this](ConnectionHandle sender, std::string payload) {
            messageQueue.push({std::move(sender), std::move(payload)});
        };
        endpoint.emplace(port, Endpoint::Handlers{enqueue, onHttp, describeMissedPushes});
        running = true;
        workerThread = std::thread([this] { runWorker(); });
    }

    void stop() {
        if (!running.exchange(false))
            return;
        luaHost.interrupt();
        endpoint->stop();
        if (workerThread.joinable())
            workerThread.join();
        endpoint.reset();
    }

    int port() const { return endpoint ? endpoint->port() : 0; }

private:
    void runWorker() {
        while (running) {
            if (const auto message = messageQueue.pop(kMessageWait))
                processMessage(luaHost, message->payload,
                               [&](std::string reply) { endpoint->send(message->connection, std::move(reply)); });
            luaHost.pollSchedulers();
            std::this_thread::sleep_for(kRestBetweenPasses);
        }
    }

    void broadcastJson(const nlohmann::json& message) {
        // Finalisers may still print when the Lua state closes, long after the endpoint has gone.
        if (running)
            endpoint->broadcast(serialiseLeniently(message));
    }

    MessageQueue messageQueue;
    std::optional<Endpoint> endpoint;
    std::thread workerThread;
    std::atomic<bool> running = false;
    LuaHost luaHost;
};

RuntimeServer::RuntimeServer(RuntimeServerOptions options) : impl(std::make_unique<Impl>(std::move(options))) {}

RuntimeServer::~RuntimeServer() = default;

void RuntimeServer::start(const std::string& host, int port) {
    impl->start(host, port);
}

void RuntimeServer::stop() {
    impl->stop();
}

int RuntimeServer::port() const {
    return impl->port();
}

} // namespace zelk
