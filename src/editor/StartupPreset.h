#pragma once

#include "panel/presets/Presets.h"

class VORNProcessor;

namespace vorn::ui {

/// Applies the preset that was last in use, but only in the first window of the stand-alone application, and only if
/// no performance has been restored. Logs what it decides.
void applyStartupPreset(VORNProcessor& processor, panel::Presets& presets);

} // namespace vorn::ui
