#pragma once

#include "panel/presets/Preset.h"

#include <array>

/// "presets.json" in the settings directory: an array of presets, one for each slot. Every instance shares it.
namespace vorn::panel {

using PresetSlots = std::array<PresetEntry, kPresetCount>;

/// A slot that the file lacks, or that cannot be read, gets its default. What is wrong with the file is logged.
PresetSlots loadPresetsFromDisk();

/// Replaces one slot in the file as it is now, so that what others have saved meanwhile stays. A file that cannot be
/// read whole is first kept as "presets.json.bak"; slots that it lacks are filled from `slots`.
[[nodiscard]] bool savePresetToDisk(const PresetSlots& slots, int index);

} // namespace vorn::panel
