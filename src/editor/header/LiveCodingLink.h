#pragma once

class VORNProcessor;

namespace vorn::ui {

inline constexpr const char* kHowToEnableScripts = "Set VORN_ZELK_RUNTIME_IN_PLUGIN=1 to enable in plugin wrappers.";

/// Starts the live-coding server if need be, and opens its page in the user's browser. A failure is only logged.
void openLiveCodingPage(VORNProcessor& processor);

} // namespace vorn::ui
