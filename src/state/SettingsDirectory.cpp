/*
 * Picks the directory for settings by trying an environment variable, the home directory and the
 * current directory in turn, creating what it picks.
 */
#include "state/SettingsDirectory.h"

namespace {

juce::File createInCurrentDirectory(const juce::String& path) {
    // An absolute path is taken as it stands.
    const auto directory = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    directory.createDirectory();
    return directory;
}

} // namespace

juce::File getSettingsDirectory() {
    const auto chosen = juce::SystemStats::getEnvironmentVariable("VORN_SETTINGS_DIR", {});
    if (chosen.isNotEmpty())
        return createInCurrentDirectory(chosen);

    const auto usual = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".config/VORN");
    // Succeeds also when the directory already exists.
    return usual.createDirectory().wasOk() ? usual : createInCurrentDirectory("VORN");
}
