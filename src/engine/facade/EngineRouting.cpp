/*
 * Sets and reads how much of the main input and of other loops feeds into a loop, now or at a
 * given sample time. The gains live in the routing table, keyed by voice id, and nothing is
 * written to the voices themselves. Handles are checked first, in pairs where two loops are
 * involved, because the table is given bare ids.
 */
#include "engine/Engine.h"

#include "engine/facade/EngineCore.h"

namespace vorn {

Status Engine::setMainInputGain(VoiceHandle handle, double left, double right) {
    return withLoop(handle, [&](EngineLoop& loop) { return core->routing.setMainInputGain(loop.id(), left, right); });
}

Result<StereoGain> Engine::getMainInputGain(VoiceHandle handle) const {
    return queryLoop(handle,
                     [this](const EngineLoop& loop) { return core->routing.getMainInputGain(loop.id()).value; });
}

// The destination comes first. Both handles have the same type, so the compiler won't notice a
// swap.
Status Engine::setLoopRouteGain(VoiceHandle destination, VoiceHandle source, double left, double right) {
    const Status status = checkHandles(destination, source);
    return status.ok() ? core->routing.setLoopRouteGain(destination.voiceId, source.voiceId, left, right) : status;
}

Result<StereoGain> Engine::getLoopRouteGain(VoiceHandle destination, VoiceHandle source) const {
    if (const Status status = checkHandles(destination, source); !status.ok())
        return {status};
    return core->routing.getLoopRouteGain(destination.voiceId, source.voiceId);
}

// The same route gain as setLoopRouteGain, but with the source first; the arguments are turned
// round before they are passed on.
Status Engine::setLoopInputGain(VoiceHandle source, VoiceHandle destination, double left, double right) {
    return setLoopRouteGain(destination, source, left, right);
}

Result<StereoGain> Engine::getLoopInputGain(VoiceHandle source, VoiceHandle destination) const {
    return getLoopRouteGain(destination, source);
}

Status Engine::clearInputRouting(VoiceHandle handle) {
    return withLoop(handle, [this](EngineLoop& loop) { return core->routing.clearInputsOf(loop.id()); });
}

// Clears the gains of the whole table, not those of one loop. No handle is checked, so the core
// has to be tested here.
Status Engine::clearInputRouting() {
    return core ? core->routing.clearAllGains() : StatusCode::InvalidState;
}

// Handed to the routing directly, without enqueueScheduledCommand, which carries the playback,
// record and window changes.
Status Engine::scheduleMainInputGainChange(VoiceHandle handle, std::uint64_t sampleTime, double left, double right) {
    return withLoop(handle, [&](EngineLoop& loop) {
        return core->routing.scheduleMainInputGainChange(loop.id(), sampleTime, left, right);
    });
}

Status Engine::scheduleLoopRouteGainChange(VoiceHandle destination, VoiceHandle source, std::uint64_t sampleTime,
                                           double left, double right) {
    if (const Status status = checkHandles(destination, source); !status.ok())
        return status;
    return core->routing.scheduleLoopRouteGainChange(destination.voiceId, source.voiceId, sampleTime, left, right);
}

} // namespace vorn
