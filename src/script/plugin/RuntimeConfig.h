#pragma once

#include <string>

namespace zelk {

constexpr const char* kLoopbackAddress = "127.0.0.1";
constexpr int kHighestPort = 65535;

/// Where the live-coding server looks for a port.
struct RuntimeConfig {
    std::string host = kLoopbackAddress;
    int basePort = 17321;
    int portSearchCount = 32;
};

/// A variable that is not set, or makes no sense, leaves its default.
RuntimeConfig loadConfigFromEnvironment();

/// Whether the user has allowed scripting inside a plug-in host.
bool isRuntimeAllowedInPlugin();

} // namespace zelk
