#pragma once

#include <juce_core/juce_core.h>

/// Where the user's small files live: VORN_SETTINGS_DIR when it is set, else ~/.config/VORN, else VORN in the current
/// directory. It is created when missing; if that fails, so will the caller's read or write. Any thread but audio.
juce::File getSettingsDirectory();
