/*
 * Supplies fonts and tooltip colours that follow the window's scale and the theme. The scales are
 * fixed at construction, while the theme can change later.
 */
#include "editor/style/EditorLookAndFeel.h"

#include "editor/style/Fonts.h"

#include <algorithm>

namespace vorn::ui {
namespace {

/// The framework's caches of glyphs keep a typeface alive long after its editor, so all editors have the same one.
struct SharedTypeface final : juce::DeletedAtShutdown {
    // The singleton macro needs its pointer cleared on deletion, or it would dangle.
    ~SharedTypeface() override { clearSingletonInstance(); }

    const juce::Typeface::Ptr typeface = vorn_editor_detail::loadTypefaceByOriginalFilename("Poppins-Regular.ttf");

    JUCE_DECLARE_SINGLETON_INLINE(SharedTypeface, false)
};

} // namespace

// Text shrinks half as fast as the window: a scale of 0.6 gives 0.8, and anything from 0.4 down
// stays at 0.7. It never grows beyond 1.
EditorLookAndFeel::EditorLookAndFeel(float windowScale)
    : uiScale(windowScale), textScale(std::clamp(0.5f * windowScale + 0.5f, 0.7f, 1.0f)),
      typeface(SharedTypeface::getInstance()->typeface) {
    if (typeface)
        getDefaultLookAndFeel().setDefaultSansSerifTypeface(typeface);
}

void EditorLookAndFeel::setTheme(ThemeMode mode) {
    themeMode = mode;
    // The palette depends on `themeMode`, which must be set first.
    const ThemePalette themed = palette();
    setColour(juce::TooltipWindow::backgroundColourId, themed.background);
    setColour(juce::TooltipWindow::textColourId, themed.foreground);
    setColour(juce::TooltipWindow::outlineColourId, themed.muted);
}

juce::Font EditorLookAndFeel::font(float height) const {
    constexpr float kSmallestHeight = 10.0f;
    return makeBoldFont(typeface, std::max(kSmallestHeight, height * textScale));
}

juce::Font EditorLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight) {
    // A button 24 high asks for 16, and at a text scale of 0.7 the resulting 11.2 is raised to 12.
    const auto height = static_cast<float>(std::max(buttonHeight - 10, 16));
    return makeBoldFont(typeface, std::max(12.0f, height * textScale));
}

} // namespace vorn::ui
