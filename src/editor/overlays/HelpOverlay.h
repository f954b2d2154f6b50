#pragma once

#include "editor/style/EditorLookAndFeel.h"

#include <optional>

namespace vorn::ui {

/// The list of keys and gestures. It opens by itself in every new window until it has been dismissed once.
class HelpOverlay {
public:
    /// An overlay that is not `available` never shows.
    HelpOverlay(const EditorLookAndFeel& look, const juce::Path& closeIcon, bool available, double nowSeconds);

    void setWindowBounds(juce::Rectangle<int> window);
    juce::Rectangle<float> closeButtonBounds() const;

    /// Fading in counts.
    bool isShowing() const { return showing; }
    void toggle();

    /// At once, and for good. False when it was not showing.
    bool dismiss();

    /// While it shows, it takes every press: one outside the panel or on the close box dismisses it.
    bool handleMouseDown(juce::Point<float> position);

    /// Once per tick. True when it looks different.
    bool advance(double nowSeconds);
    void draw(juce::Graphics& g) const;

private:
    void drawCloseButton(juce::Graphics& g) const;
    void drawText(juce::Graphics& g) const;

    const EditorLookAndFeel& look;
    const juce::Path& closeIcon;
    const bool available;
    std::optional<double> startupHelpDueSeconds;
    bool showing = false;
    float alpha = 0.0f;
    juce::Rectangle<int> panel;
};

} // namespace vorn::ui
