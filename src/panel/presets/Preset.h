#pragma once

#include "processor/control/ControlState.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace vorn::panel {

inline constexpr int kPresetCount = 16;

struct PresetLoopState {
    double allocationSeconds = kDefaultLoopLengthSeconds; ///< The length of the loop's buffer.
    ImportLoopParams loopParams;

    bool operator==(const PresetLoopState&) const = default;
};

/// A set-up of the instrument: its global values and its loops, without their audio, numbers or LFOs.
struct PresetEntry {
    juce::String name;
    RuntimeGlobalUiState global;
    std::vector<PresetLoopState> loops;

    bool operator==(const PresetEntry&) const = default;
};

/// "Preset 01" for slot 0.
juce::String defaultPresetNameForIndex(int index);

/// What a slot holds until it is saved over: one loop of a minute, listening to any MIDI channel.
PresetEntry defaultPreset(int index);

juce::var presetToJson(const PresetEntry& preset);

/// Empty unless `json` is an object with a "global" object and a "loops" array of objects.
std::optional<PresetEntry> presetFromJson(const juce::var& json, int index);

} // namespace vorn::panel
