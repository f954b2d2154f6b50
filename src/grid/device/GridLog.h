/*
 * Writes one message to the JUCE log, prefixed with "[monome] ".
 */
#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace vorn::monome {

inline void logGrid(const std::string& message) {
    juce::Logger::writeToLog("[monome] " + juce::String(message));
}

} // namespace vorn::monome
