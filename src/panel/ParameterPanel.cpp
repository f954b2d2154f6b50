#include "panel/ParameterPanel.h"

#include "panel/rules/TypedValue.h"
#include "processor/VORNProcessor.h"

namespace vorn::panel {

ParameterPanel::ParameterPanel(VORNProcessor& processor, PanelOwner& panelOwner)
    : mailbox(processor.mailbox()), clock(processor.clock()), owner(panelOwner),
      presetSlots(processor.gate(), mailbox, processor.loops(), owner),
      footerModel(processor.gate(), mailbox, presetSlots, clock), dropImport(mailbox, processor.loops(), clock, owner),
      sessionArchives(processor.gate(), mailbox, processor.loops(), processor.grid(), footerModel, owner,
                      processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone),
      host(processor.hostParameters()), editing(processor.gate(), mailbox, footerModel, host, clock),
      panVolumeDrag(processor.gate(), mailbox, host, clock) {}

void ParameterPanel::syncRuntimeDrivenUiState() {
    if (const std::optional<VoiceHandle> active = footerModel.selectedLoop(); active != shownLoop) {
        owner.showLoopSelection(active);
        shownLoop = active;
    }
    footerModel.ensureSelectedParameterVisible();
    parameterDrag.publishIfDue();
    panVolumeDrag.endIfIdle();
    dropImport.expireStatus();
    if (overlay.isVisible())
        owner.repaintPanel(); // Any of its values may be moving.
    repaintIfChanged();
}

void ParameterPanel::onLoopSelectionChanged(std::optional<VoiceHandle> selection) {
    parameterDrag.end();
    // A loop that has vanished was not deselected: whatever replaced it may have made another loop active.
    if (selection || (shownLoop && mailbox.published()->loops.find(*shownLoop)))
        mailbox.setActiveLoop(selection);
    shownLoop = selection;
    footerModel.ensureSelectedParameterVisible();
    repaintIfChanged();
}

void ParameterPanel::advanceSelectedParameter(int direction) {
    parameterDrag.end();
    footerModel.ensureSelectedParameterVisible();
    footerModel.advanceSelectedParameter(direction);
    repaintIfChanged();
}

void ParameterPanel::stepSelectedParameter(int direction) {
    const ParameterId id = visibleSelectedParameter();
    if (id == ParameterId::Preset)
        presetSlots.cyclePresetSelection(direction);
    else if (!stepSelectedParameterLfo(LfoAdjustTarget::Period, direction))
        editing.adjustParameter(id, keyRepeat.applyKeyRepeatAcceleration(direction, clock()));
    repaintIfChanged();
}

bool ParameterPanel::stepSelectedParameterLfo(LfoAdjustTarget target, int direction) {
    const ParameterId id = visibleSelectedParameter();
    if (!footerModel.isLfoEnabled(id))
        return false;
    editing.adjustParameterLfo(id, target, keyRepeat.applyKeyRepeatAcceleration(direction, clock()));
    repaintIfChanged();
    return true;
}

void ParameterPanel::toggleSelectedParameterLfo() {
    editing.toggleLfo(visibleSelectedParameter());
    repaintIfChanged();
}

void ParameterPanel::dragSelectedParameter(double heightFraction) {
    const ParameterId id = visibleSelectedParameter();
    if (inlineEdit || id == ParameterId::Preset)
        return;
    parameterDrag.move(id, heightFraction);
    repaintIfChanged();
}

void ParameterPanel::endParameterDrag() {
    parameterDrag.end();
    repaintIfChanged();
}

void ParameterPanel::syncFooterPanVolumeFromLoop(double pan, double volumeDb) {
    if (const std::optional<VoiceHandle> loop = footerModel.selectedLoop())
        panVolumeDrag.move(*loop, pan, volumeDb);
    repaintIfChanged();
}

std::optional<juce::String> ParameterPanel::beginFooterInlineValueEdit() {
    const ParameterId id = visibleSelectedParameter();
    if (inlineEdit || isDiscrete(id) || footerModel.isLfoEnabled(id))
        return std::nullopt;
    inlineEdit = {id, footerModel.parameterValue(id)};
    owner.repaintPanel();
    return editableText(id, inlineEdit->startValue, BeatGrid(footerModel.globalValues()));
}

void ParameterPanel::commitFooterInlineValueEdit(const juce::String& text) {
    if (!inlineEdit)
        return;
    const auto [id, startValue] = *inlineEdit;
    if (const std::optional<double> value = typedValue(id, text, startValue, BeatGrid(footerModel.globalValues())))
        editing.setParameterValue(id, *value);
    cancelFooterInlineValueEdit();
}

void ParameterPanel::cancelFooterInlineValueEdit() {
    if (std::exchange(inlineEdit, std::nullopt))
        owner.repaintPanel();
}

ParameterId ParameterPanel::visibleSelectedParameter() {
    footerModel.ensureSelectedParameterVisible();
    return footerModel.selectedParameterId();
}

void ParameterPanel::repaintIfChanged() {
    const juce::String text = footerModel.footerText();
    if (std::exchange(shownText, text) != text)
        owner.repaintPanel();
}

} // namespace vorn::panel
