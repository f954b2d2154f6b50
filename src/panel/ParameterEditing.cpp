/*
 * Value changes and LFO changes both end in a callback that runs on a single parameter inside the
 * mailbox's edit, for the selected loop or the global state. Value changes also clamp and round
 * what they store, then tell the host. The Global LFO switch bypasses this path: it lives in the
 * footer model and acts on the pan and volume LFOs of the published loops.
 */
#include "panel/ParameterEditing.h"

#include "panel/ParameterEdit.h"
#include "panel/rules/Stepping.h"
#include "processor/control/BeatGrid.h"

namespace vorn::panel {
namespace {

// Limits first, then rounds to the form the parameter is kept in. The two roundings differ on
// halves: in the default rounding mode nearbyint takes 60.5 to the even 60, while round takes a
// tempo of 120.5 to 121.
double asStored(ParameterId id, double unlimitedValue, ParameterRange range, const BeatGrid& grid) {
    const double value = clampToRange(unlimitedValue, range);
    switch (id) {
    case ParameterId::ResetEvery:
        return grid.quantizeResetEverySeconds(value);
    case ParameterId::RecordKeepFrequency:
        return clampRecordKeepFilterCutoffHz(value);
    case ParameterId::BassFrequency:
        return std::nearbyint(value);
    case ParameterId::QuantizeBpm:
        return std::round(value);
    default:
        return value;
    }
}

} // namespace

ParameterEditing::ParameterEditing(const Gate& engineGate, ControlMailbox& controlMailbox, FooterModel& footerModel,
                                   HostReporter& hostReporter, const WallClock& wallClock)
    : gate(engineGate), mailbox(controlMailbox), footer(footerModel), host(hostReporter), clock(wallClock) {}

void ParameterEditing::setParameterValue(ParameterId id, double value) {
    changeValue(id, [value](double, ParameterRange) { return value; });
}

void ParameterEditing::adjustParameter(ParameterId id, double delta) {
    // Read before the edit begins, as the callback should only compute while the audio thread may
    // be waiting.
    const RuntimeGlobalUiState global = footer.globalValues();
    changeValue(id, [&](double value, ParameterRange range) { return steppedValue(id, value, delta, range, global); });
}

void ParameterEditing::toggleLfo(ParameterId id) {
    if (!hasLfo(id))
        return;
    edit(id, [this, nowSeconds = clock()](EditedParameter& parameter) {
        if (parameter.lfo.enabled)
            parameter.lfo.enabled = false;
        else
            switchLfoOn(parameter, nowSeconds, random);
    });
}

void ParameterEditing::adjustParameterLfo(ParameterId id, LfoAdjustTarget target, double delta) {
    edit(id,
         [&, nowSeconds = clock()](EditedParameter& parameter) { adjustLfo(parameter, target, delta, nowSeconds); });
}

// False means that nothing was stored: a loop parameter was asked for with no loop selected, or
// the loop has gone.
bool ParameterEditing::edit(ParameterId id, const Edit& change) {
    if (!isLoopParameter(id)) {
        editGlobalParameter(mailbox, id, change);
        return true;
    }
    const std::optional<VoiceHandle> loop = footer.selectedLoop();
    return loop && editLoopParameter(gate, mailbox, *loop, id, change);
}

void ParameterEditing::changeValue(ParameterId id, const std::function<double(double, ParameterRange)>& newValue) {
    if (id == ParameterId::GlobalLfo) {
        // The switch goes through the same value functions as other parameters, so on and off are
        // numbers here and 0.5 or more counts as on.
        const bool enabled = newValue(footer.globalLfoEnabled, parameterSpec(id).range) >= 0.5;
        // Acts only on a real change, so setting the switch to the state it already has leaves
        // alone any LFO that was toggled individually since.
        if (std::exchange(footer.globalLfoEnabled, enabled) != enabled)
            setPanVolumeLfoForAllLoops(enabled);
        return;
    }
    const BeatGrid grid(footer.globalValues());
    const bool stored = edit(id, [&](EditedParameter& parameter) {
        parameter.value = asStored(id, newValue(parameter.value, parameter.range), parameter.range, grid);
        maybeAutoExpandDisabledLfoBounds(parameter);
    });
    // The value is read back through the footer, so the host hears the limited and rounded value,
    // not the one asked for.
    if (stored)
        host.notifyHostLoopAutomationFromUi(id, footer.parameterValue(id));
}

void ParameterEditing::setPanVolumeLfoForAllLoops(bool enabled) {
    // The clock is read once, when the lambda is made, so all the LFOs switched on here get the
    // same start time.
    const auto throwSwitch = [this, enabled, nowSeconds = clock()](EditedParameter& parameter) {
        if (enabled)
            switchLfoOn(parameter, nowSeconds, random);
        else
            parameter.lfo.enabled = false;
    };
    const auto state = mailbox.published();
    // The list comes from the published state, while each edit applies to the newest one; a loop
    // that has gone in between makes its edit return false and is passed over.
    for (const LoopControlEntry& loop : state->loops)
        for (const ParameterId id : {ParameterId::Pan, ParameterId::Volume})
            editLoopParameter(gate, mailbox, loop.handle, id, throwSwitch);
}

} // namespace vorn::panel
