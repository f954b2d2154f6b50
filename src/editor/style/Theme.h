#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace vorn::ui {

enum class ThemeMode : std::uint32_t { dark, light, smile };

struct ThemePalette {
    juce::Colour background;
    juce::Colour foreground;
    juce::Colour muted;
    juce::Colour alert;
    juce::Colour overlayFill;
    juce::Colour overlayText;
};

/// The fills behind the loops in the smile theme, as ARGB.
inline constexpr std::array<std::uint32_t, 10> kSmilePastelColours = {0xFFFFCFD2, 0xFFF1C0E8, 0xFFCFBAF0, 0xFFA3C4F3,
                                                                      0xFF90DBF4, 0xFF8EECF5, 0xFFFFD6A5, 0xFFFDFFB6,
                                                                      0xFFCAFFBF, 0xFFFFFFFC};

ThemePalette paletteFor(ThemeMode mode);

/// The theme that the theme button switches to.
ThemeMode nextTheme(ThemeMode mode);

/// As the settings file and the tooltips have it.
const char* themeName(ThemeMode mode);

} // namespace vorn::ui
