#pragma once

#include <juce_core/juce_core.h>

namespace vorn::panel {

enum class Outcome { Success, Failure };

/// What the panel asks of the window that shows it. Message thread, like everything in the panel.
class PanelOwner {
public:
    virtual ~PanelOwner() = default;

    /// The loops, or which of them is active, have changed: show them as they are now.
    virtual void showLoopSelection() = 0;

    virtual void showActionFeedbackResult(const juce::String& topWord, const juce::String& bottomWord, Outcome) = 0;
    virtual void saveLastPresetIndex(int index) = 0;

    /// The footer text or the drop message looks different now.
    virtual void repaintPanel() = 0;

    /// Work on the whole performance runs on another thread: until it has ended, take no gesture, and go on painting.
    virtual void setBusy(bool busy) = 0;

    /// Says what that work is. An empty text takes the message away.
    virtual void showBusyMessage(const juce::String& text) = 0;
};

} // namespace vorn::panel
