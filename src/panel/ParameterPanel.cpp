/*
 * Turns keys, drags and typed text into calls on the footer's model, the editing and the two drag
 * helpers, and asks the owner for a repaint when the footer's text is no longer the one last
 * shown. The tick ties these together: it lets archive work finish, notices that another loop has
 * been selected, and publishes or ends drags. Steps and drags look up the selected parameter
 * through `visibleSelectedParameter`, so they act on a row that can be seen.
 */
#include "panel/ParameterPanel.h"

#include "panel/rules/TypedValue.h"
#include "processor/VORNProcessor.h"

namespace vorn::panel {

// Members are built in the order of their declaration, not of this list. Presets come before the
// footer model, and the footer model and drops before the archives, because the later ones are
// handed the earlier ones.
ParameterPanel::ParameterPanel(VORNProcessor& processor, PanelOwner& panelOwner)
    : clock(processor.clock()), owner(panelOwner),
      presetSlots(processor.gate(), processor.mailbox(), processor.loops(), owner),
      footerModel(processor.gate(), processor.mailbox(), presetSlots, clock),
      dropImport(processor.mailbox(), processor.loops(), clock, owner),
      sessionArchives(processor.gate(), processor.mailbox(), processor.loops(), processor.grid(), footerModel,
                      dropImport, owner, clock, processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone),
      host(processor.hostParameters()), editing(processor.gate(), processor.mailbox(), footerModel, host, clock),
      panVolumeDrag(processor.gate(), processor.mailbox(), host, clock) {}

void ParameterPanel::syncRuntimeDrivenUiState() {
    // Goes first, because a load that ends here sets the active loop, which the comparison below
    // can then notice in the same tick.
    sessionArchives.update();
    if (footerModel.selectedLoop() != shownLoop)
        onLoopSelectionChanged();
    footerModel.ensureSelectedParameterVisible();
    parameterDrag.publishIfDue();
    panVolumeDrag.endIfIdle();
    dropImport.expireStatus();
    repaintIfChanged();
}

void ParameterPanel::onLoopSelectionChanged() {
    shownLoop = footerModel.selectedLoop();
    // The drag belongs to the loop that was selected until now, so it must not run on into the new
    // one.
    parameterDrag.end();
    footerModel.ensureSelectedParameterVisible();
    owner.showLoopSelection();
}

void ParameterPanel::advanceSelectedParameter(int direction) {
    parameterDrag.end();
    footerModel.ensureSelectedParameterVisible();
    footerModel.advanceSelectedParameter(direction);
    repaintIfChanged();
}

void ParameterPanel::stepSelectedParameter(int direction) {
    const ParameterId id = visibleSelectedParameter();
    // With the LFO off, the LFO step returns before it reaches `repeatedStep`, so one press is
    // counted once by `keyRepeat` on either path.
    if (id == ParameterId::Preset)
        presetSlots.cyclePresetSelection(direction);
    else if (!stepSelectedParameterLfo(LfoAdjustTarget::Period, direction))
        editing.adjustParameter(id, repeatedStep(LfoAdjustTarget::Period, direction));
    repaintIfChanged();
}

bool ParameterPanel::stepSelectedParameterLfo(LfoAdjustTarget target, int direction) {
    const ParameterId id = visibleSelectedParameter();
    if (!footerModel.isLfoEnabled(id))
        return false;
    editing.adjustParameterLfo(id, target, repeatedStep(target, direction));
    repaintIfChanged();
    return true;
}

double ParameterPanel::repeatedStep(LfoAdjustTarget keys, int direction) {
    // Two numbers for a target, even for down and odd for up: a target of value 1 gives keys 2 and
    // 3. A direction of 0 would count as down.
    const int key = 2 * static_cast<int>(keys) + (direction > 0 ? 1 : 0);
    return keyRepeat.applyKeyRepeatAcceleration(direction, key, clock());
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
    inlineEdit = {id, footerModel.parameterValue(id), footerModel.selectedLoop()};
    owner.repaintPanel();
    return editableText(id, inlineEdit->startValue, BeatGrid(footerModel.globalValues()));
}

void ParameterPanel::commitFooterInlineValueEdit(const juce::String& text) {
    if (!inlineEdit)
        return;
    const auto [id, startValue, loop] = *inlineEdit;
    // Only a loop's parameter is tied to the loop it was typed for. A global value is still
    // applied after another loop has been selected.
    if (isLoopParameter(id) && loop != footerModel.selectedLoop())
        return cancelFooterInlineValueEdit();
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
    // Stores the new text and compares the old one with it, so an unchanged footer costs no
    // repaint.
    if (std::exchange(shownText, text) != text)
        owner.repaintPanel();
}

} // namespace vorn::panel
