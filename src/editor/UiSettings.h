#pragma once

#include "editor/style/Theme.h"

/// What the editor remembers from one opening to the next, in "ui-settings.json". Several editors share the file, so
/// nothing is cached: a write changes one key of what is there now. Failures are logged, and give the defaults.
/// Message thread.
namespace vorn::ui {

ThemeMode loadThemeMode();
void saveThemeMode(ThemeMode mode);

bool loadShowHelpOnStartup();
void saveHelpDismissed();

/// -1 when there is none. The caller checks that such a slot exists.
int loadLastPresetIndex();
void saveLastPresetIndex(int index);

} // namespace vorn::ui
