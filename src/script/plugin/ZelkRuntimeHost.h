#pragma once

#include <memory>
#include <string>

class VORNProcessor;

namespace zelk {
class MessageThreadCalls;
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

    /// Refuses scripts' calls from now on, and ends the script that is running. One that cannot be ended soon is left
    /// to run on its own, harmlessly, so that the processor may go.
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
    std::shared_ptr<zelk::MessageThreadCalls> scriptCalls;
    std::unique_ptr<zelk::RuntimeServer> server;
    std::string host;
    std::string failure;
};
