/*
 * Settles the size and scale of a new editor window, and logs on request how they came about. The
 * scale comes from VORN_UI_SCALE if that holds a usable number, else from the primary display's
 * user area. The constructor multiplies the full size by it, and the stand-alone application may
 * then replace width and height from the environment. The other methods change none of these
 * values: one repairs a window that came up too small, two print what was decided and what the
 * screen made of it.
 */
#include "editor/WindowSetup.h"

#include "processor/VORNProcessor.h"
#include "support/DebugSwitch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace vorn::ui {
namespace {

constexpr const char* kDebugSwitch = "VORN_DEBUG_UI_SCALE";

/// Only a variable that holds a positive number, and nothing else but white space.
template <typename Parse>
auto positiveNumberFromEnv(const char* name, Parse parse) {
    // The call inside decltype is never run. It only names the type that the parser returns: long
    // long for strtoll, float for strtof.
    std::optional<decltype(parse(name, nullptr))> number;
    if (const char* text = std::getenv(name)) {
        char* rest = nullptr;
        // Both parsers leave `rest` at the first character they could not use, so "800 " passes
        // and "800px" does not. Text without a number parses as 0 and fails the first test, as
        // does a NaN.
        if (const auto value = parse(text, &rest); value > 0 && juce::String(rest).trim().isEmpty())
            number = value;
    }
    return number;
}

std::optional<int> parsePositiveIntEnv(const char* name) {
    const auto value =
        positiveNumberFromEnv(name, [](const char* text, char** rest) { return std::strtoll(text, rest, 10); });
    // For text beyond its range strtoll returns the largest long long, which is turned away here,
    // so the cast cannot overflow.
    return value && *value <= std::numeric_limits<int>::max() ? std::optional(static_cast<int>(*value)) : std::nullopt;
}

std::optional<float> uiScaleOverrideFromEnv() {
    const auto value =
        positiveNumberFromEnv("VORN_UI_SCALE", [](const char* text, char** rest) { return std::strtof(text, rest); });
    // strtof reads "inf", and gives infinity for a number too large for a float. Both must be
    // dropped before the clamp, which would make them 2.0. A finite 5 does become 2.0, and 0.1
    // becomes 0.25.
    return value && std::isfinite(*value) ? std::optional(std::clamp(*value, 0.25f, 2.0f)) : std::nullopt;
}

const juce::Displays::Display* primaryDisplay() {
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
}

float primaryAreaFitScale() {
    return primaryDisplay() ? areaFitScale(primaryDisplay()->userArea) : 1.0f;
}

} // namespace

float areaFitScale(juce::Rectangle<int> userArea) {
    constexpr int kLowDisplayHeight = 740;
    constexpr float kLowDisplayScale = 0.68f, kLargestShare = 0.9f;
    // A low area takes the fixed scale whatever its width, which gives an editor of 571 by 517. An
    // empty area ends here too.
    if (userArea.getHeight() <= kLowDisplayHeight)
        return kLowDisplayScale;

    const auto width = static_cast<float>(userArea.getWidth()), height = static_cast<float>(userArea.getHeight());
    // The tightest ratio wins. An area of 1920 by 1040 gives 0.863 for the height and 1.0 for the
    // width, so the scale is 0.863 and the editor 725 by 656.
    const float fit = std::min(
        {height / 1205.0f, width / 1920.0f, kLargestShare * width / kFullWidth, kLargestShare * height / kFullHeight});
    return std::clamp(fit, 0.5f, 1.0f);
}

// Members are initialised in the order of their declaration, so uiScale must stay declared before
// width and height, which are computed from it.
WindowSetup::WindowSetup(bool standalone)
    : isStandalone(standalone), uiScale(uiScaleOverrideFromEnv().value_or(primaryAreaFitScale())),
      width(juce::roundToInt(uiScale * kFullWidth)), height(juce::roundToInt(uiScale * kFullHeight)) {
    if (!isStandalone)
        return;
    // Each variable replaces its own side only, and uiScale stays as it was.
    width = parsePositiveIntEnv("WINDOW_WIDTH").value_or(width);
    height = parsePositiveIntEnv("WINDOW_HEIGHT").value_or(height);
    hideControls = juce::SystemStats::getEnvironmentVariable("HIDE_CONTROLS", {}) == "1";
}

void WindowSetup::restoreLostWindowSize(juce::Component& editor) const {
    const juce::Rectangle<int> kFrameworksFirstSize(128, 128);
    juce::Component& window = *editor.getTopLevelComponent();
    // Only a window of exactly this size counts as lost; one of any other size is left alone.
    if (!isStandalone || window.getLocalBounds() != kFrameworksFirstSize)
        return;
    const juce::Rectangle<int> needed = window.getLocalArea(&editor, editor.getLocalBounds());
    // The editor's left offset inside the window is taken as the border on the right and at the
    // bottom too. An editor of 725 by 656 at (4, 30) reaches to (729, 686), so the window becomes
    // 733 by 690.
    const int frame = needed.getX();
    if (!kFrameworksFirstSize.contains(needed))
        window.centreWithSize(needed.getRight() + frame, needed.getBottom() + frame);
}

void WindowSetup::reportConstruction(const juce::Component& editor, float textScale) const {
    if (!isDebugSwitchOn(kDebugSwitch))
        return;

    const auto* display = primaryDisplay();
    const double globalScale = juce::Desktop::getInstance().getGlobalScaleFactor();
    const double displayScale = std::max(1.0, display ? display->scale : globalScale);
    // A display with a scale of 2 but only 110 dpi is reported with an effective scale of 1. An
    // unknown dpi of 0 does not count as coarse. These figures go to the log alone; uiScale does
    // not depend on them.
    const bool isCoarseThoughDoubled = displayScale >= 1.9 && display && display->dpi > 0.0 && display->dpi < 170.0;
    const double effectiveScale = isCoarseThoughDoubled ? 1.0 : displayScale;
    const auto forced = uiScaleOverrideFromEnv();
    const juce::String forcedText = forced ? juce::String(*forced, 3) : "none";
    const juce::String program = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();

    // The values must keep the order and types of the format. A display that is missing shows up
    // as -1.
    std::fprintf(stderr,
                 "[UI_SCALE] stage=ctor algo=classfit-v3 exec=%s wrapper=%s standalone=%d globalScale=%.3f "
                 "displayScale=%.3f primaryScale=%.3f primaryDpi=%.1f primaryUser=%dx%d approxScale=%.3f "
                 "forcedScale=%s effectiveScale=%.3f displayDerivedScale=%.3f areaFitScale=%.3f finalScale=%.3f "
                 "textScale=%.3f editorSize=%dx%d\n",
                 program.toRawUTF8(), currentWrapperName().toRawUTF8(), isStandalone, globalScale, displayScale,
                 display ? display->scale : -1.0, display ? display->dpi : -1.0,
                 display ? display->userArea.getWidth() : -1, display ? display->userArea.getHeight() : -1,
                 juce::Component::getApproximateScaleFactorForComponent(&editor), forcedText.toRawUTF8(),
                 effectiveScale, std::min(0.5 * effectiveScale, 1.0), primaryAreaFitScale(), uiScale, textScale, width,
                 height);
}

void WindowSetup::reportFirstTick(const juce::Component& editor) {
    if (!isDebugSwitchOn(kDebugSwitch))
        return;
    // Static, as it reads only the live component: the size on screen can be compared with the
    // local size to see what scaling was applied.
    const juce::Rectangle<int> onScreen = editor.getScreenBounds();
    std::fprintf(stderr,
                 "[UI_SCALE] stage=timer wrapper=%s desktopScale=%.3f approxScale=%.3f localSize=%dx%d "
                 "screenBounds=%dx%d\n",
                 currentWrapperName().toRawUTF8(), editor.getDesktopScaleFactor(),
                 juce::Component::getApproximateScaleFactorForComponent(&editor), editor.getWidth(), editor.getHeight(),
                 onScreen.getWidth(), onScreen.getHeight());
}

juce::String currentWrapperName() {
    return VORNProcessor::wrapperTypeForLog(juce::PluginHostType::getPluginLoadedAs());
}

} // namespace vorn::ui
