#pragma once

#include "panel/PanelOwner.h"
#include "panel/presets/PresetFile.h"

namespace vorn {
class ControlMailbox;
class Gate;
class LoopSet;
} // namespace vorn

namespace vorn::panel {

/// The sixteen preset slots, and which of them is selected.
class Presets {
public:
    /// Reads the presets file, and selects the first slot without applying it.
    Presets(Gate& gate, ControlMailbox& mailbox, LoopSet& loops, PanelOwner& owner);

    int selectedPresetIndex() const { return selected; }
    const PresetEntry& slot(int index) const;

    /// Overwrites the selected slot, here and in the file. False when the file could not be written.
    [[nodiscard]] bool appendCurrentStateAsPreset();

    /// Replaces the global values and every loop; the new loops are silent, and none is selected. Any index wraps to
    /// a slot. With `persist`, it is remembered as the last preset.
    void applyPresetAtIndex(int index, bool persist);

    /// Applies the next slot, or with -1 the previous one.
    void cyclePresetSelection(int direction);

private:
    PresetEntry currentState() const;
    juce::StringArray replaceLoopsFromPreset(const PresetEntry& preset);

    Gate& gate;
    ControlMailbox& mailbox;
    LoopSet& loops;
    PanelOwner& owner;
    PresetSlots presets = loadPresetsFromDisk();
    int selected = 0;
};

} // namespace vorn::panel
