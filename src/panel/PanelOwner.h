#pragma once

#include "engine/VoiceHandle.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace vorn::panel {

enum class Outcome { Success, Failure };

/// What the panel asks of the window that shows it. Message thread, like everything in the panel.
class PanelOwner {
public:
    virtual ~PanelOwner() = default;

    /// The loops, or which of them is active, have changed: mirror them, and show this one (or none) as selected.
    virtual void showLoopSelection(std::optional<VoiceHandle> loop) = 0;

    virtual void showActionFeedbackResult(const juce::String& topWord, const juce::String& bottomWord, Outcome) = 0;
    virtual void saveLastPresetIndex(int index) = 0;

    /// The footer text, the Ctrl overlay or the drop message looks different now.
    virtual void repaintPanel() = 0;
};

} // namespace vorn::panel
