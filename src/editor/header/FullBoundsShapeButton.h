#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::ui {

/// An icon that takes a click anywhere in its square, and leaves the keyboard with the editor.
class FullBoundsShapeButton final : public juce::ShapeButton {
public:
    explicit FullBoundsShapeButton(const juce::String& name, const juce::String& tooltip = {})
        : ShapeButton(name, {}, {}, {}) {
        setTooltip(tooltip);
        setWantsKeyboardFocus(false);
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
    }

    /// The icon must outlive the button. Nothing is repainted unless it or the colour is new.
    void show(const juce::Path& icon, juce::Colour colour) {
        if (&icon == shownIcon && colour == shownColour)
            return;
        shownIcon = &icon;
        shownColour = colour;
        setColours(colour, colour.withAlpha(0.7f), colour.withAlpha(0.5f));
        setShape(icon, false, true, false);
    }

    juce::Colour colour() const { return shownColour; }

    bool hitTest(int x, int y) override { return getLocalBounds().contains(x, y); }

private:
    const juce::Path* shownIcon = nullptr;
    juce::Colour shownColour;
};

} // namespace vorn::ui
