/*
 * Loads the embedded typeface, makes bold fonts from it and fits single lines of text into their
 * areas.
 */
#include "editor/style/Fonts.h"

#include "resources/BinaryData.h"

juce::Typeface::Ptr vorn_editor_detail::loadTypefaceByOriginalFilename(const juce::String& fileName) {
    const std::string_view bytes = BinaryData::findByOriginalFilename(fileName.toStdString());
    return bytes.empty() ? nullptr : juce::Typeface::createSystemTypefaceFor(bytes.data(), bytes.size());
}

juce::Font vorn::ui::makeBoldFont(const juce::Typeface::Ptr& typeface, float height) {
    const juce::FontOptions options = typeface ? juce::FontOptions(typeface) : juce::FontOptions();
    return juce::Font(options.withHeight(height)).boldened();
}

void vorn::ui::drawWholeLine(juce::Graphics& g, const juce::Font& font, const juce::String& text,
                             juce::Rectangle<int> area, juce::Justification justification) {
    if (text.isEmpty() || !g.clipRegionIntersects(area))
        return;
    constexpr float kUnnoticedSqueeze = 0.85f;
    // Text up to about 1/0.85 of the width keeps its size and is left to drawFittedText to
    // squeeze. Text 125 wide in an area of 100 counts as 106.25, so its font shrinks to about 94
    // percent, and the squeeze covers the rest.
    const float narrowest = kUnnoticedSqueeze * juce::GlyphArrangement::getStringWidth(font, text);
    const float room = static_cast<float>(area.getWidth()) / narrowest;
    g.setFont(room < 1.0f ? font.withHeight(font.getHeight() * room) : font);
    g.drawFittedText(text, area, justification, 1);
}
