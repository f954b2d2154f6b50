#pragma once

#include "editor/style/EditorLookAndFeel.h"
#include "panel/ParameterPanel.h"

namespace vorn::ui {

/// The field on the footer's value line. Return, or leaving it, hands the text to the panel; Escape drops it.
class InlineValueField final : public juce::TextEditor {
public:
    InlineValueField(panel::ParameterPanel& parameters, const EditorLookAndFeel& look);

    /// False when the selected parameter takes no typed value.
    bool open();

    /// Does nothing unless it is open.
    void commit();

private:
    void close();

    panel::ParameterPanel& parameters;
    const EditorLookAndFeel& look;
};

} // namespace vorn::ui
