/*
 * Answers the footer's questions by reading the published control state afresh on each call,
 * together with the preset slots and the few values the panel holds itself. Whether a loop is
 * active decides which of two remembered rows counts as selected, and nearly everything else
 * follows from that parameter's id. Input routes and the tempo can become unavailable as the state
 * changes, so navigation skips them and ensureSelectedParameterVisible moves off them.
 */
#include "panel/FooterModel.h"

#include "panel/ParameterEdit.h"
#include "panel/rules/FooterRows.h"
#include "panel/rules/ValueText.h"

namespace vorn::panel {
namespace {

// The result points into `state`, so the caller must hold its published state for as long as it
// uses the pointer. Null means that no loop is active, or that the active handle is not among the
// loops.
const LoopControlEntry* activeEntry(const PublishedControlState& state) {
    return state.activeLoop ? state.loops.find(*state.activeLoop) : nullptr;
}

std::optional<int> sourceOfActiveLoop(const PublishedControlState& state, ParameterId id) {
    return state.activeLoop ? routeSourceLoopNumber(state.loops, *state.activeLoop, id) : std::nullopt;
}

// Returns a copy, with default parameters standing in when there is no active loop, so callers
// need no null check.
ImportLoopParams activeParams(const PublishedControlState& state) {
    const LoopControlEntry* loop = activeEntry(state);
    return loop ? loop->state.params : ImportLoopParams{};
}

} // namespace

FooterModel::FooterModel(const Gate& engineGate, const ControlMailbox& controlMailbox, const Presets& presetSlots,
                         const WallClock& wallClock)
    : gate(engineGate), mailbox(controlMailbox), presets(presetSlots), clock(wallClock) {}

std::optional<VoiceHandle> FooterModel::selectedLoop() const {
    return mailbox.published()->activeLoop;
}

// Each mode has its own row, so going from a loop to the global parameters and back finds the
// earlier loop row again.
ParameterId FooterModel::selectedParameterId() const {
    return isLoopMode() ? loopFooterParameterToParameterId(selectedLoopParameter)
                        : globalFooterParameterToParameterId(selectedGlobalParameter);
}

// Changes only the remembered row, never the mode: choosing a loop parameter while no loop is
// active shows once a loop becomes active.
void FooterModel::selectParameter(ParameterId id) {
    (isLoopParameter(id) ? selectedLoopParameter : selectedGlobalParameter) = footerRowOf(id);
}

void FooterModel::advanceSelectedParameter(int direction) {
    const ParameterId selected = selectedParameterId();
    const auto order = isLoopParameter(selected) ? loopFooterNavigationOrder() : globalFooterNavigationOrder();
    auto position = static_cast<std::size_t>(std::ranges::find(order, selected) - order.begin());
    // Going back adds size - 1 rather than subtracting 1, which would wrap the unsigned position:
    // with 5 rows, 0 becomes 4. The loop stops only at an available row, so the order must hold at
    // least one; it may be the row it started from.
    do
        position = (position + (direction < 0 ? order.size() - 1 : 1)) % order.size();
    while (!isAvailable(order[position]));
    selectParameter(order[position]);
}

bool FooterModel::isAvailable(ParameterId id) const {
    if (isInputRoute(id))
        return sourceOfActiveLoop(*mailbox.published(), id).has_value();
    return id != ParameterId::QuantizeBpm || BeatGrid(globalValues()).isOn();
}

// Both rows are checked whatever the mode, since the hidden one would otherwise come back
// unavailable when the mode changes.
void FooterModel::ensureSelectedParameterVisible() {
    if (!isAvailable(loopFooterParameterToParameterId(selectedLoopParameter)))
        selectParameter(ParameterId::Volume);
    if (!isAvailable(globalFooterParameterToParameterId(selectedGlobalParameter)))
        selectParameter(ParameterId::QuantizeResolution);
}

juce::String FooterModel::parameterName(ParameterId id) const {
    const juce::String label = parameterSpec(id).label;
    if (!isInputRoute(id))
        return label;
    // An input route is named after its source loop's number; without a source, the slot counted
    // from 1 takes its place, so slot 0 reads 1.
    return label + juce::String(sourceOfActiveLoop(*mailbox.published(), id).value_or(inputSlotOf(id) + 1));
}

double FooterModel::parameterValue(ParameterId id) const {
    // The preset and the Global LFO switch are not read from the published state, so they must be
    // answered before the lookups below.
    if (id == ParameterId::Preset)
        return presets.selectedPresetIndex();
    if (id == ParameterId::GlobalLfo)
        return globalLfoEnabled;
    const auto state = mailbox.published();
    if (isLoopParameter(id))
        return loopParameterValue(activeParams(*state), id, sourceOfActiveLoop(*state, id));
    return globalParameterSpec(id).field.get(state->global.values);
}

ParameterRange FooterModel::parameterRange(ParameterId id) const {
    // One published state serves both the parameters and the loop handle, so the range cannot mix
    // two different moments.
    const auto state = mailbox.published();
    return loopParameterRange(id, activeParams(*state),
                              loopAllocationSeconds(gate, state->activeLoop.value_or(VoiceHandle{})));
}

juce::String FooterModel::parameterValueText(ParameterId id, double value) const {
    // A preset's text is the selected slot's name, whatever `value` says.
    if (id == ParameterId::Preset)
        return presets.slot(presets.selectedPresetIndex()).name;
    return valueText(id, value, BeatGrid(globalValues()));
}

RuntimeLfoSlot FooterModel::lfo(ParameterId id) const {
    if (!hasLfo(id))
        return {};
    const auto state = mailbox.published();
    if (!isLoopParameter(id))
        return state->global.lfos[id];
    const LoopControlEntry* loop = activeEntry(*state);
    return loop ? loop->state.lfos[id] : RuntimeLfoSlot{};
}

RuntimeGlobalUiState FooterModel::globalValues() const {
    return mailbox.published()->global.values;
}

juce::String FooterModel::footerText() const {
    const ParameterId id = selectedParameterId();
    const RuntimeLfoSlot slot = lfo(id);
    const auto text = [&](double value) { return parameterValueText(id, value); };
    // A value still under the pointer takes precedence over the published one, so the text keeps
    // up with the hand. With the LFO on it is ignored, and the live value is computed from the
    // clock.
    if (!slot.enabled)
        return parameterName(id) + "\n" + text(valueUnderPointer.value_or(parameterValue(id)));
    return "[" + text(slot.min) + ", " + text(slot.max) + "]\n" + juce::String(slot.period, 2) + " sec\n" +
           parameterName(id) + ": " + text(slot.valueAt(clock()));
}

} // namespace vorn::panel
