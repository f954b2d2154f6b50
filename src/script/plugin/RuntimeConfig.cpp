/*
 * Reads the server's address, its ports and the permission to run in a plug-in from environment
 * variables, afresh on each call. Unset variables count as empty text, which keeps the default or
 * means no.
 */
#include "script/plugin/RuntimeConfig.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace zelk {
namespace {

constexpr int kMaxPortSearchCount = 256;

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

int positiveInteger(const char* name, int highest, int fallback) {
    char* end = nullptr;
    const long value = std::strtol(variable(name), &end, 10);
    // The whole text must be a number: "80x" stops at the x and falls back. Empty text reads as 0
    // and an overflow as the highest `long`, both out of range.
    return *end == '\0' && value >= 1 && value <= highest ? static_cast<int>(value) : fallback;
}

} // namespace

RuntimeConfig loadConfigFromEnvironment() {
    RuntimeConfig config;
    if (const std::string host = variable("VORN_ZELK_RUNTIME_HOST"); !host.empty())
        config.host = host;
    config.basePort = positiveInteger("VORN_ZELK_RUNTIME_PORT", kHighestPort, config.basePort);
    config.portSearchCount =
        positiveInteger("VORN_ZELK_RUNTIME_PORT_SEARCH_COUNT", kMaxPortSearchCount, config.portSearchCount);
    return config;
}

bool isRuntimeAllowedInPlugin() {
    // Case and outer spaces do not matter, so " Yes " allows it.
    const auto value = juce::String::fromUTF8(variable("VORN_ZELK_RUNTIME_IN_PLUGIN")).trim().toLowerCase();
    return value == "1" || value == "true" || value == "yes" || value == "on";
}

} // namespace zelk
