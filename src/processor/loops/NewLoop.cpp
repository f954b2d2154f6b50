/*
 * Turns the outcome of making a loop into short texts, where engine and dump failures also carry
 * the engine's status by name and number.
 */
#include "processor/loops/NewLoop.h"

namespace vorn {

juce::String LoopCreation::reason() const {
    const juce::String status =
        juce::String(" status=") + statusName(engineStatus.code) + " (" + juce::String(int(engineStatus.code)) + ")";
    switch (failure) {
    case Failure::NoFreeLoopNumber:
        return "no-free-loop-number";
    case Failure::InvalidLoopNumber:
        return "invalid-loop-number";
    case Failure::LoopNumberInUse:
        return "loop-number-in-use";
    case Failure::Engine:
        // `InvalidState` gets a text of its own, without the status.
        return engineStatus == StatusCode::InvalidState ? "engine-not-ready" : "engine.createLoop" + status;
    case Failure::Dump:
        return "engine.loadLoopDump" + status;
    case Failure::Params:
        return paramsReport.describe();
    case Failure::None:
        break;
    }
    return {};
}

const char* statusName(StatusCode code) {
    // The order must match the values of `StatusCode`, which index this table; a code beyond its
    // end gives "unknown_status".
    constexpr const char* kNames[] = {"ok",           "invalid_argument", "invalid_voice_id", "capacity_exceeded",
                                      "null_pointer", "queue_overflow",   "invalid_state"};
    const auto index = static_cast<std::size_t>(code);
    return index < std::size(kNames) ? kNames[index] : "unknown_status";
}

} // namespace vorn
