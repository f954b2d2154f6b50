#pragma once

#include "script/RuntimeHostApi.h"
#include "server/RuntimeStartError.h"

#include <memory>
#include <string>

namespace zelk {

struct RuntimeServerOptions {
    /// What scripts act on. Left empty, they get loops that exist only in memory.
    std::unique_ptr<RuntimeHostApi> hostApi;
};

/// The live-coding server: serves the page on the loopback address and runs the Lua that pages send it.
///
/// One thread does all the networking, and another all the Lua: one message at a time, with the clocks and metros
/// polled in between. Its operations are for the message thread, and it is started at most once.
class RuntimeServer {
public:
    /// Builds the Lua state, and throws if it cannot. Opens no socket and starts no thread.
    explicit RuntimeServer(RuntimeServerOptions options);
    ~RuntimeServer();

    RuntimeServer(const RuntimeServer&) = delete;
    RuntimeServer& operator=(const RuntimeServer&) = delete;

    /// Listens on 127.0.0.1; port 0 takes any free one. Throws RuntimeStartError if it cannot, and
    /// std::runtime_error for a host other than "127.0.0.1" and "localhost". Does nothing while running.
    void start(const std::string& host, int port);

    /// Ends every connection, interrupts a running script, drops what is queued and closes the Lua state. A host
    /// interface that waits for the calling thread must have been told to give up first.
    ///
    /// Returns false when the script did not end in time, because Lua could not interrupt it: its thread then runs on
    /// by itself, with the Lua state and the host interface, and frees them when it ends. Nothing is sent any more.
    bool stop();

    /// The port that it listens on, or 0 while it is not running.
    int port() const;

private:
    class Impl;
    std::shared_ptr<Impl> impl;
};

} // namespace zelk
