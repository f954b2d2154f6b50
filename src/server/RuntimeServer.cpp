#include "server/RuntimeServer.h"

#include "script/LuaHost.h"
#include "server/Commands.h"
#include "server/Endpoint.h"
#include "server/MessageQueue.h"
#include "server/Protocol.h"
#include "server/WebAssets.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace zelk {
namespace {

// Together these are the timing resolution of clocks and metros.
constexpr std::chrono::milliseconds kMessageWait{2};
constexpr std::chrono::milliseconds kRestBetweenPasses{1};

/// How long `stop` waits for a script to end. An interrupted one ends in milliseconds, as do the finalisers that close
/// its files; past this, it is one that Lua cannot interrupt.
constexpr std::chrono::milliseconds kScriptEndGrace{250};

std::string describeMissedPushes(std::size_t count) {
    return makeConsole("info", std::to_string(count) + " lines skipped: output came faster than it was read").dump();
}

/// A host may unload the plug-in once it has closed it, while a thread that was left behind still runs its code.
void keepCodeLoaded() {
    Dl_info library{};
    if (dladdr(reinterpret_cast<void*>(&keepCodeLoaded), &library) != 0 && library.dli_fname)
        dlopen(library.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace

/// Shared with its worker, which keeps it whole when it cannot be stopped, and so outlives the server.
class RuntimeServer::Impl : public std::enable_shared_from_this<Impl> {
public:
    explicit Impl(RuntimeServerOptions options) : luaHost(std::move(options.hostApi)) {
        luaHost.setConsoleSink(
            [this](const std::string& stream, const std::string& text) { broadcastJson(makeConsole(stream, text)); });
        luaHost.setErrorSink([this](const std::string& message) { broadcastJson(makeError(message)); });
    }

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
        workerThread = std::thread([self = shared_from_this()] {
            self->runWorker();
            // Here, and not where the server goes, since a finaliser may never return.
            self->luaHost.close();
            self->workerEnded.set_value();
        });
    }

    bool stop() {
        if (!running.exchange(false))
            return true;
        luaHost.interrupt();
        {
            const std::scoped_lock lock(endpointMutex);
            endpoint.reset();
        }
        if (!workerThread.joinable())
            return true;
        if (workerEnded.get_future().wait_for(kScriptEndGrace) == std::future_status::ready) {
            workerThread.join();
            return true;
        }
        // Lua cannot interrupt a hook function, a finaliser or one long call of a library function. What the worker
        // uses is its own, and it drops the last of it when it ends, if it ever does.
        keepCodeLoaded();
        workerThread.detach();
        return false;
    }

    int port() const {
        const std::scoped_lock lock(endpointMutex);
        return endpoint ? endpoint->port() : 0;
    }

private:
    void runWorker() {
        while (running) {
            if (const auto message = messageQueue.pop(kMessageWait))
                processMessage(luaHost, message->payload, [&](std::string reply) {
                    withEndpoint([&](Endpoint& open) { open.send(message->connection, std::move(reply)); });
                });
            luaHost.pollSchedulers();
            std::this_thread::sleep_for(kRestBetweenPasses);
        }
    }

    void broadcastJson(const nlohmann::json& message) {
        // Finalisers may still print when the Lua state closes, long after the endpoint has gone.
        if (!running)
            return;
        std::string text = serialiseLeniently(message);
        withEndpoint([&](Endpoint& open) { open.broadcast(std::move(text)); });
    }

    /// Sending only posts to the I/O thread, so this never waits long.
    void withEndpoint(const std::function<void(Endpoint&)>& use) {
        const std::scoped_lock lock(endpointMutex);
        if (endpoint)
            use(*endpoint);
    }

    MessageQueue messageQueue;
    mutable std::mutex endpointMutex;
    std::optional<Endpoint> endpoint;
    std::thread workerThread;
    std::promise<void> workerEnded;
    std::atomic<bool> running = false;
    LuaHost luaHost;
};

RuntimeServer::RuntimeServer(RuntimeServerOptions options) : impl(std::make_shared<Impl>(std::move(options))) {}

RuntimeServer::~RuntimeServer() {
    impl->stop();
}

void RuntimeServer::start(const std::string& host, int port) {
    impl->start(host, port);
}

bool RuntimeServer::stop() {
    return impl->stop();
}

int RuntimeServer::port() const {
    return impl->port();
}

} // namespace zelk
