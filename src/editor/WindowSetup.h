#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vorn::ui {

/// The size of the editor at a scale of 1.
inline constexpr float kFullWidth = 840.0f;
inline constexpr float kFullHeight = 760.0f;

/// The scale at which the window fits a display's usable area.
float areaFitScale(juce::Rectangle<int> userArea);

/// How a new window is to look, as the primary display and the environment have it.
struct WindowSetup {
    /// Only the stand-alone application heeds WINDOW_WIDTH, WINDOW_HEIGHT and HIDE_CONTROLS.
    explicit WindowSetup(bool standalone);

    /// The two lines that "VORN_DEBUG_UI_SCALE" asks for, on standard error.
    void reportConstruction(const juce::Component& editor, float textScale) const;
    static void reportFirstTick(const juce::Component& editor);

    /// Under a slow window manager, the framework can take the size that it first gave the application's window for
    /// the user's choice, and leave all but a corner of the editor cut off. This gives the window its size back.
    void restoreLostWindowSize(juce::Component& editor) const;

    bool isStandalone;
    float uiScale;
    int width;
    int height;
    bool hideControls = false;
};

/// For the log: what the framework was last loaded as.
juce::String currentWrapperName();

} // namespace vorn::ui
