#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vorn_editor_detail {

/// From the embedded resources; null on any failure.
juce::Typeface::Ptr loadTypefaceByOriginalFilename(const juce::String& fileName);

} // namespace vorn_editor_detail

namespace vorn::ui {

/// Every font of the editor. Without a typeface it is the framework's default.
juce::Font makeBoldFont(const juce::Typeface::Ptr& typeface, float height);

/// One line of text. Where it is too long it is set smaller, rather than cut short.
void drawWholeLine(juce::Graphics& g, const juce::Font& font, const juce::String& text, juce::Rectangle<int> area,
                   juce::Justification justification);

} // namespace vorn::ui
