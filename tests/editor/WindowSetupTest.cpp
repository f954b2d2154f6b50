#include "editor/WindowSetup.h"

#include "support/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

using namespace vorn::ui;
using vorn::test::ScopedEnvironmentVariable;

TEST(WindowSetup, FitsTheDisplay) {
    const std::tuple<int, int, float> cases[] = {{1920, 1080, 0.8963f}, {1366, 740, 0.68f},   {1920, 741, 0.6149f},
                                                 {3840, 2160, 1.0f},    {1024, 768, 0.5333f}, {800, 1280, 0.5f}};
    for (const auto& [width, height, scale] : cases)
        EXPECT_NEAR(areaFitScale({width, height}), scale, 1e-4f) << width << "x" << height;
}

TEST(WindowSetup, TakesAForcedScaleOnlyFromAPositiveNumber) {
    const ScopedEnvironmentVariable unset("VORN_UI_SCALE", std::nullopt);
    const float fitted = WindowSetup(false).uiScale;
    const std::pair<const char*, float> cases[] = {{"1.5", 1.5f},    {"0.1", 0.25f},  {"3", 2.0f},     {" 1.2 ", 1.2f},
                                                   {"1.2x", fitted}, {"nan", fitted}, {"inf", fitted}, {"0", fitted},
                                                   {"-1", fitted},   {"", fitted}};
    for (const auto& [text, scale] : cases) {
        const ScopedEnvironmentVariable forced("VORN_UI_SCALE", text);
        EXPECT_EQ(WindowSetup(false).uiScale, scale) << text;
    }
}

TEST(WindowSetup, LetsOnlyTheApplicationBeSizedAndBared) {
    const ScopedEnvironmentVariable scale("VORN_UI_SCALE", "0.68"), width("WINDOW_WIDTH", "1200"),
        height("WINDOW_HEIGHT", "900px"), hide("HIDE_CONTROLS", "1");
    const WindowSetup application(true), plugin(false);
    EXPECT_EQ(std::tuple(application.width, application.height, application.hideControls), std::tuple(1200, 517, true));
    EXPECT_EQ(std::tuple(plugin.width, plugin.height, plugin.hideControls), std::tuple(571, 517, false));
}
