/*
 * Typed getters and setters over one JSON object on disk. A load parses the file, picks out one
 * key and checks the value's type or spelling before it is trusted; a save parses the file again,
 * sets one property and writes the whole object back. Callers never see a parse error, because a
 * missing or unusable file is treated as an empty object.
 */
#include "editor/UiSettings.h"

#include "state/AtomicFile.h"
#include "state/JsonAccessors.h"
#include "state/SettingsDirectory.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn::ui {
namespace {

constexpr const char* kThemeKey = "theme";
constexpr const char* kShowHelpKey = "show_help_on_startup";
constexpr const char* kLastPresetKey = "last_preset_index";

juce::File settingsFile() {
    return getSettingsDirectory().getChildFile("ui-settings.json");
}

// Never returns null. The returned Ptr shares ownership, so the object outlives the local
// `parsed`. A file that holds no object counts as empty, and the next save then replaces it with
// just the key being saved.
juce::DynamicObject::Ptr loadUiSettingsObject() {
    if (const juce::File file = settingsFile(); file.existsAsFile()) {
        const juce::var parsed = session_archive_json::parseJsonFile(file);
        if (juce::DynamicObject* object = parsed.getDynamicObject())
            return object;
        juce::Logger::writeToLog(parsed.isArray() ? "[ui-settings] parsed object missing, using defaults."
                                                  : "[ui-settings] invalid JSON, using defaults.");
    }
    return new juce::DynamicObject;
}

void saveUiSettingsObject(juce::DynamicObject& settings) {
    const juce::File file = settingsFile();
    if (writeJsonAtomically(file, &settings).failed())
        juce::Logger::writeToLog("[ui-settings] failed writing " + file.getFullPathName());
}

// Empty only when the key is absent. A value of the wrong type is still returned, so that the
// caller can log it.
std::optional<juce::var> loadSetting(const char* key) {
    const auto settings = loadUiSettingsObject();
    return settings->hasProperty(key) ? std::optional(settings->getProperty(key)) : std::nullopt;
}

void saveSetting(const char* key, const juce::var& value) {
    const auto settings = loadUiSettingsObject();
    settings->setProperty(key, value);
    saveUiSettingsObject(*settings);
}

} // namespace

// An absent key gives the default silently, an unknown name gives it with a log line. Names are
// compared with what `saveThemeMode` writes, ignoring case and outer spaces.
ThemeMode loadThemeMode() {
    const auto value = loadSetting(kThemeKey);
    if (!value)
        return ThemeMode::smile;

    const juce::String text = value->toString();
    for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light, ThemeMode::smile})
        if (text.trim().equalsIgnoreCase(themeName(mode)))
            return mode;
    juce::Logger::writeToLog("[theme] unknown theme '" + text + "', defaulting to smile mode.");
    return ThemeMode::smile;
}

void saveThemeMode(ThemeMode mode) {
    saveSetting(kThemeKey, themeName(mode));
}

bool loadShowHelpOnStartup() {
    const juce::var value = loadSetting(kShowHelpKey).value_or(true);
    // Only a real JSON boolean counts: 0 or "false" in a file edited by hand is logged and gives
    // true.
    if (value.isBool())
        return value;
    juce::Logger::writeToLog("[ui-settings] invalid show_help_on_startup value, defaulting to true.");
    return true;
}

void saveHelpDismissed() {
    saveSetting(kShowHelpKey, false);
}

int loadLastPresetIndex() {
    using Limits = std::numeric_limits<int>;
    const double index = session_archive_json::getNumberOrDefault(loadUiSettingsObject().get(), kLastPresetKey, -1.0);
    // Clamped before the conversion, since a double outside the range of int has no defined result
    // there. So 1e12 becomes 2147483647, and 2.6 is rounded to 3.
    return static_cast<int>(std::lround(std::clamp<double>(index, Limits::min(), Limits::max())));
}

void saveLastPresetIndex(int index) {
    saveSetting(kLastPresetKey, index);
}

} // namespace vorn::ui
