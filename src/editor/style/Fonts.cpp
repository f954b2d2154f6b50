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
