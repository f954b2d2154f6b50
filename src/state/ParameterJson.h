#pragma once

#include "processor/control/ParameterTable.h"

#include <juce_core/juce_core.h>

namespace vorn {

/// The control-state document, session archives and presets hold the same values, each under keys of its own.
enum class JsonFormat { ControlState, Archive, Preset };

/// Adds every parameter to `object`, the input percentages last.
void writeLoopParams(juce::DynamicObject& object, const ImportLoopParams& params, JsonFormat format);
void writeGlobalValues(juce::DynamicObject& object, const RuntimeGlobalUiState& values, JsonFormat format);

/// Fixes the places of keys that a format writes in another order than the table's. writeGlobalValues fills them.
void reserveGlobalKeys(juce::DynamicObject& object, std::initializer_list<control::ParameterId> ids, JsonFormat format);

/// A member that is missing or of the wrong kind keeps its default. Modes are truncated; all values are then limited.
ImportLoopParams readLoopParams(const juce::var& object, const ImportLoopParams& defaults, JsonFormat format);
RuntimeGlobalUiState readGlobalValues(const juce::var& object, const RuntimeGlobalUiState& defaults, JsonFormat format);

} // namespace vorn
