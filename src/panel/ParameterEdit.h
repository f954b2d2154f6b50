#pragma once

#include "panel/rules/LfoRules.h"
#include "processor/Gate.h"
#include "processor/control/ControlMailbox.h"

namespace vorn::panel {

/// The length of a loop's buffer, or a minute when the loop is gone.
inline double loopAllocationSeconds(const Gate& gate, VoiceHandle loop) {
    const auto view = gate.view();
    const LoopView* found = view->loops.find(loop);
    return found ? std::max(found->snapshot.bufferSeconds, kMinLoopLengthSeconds) : kDefaultLoopLengthSeconds;
}

/// Calls `edit(EditedParameter&)` on one of a loop's parameters in the newest control state, and changes nothing else
/// there. False when the loop is gone. The audio thread may be waiting meanwhile, so `edit` only computes.
template <typename Edit>
bool editLoopParameter(const Gate& gate, ControlMailbox& mailbox, VoiceHandle loop, ParameterId id, Edit&& edit) {
    const double allocationSeconds = loopAllocationSeconds(gate, loop);
    const std::optional<int> source = routeSourceLoopNumber(mailbox.published()->loops, loop, id);
    return mailbox.editLoopControlState(loop, [&](RuntimeLoopControlState& state) {
        EditedParameter parameter{id, loopParameterValue(state.params, id, source),
                                  loopParameterRange(id, state.params, allocationSeconds), state.lfos[id]};
        edit(parameter);
        setLoopParameterValue(state.params, id, parameter.value, source);
    });
}

/// The same for a global parameter other than the preset and the Global LFO switch.
template <typename Edit>
void editGlobalParameter(ControlMailbox& mailbox, ParameterId id, Edit&& edit) {
    const control::GlobalParameterSpec& spec = globalParameterSpec(id);
    mailbox.editGlobalControlState([&](RuntimeGlobalControlState& state) {
        EditedParameter parameter{id, spec.field.get(state.values), spec.range, state.lfos[id]};
        edit(parameter);
        spec.field.set(state.values, parameter.value);
    });
}

} // namespace vorn::panel
