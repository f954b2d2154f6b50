#pragma once

#include <juce_core/juce_core.h>

#include <optional>

class VORNProcessor;

namespace vorn::ui {

inline constexpr const char* kHowToEnableScripts = "Set VORN_ZELK_RUNTIME_IN_PLUGIN=1 to enable in plugin wrappers.";

/// Why the live-coding button cannot open the page, where scripts are allowed; nothing while it can.
std::optional<juce::String> whyLiveCodingIsOff(const VORNProcessor& processor);

/// Starts the live-coding server if need be, and opens its page in the user's browser. Returns what the window is to
/// say when the server still does not run. A refusal by policy is only logged: the button is hidden then.
std::optional<juce::String> openLiveCodingPage(VORNProcessor& processor);

} // namespace vorn::ui
