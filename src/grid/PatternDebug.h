#pragma once

#include "grid/PatternAction.h"

#include <juce_core/juce_core.h>

#include <type_traits>

namespace vorn::monome {

/// VORN_DEBUG_MONOME_PATTERN, read once.
bool isMonomePatternDebugEnabled();

juce::String describeMonomePatternAction(const MonomePatternAction& action);

template <typename Part>
juce::String debugText(const Part& part) {
    constexpr int decimalPlaces = 6;
    if constexpr (std::is_same_v<Part, MonomePatternAction>)
        return describeMonomePatternAction(part);
    else if constexpr (std::is_floating_point_v<Part>)
        return juce::String(part, decimalPlaces);
    else if constexpr (std::is_integral_v<Part>)
        return juce::String(static_cast<juce::int64>(part));
    else
        return part;
}

/// Logs the parts as one line. With the switch off it does nothing, so the audio thread may call it.
template <typename... Parts>
void monomePatternDebugLog(const Parts&... parts) {
    if (isMonomePatternDebugEnabled())
        juce::Logger::writeToLog((juce::String("[MONOME_PATTERN] ") + ... + debugText(parts)));
}

} // namespace vorn::monome
