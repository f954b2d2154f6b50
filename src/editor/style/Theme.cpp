/*
 * Maps a theme to its colours, its successor and its name. A value outside the enum is treated as
 * dark for colours and name, and is followed by dark.
 */
#include "editor/style/Theme.h"

namespace vorn::ui {

ThemePalette paletteFor(ThemeMode mode) {
    using juce::Colour;
    const Colour black(0xFF000000), white(0xFFFFFFFF), cream(0xFFFBF8CC);
    if (mode != ThemeMode::light && mode != ThemeMode::smile)
        return {black, white, Colour(0xFF8F8F8F), Colour(0xFFE58A8A), Colour(0xE6000000), white};

    const Colour background = mode == ThemeMode::smile ? cream : white;
    return {background, black, Colour(0xFF5F5F5F), Colour(0xFF8F2F2F), Colour(0xE6FFFFFF), black};
}

ThemeMode nextTheme(ThemeMode mode) {
    // The cycle runs dark, smile, light and back to dark, which is not the order of the enum.
    return mode == ThemeMode::dark ? ThemeMode::smile : mode == ThemeMode::smile ? ThemeMode::light : ThemeMode::dark;
}

const char* themeName(ThemeMode mode) {
    return mode == ThemeMode::light ? "light" : mode == ThemeMode::smile ? "smile" : "dark";
}

} // namespace vorn::ui
