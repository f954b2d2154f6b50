#include "editor/UiSettings.h"

#include "state/SettingsDirectory.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace vorn::ui;

namespace {

struct UiSettings : testing::Test {
    vorn::test::LogCapture log;
    const juce::File file = getSettingsDirectory().getChildFile("ui-settings.json");
};

} // namespace

TEST_F(UiSettings, GiveDefaultsForWhatCannotBeRead) {
    const struct {
        const char* text;
        ThemeMode theme;
        bool showsHelp;
        int lastPreset;
        const char* logLine;
    } cases[] = {
        {"{}", ThemeMode::smile, true, -1, nullptr},
        {R"({"theme": " Light ", "show_help_on_startup": false, "last_preset_index": 2.5})", ThemeMode::light, false, 3,
         nullptr},
        {R"({"theme": "dark", "last_preset_index": "3"})", ThemeMode::dark, true, -1, nullptr},
        {R"({"theme": 5})", ThemeMode::smile, true, -1, "[theme] unknown theme '5', defaulting to smile mode."},
        {R"({"show_help_on_startup": "false"})", ThemeMode::smile, true, -1,
         "[ui-settings] invalid show_help_on_startup value, defaulting to true."},
        {"[1, 2]", ThemeMode::smile, true, -1, "[ui-settings] parsed object missing, using defaults."},
        {R"({"theme": )", ThemeMode::smile, true, -1, "[ui-settings] invalid JSON, using defaults."},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.text);
        log.clear();
        ASSERT_TRUE(file.replaceWithText(each.text));
        EXPECT_EQ(loadThemeMode(), each.theme);
        EXPECT_EQ(loadShowHelpOnStartup(), each.showsHelp);
        EXPECT_EQ(loadLastPresetIndex(), each.lastPreset);
        EXPECT_TRUE(each.logLine ? log.contains(each.logLine) : log.lines().empty());
    }
}

TEST_F(UiSettings, ChangeOneKeyAndKeepTheRestInOrder) {
    ASSERT_TRUE(file.replaceWithText(R"({"mine": 1, "theme": "dark", "also": "kept"})"));
    saveThemeMode(ThemeMode::light);
    saveLastPresetIndex(7);
    saveHelpDismissed();

    EXPECT_EQ(file.loadFileAsString(), "{\r\n  \"mine\": 1,\r\n  \"theme\": \"light\",\r\n  \"also\": \"kept\",\r\n"
                                       "  \"last_preset_index\": 7,\r\n  \"show_help_on_startup\": false\r\n}");
}

TEST_F(UiSettings, LogAWriteThatFails) {
    ASSERT_TRUE(file.getChildFile("in the way").create());
    saveThemeMode(ThemeMode::dark);
    EXPECT_TRUE(log.contains("[ui-settings] failed writing " + file.getFullPathName().toStdString()));
}
