#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vorn::ui {

/// The filled and outlined box, with round corners, that every overlay lies on.
inline void drawPlate(juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour fill,
                      juce::Colour outline, float outlineWidth) {
    g.setColour(fill);
    g.fillRoundedRectangle(area, cornerRadius);
    g.setColour(outline);
    g.drawRoundedRectangle(area, cornerRadius, outlineWidth);
}

} // namespace vorn::ui
