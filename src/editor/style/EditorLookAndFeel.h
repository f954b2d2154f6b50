#pragma once

#include "editor/style/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::ui {

/// The typeface, scales and theme that everything in one editor is drawn with.
class EditorLookAndFeel final : public juce::LookAndFeel_V4 {
public:
    /// Also makes the typeface the framework's default, for the text that the framework draws itself.
    explicit EditorLookAndFeel(float windowScale);

    void setTheme(ThemeMode mode);
    ThemeMode theme() const { return themeMode; }
    ThemePalette palette() const { return paletteFor(themeMode); }

    /// `height` is that at full scale. However small the window, the text stays legible.
    juce::Font font(float height) const;

    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;

    const float uiScale;
    const float textScale;
    const juce::Typeface::Ptr typeface;

private:
    ThemeMode themeMode = ThemeMode::dark;
};

} // namespace vorn::ui
