#pragma once

namespace vorn {

/// When the X server goes, as it may at a log-out, Xlib ends the process on the spot. This has `lastAction` run first;
/// it must not touch a window. Call it once a window exists, since JUCE installs a handler of its own with the first.
void onDisplayLost(void (*lastAction)());

} // namespace vorn
