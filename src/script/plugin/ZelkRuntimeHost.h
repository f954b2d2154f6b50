#pragma once

#include <memory>
#include <string>

class VORNProcessor;

namespace zelk {
class RuntimeServer;
struct RuntimeConfig;
} // namespace zelk

/// Owns a processor's live-coding server. Failures are only logged: the plug-in works on without it. Message thread.
class ZelkRuntimeHost {
public:
    explicit ZelkRuntimeHost(VORNProcessor& owner);
    ~ZelkRuntimeHost();

    /// Listens on the first free port of those that the environment names, unless it is running already.
    void start();

    /// Waits for the script that is running, so the processor must be shutting down: that releases its host calls.
    void stop();

    bool running() const { return server != nullptr; }
    /// Empty and 0 unless it is running.
    const std::string& activeHost() const { return host; }
    int activePort() const;
    /// Why the last start left it stopped; empty after a start that worked.
    const std::string& startFailure() const { return failure; }

private:
    void searchForPort(const zelk::RuntimeConfig& config);
    /// False if the port is taken. Throws for any other failure.
    bool listen(const std::string& address, int port);

    VORNProcessor& processor;
    std::unique_ptr<zelk::RuntimeServer> server;
    std::string host;
    std::string failure;
};
