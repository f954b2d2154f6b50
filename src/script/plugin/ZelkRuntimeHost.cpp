#include "script/plugin/ZelkRuntimeHost.h"

#include "script/plugin/JuceRuntimeHostApi.h"
#include "script/plugin/MessageThreadCalls.h"
#include "script/plugin/RuntimeConfig.h"
#include "server/RuntimeServer.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace {

constexpr const char* kLifecycle = "[lifecycle] [zelk] ";
constexpr const char* kStartFailure = "[zelk] runtime failed to start: ";

void logLine(const auto&... parts) {
    juce::String line;
    (line << ... << parts);
    juce::Logger::writeToLog(line);
}

} // namespace

ZelkRuntimeHost::ZelkRuntimeHost(VORNProcessor& owner) : processor(owner) {
    logLine(kLifecycle, "host constructed");
}

ZelkRuntimeHost::~ZelkRuntimeHost() {
    logLine(kLifecycle, "host destructor");
    stop();
}

void ZelkRuntimeHost::start() {
    logLine(kLifecycle, "start requested (running=", int{running()}, ")");
    if (running())
        return logLine(kLifecycle, "start skipped: already running");

    zelk::RuntimeConfig config = zelk::loadConfigFromEnvironment();
    if (config.host != zelk::kLoopbackAddress && config.host != "localhost") {
        logLine("[zelk] runtime host must be 127.0.0.1 or localhost; falling back to 127.0.0.1");
        config.host = zelk::kLoopbackAddress;
    }

    scriptCalls = std::make_shared<zelk::MessageThreadCalls>();
    try {
        searchForPort(config);
    } catch (const std::exception& error) {
        failure = error.what();
        logLine(kStartFailure, juce::String::fromUTF8(error.what()));
    } catch (...) {
        failure = "unknown exception";
        logLine(kStartFailure, "unknown exception");
    }
}

void ZelkRuntimeHost::stop() {
    logLine(kLifecycle, "stop requested (running=", int{running()}, ")");
    if (!running())
        return logLine(kLifecycle, "stop no-op: no active server");

    // First, so that a script that waits for the message thread is let go.
    scriptCalls->close();
    try {
        if (!server->stop())
            logLine(
                "[zelk] a script that could not be stopped runs on, cut off from the loops, until the program ends");
    } catch (const std::exception& error) {
        logLine("[zelk] runtime stop error: ", juce::String::fromUTF8(error.what()));
    }
    server.reset();
    host.clear();
    logLine(kLifecycle, "stop complete");
}

int ZelkRuntimeHost::activePort() const {
    return server ? server->port() : 0;
}

void ZelkRuntimeHost::searchForPort(const zelk::RuntimeConfig& config) {
    const int attempts = std::min(config.portSearchCount, zelk::kHighestPort - config.basePort + 1);
    for (int port = config.basePort; port < config.basePort + attempts; ++port) {
        if (listen(config.host, port)) {
            logLine(kLifecycle, "start success host=", host.c_str(), " port=", port);
            logLine("[zelk] runtime listening on ws://", host.c_str(), ":", port);
            return;
        }
    }
    logLine(kStartFailure, "no available port in search window (base=", config.basePort, ", attempts=", attempts, ")");
    failure = juce::String::formatted("no free port from %d to %d", config.basePort, config.basePort + attempts - 1)
                  .toStdString();
}

bool ZelkRuntimeHost::listen(const std::string& address, int port) {
    auto attempt = std::make_unique<zelk::RuntimeServer>(
        zelk::RuntimeServerOptions{std::make_unique<JuceRuntimeHostApi>(processor, scriptCalls)});
    try {
        attempt->start(address, port);
    } catch (const zelk::RuntimeStartError& error) {
        if (error.isAddressInUse())
            return false;
        throw;
    }
    server = std::move(attempt);
    host = address;
    failure.clear();
    return true;
}
