/*
 * Decides, as an editor opens, whether the preset saved in the UI settings is applied to the
 * performance. The saved index is read first, then the processor is asked for its one-time
 * permission, and only when both allow it does the preset reach the panel. The outcomes differ
 * mainly in what they log.
 */
#include "editor/StartupPreset.h"

#include "editor/UiSettings.h"
#include "processor/VORNProcessor.h"

namespace vorn::ui {
namespace {

void log(const juce::String& text) {
    juce::Logger::writeToLog("[lifecycle] " + text);
}

bool takeAutoApply(VORNProcessor& processor) {
    if (!processor.takeStartupPresetAutoApply())
        return false;
    // The permission has been taken by now, so a hosted instance uses it up too, although the
    // answer there is no.
    const auto resolved = processor.resolvedWrapperType();
    const bool autoApply = resolved == VORNProcessor::wrapperType_Standalone;
    log("startup_preset_auto_apply=" + juce::String(autoApply ? 1 : 0) +
        " wrapper=" + VORNProcessor::wrapperTypeForLog(processor.wrapperType) +
        " resolved_wrapper=" + VORNProcessor::wrapperTypeForLog(resolved));
    return autoApply;
}

} // namespace

void applyStartupPreset(VORNProcessor& processor, panel::Presets& presets) {
    const int index = loadLastPresetIndex();
    const bool isSlot = index >= 0 && index < panel::kPresetCount;
    // The order matters: the permission is taken even when the saved index is no valid slot. With
    // the operands swapped, it would stay unused and could let a later window apply a preset.
    if (takeAutoApply(processor) && isSlot) {
        log("startup preset applying index=" + juce::String(index));
        presets.applyPresetAtIndex(index, false);
        return;
    }
    log(juce::String("startup preset skipped; selecting init patch index=0 (") +
        (isSlot ? "last preset retained on disk only" : "no valid saved preset") + ")");
}

} // namespace vorn::ui
