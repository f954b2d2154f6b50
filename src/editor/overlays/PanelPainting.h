#pragma once

#include "editor/style/EditorLookAndFeel.h"
#include "panel/ParameterPanel.h"

#include <optional>

/// Draws what the parameter panel has to say.
namespace vorn::ui {

/// "LOOP 3" or "GLOBAL" on the left, and the selected parameter on the right.
void drawFooterText(juce::Graphics& g, const EditorLookAndFeel& look, juce::Rectangle<int> window,
                    const panel::ParameterPanel& parameters, std::optional<int> selectedLoopNumber);

void drawDropStatus(juce::Graphics& g, const EditorLookAndFeel& look, juce::Rectangle<int> window,
                    const panel::DropImport::Status& status);

void drawCtrlOverlay(juce::Graphics& g, const EditorLookAndFeel& look, const panel::ParameterPanel& parameters);

} // namespace vorn::ui
