/*
 * Each movement stores pan and volume in the loop's control state, switches their LFOs off and
 * reports to the host. Releasing resumes the LFOs that were running and closes the gestures; it
 * happens after 0.2 seconds without movement, when another loop is moved, or on destruction.
 */
#include "panel/PanVolumeDrag.h"

#include "panel/ParameterEdit.h"

namespace vorn::panel {
namespace {

constexpr double kIdleSeconds = 0.2;

} // namespace

PanVolumeDrag::PanVolumeDrag(const Gate& engineGate, ControlMailbox& controlMailbox, HostReporter& hostReporter,
                             const WallClock& wallClock)
    : gate(engineGate), mailbox(controlMailbox), host(hostReporter), clock(wallClock) {}

void PanVolumeDrag::move(VoiceHandle loop, double pan, double volumeDb) {
    if (loop != draggedLoop)
        end();
    draggedLoop = loop;
    lastUpdateSeconds = clock();
    set(panAxis, pan);
    set(volumeAxis, volumeDb);
}

void PanVolumeDrag::endIfIdle() {
    if (clock() - lastUpdateSeconds >= kIdleSeconds)
        end();
}

void PanVolumeDrag::set(Axis& axis, double value) {
    // NaN has no place in a range, so it is replaced by 0 before it can reach the control state.
    const double limited = std::isnan(value) ? 0.0 : clampToRange(value, parameterSpec(axis.id).range);
    editLoopParameter(gate, mailbox, *draggedLoop, axis.id, [&](EditedParameter& parameter) {
        // Accumulates because the first movement switches the LFO off: the second one already
        // reads it as disabled, and plain assignment would forget to resume it.
        axis.lfoWasEnabled |= parameter.lfo.enabled;
        parameter.value = limited;
        maybeAutoExpandDisabledLfoBounds(parameter);
        parameter.lfo.enabled = false;
    });
    // Opened before the report, whose own gesture then only nests inside this one.
    if (!axis.gesture)
        axis.gesture.emplace(host, axis.id);
    host.notifyHostLoopAutomationFromUi(axis.id, limited);
}

void PanVolumeDrag::release(Axis& axis) {
    if (std::exchange(axis.lfoWasEnabled, false))
        editLoopParameter(gate, mailbox, *draggedLoop, axis.id,
                          [nowSeconds = clock()](EditedParameter& parameter) { resumeLfo(parameter, nowSeconds); });
    axis.gesture.reset();
}

void PanVolumeDrag::end() {
    // Both releases edit the loop through `draggedLoop`, so it is cleared last.
    release(panAxis);
    release(volumeAxis);
    draggedLoop.reset();
}

} // namespace vorn::panel
