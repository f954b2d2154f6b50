#pragma once

#include "processor/control/ControlState.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

/// The JSON text in the host's state that holds every parameter and LFO, and the active loop.
namespace vorn {

juce::String writeControlStateToJson(const PublishedControlState& state);

/// Lays the document over `state`, whose loops it finds by number or else by position; what it lacks stays as it is.
/// Gives the number of the active loop.
std::optional<int> readControlStateFromJson(std::string_view text, PublishedControlState& state);

} // namespace vorn
