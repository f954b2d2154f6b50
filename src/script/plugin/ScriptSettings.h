#pragma once

#include "engine/Status.h"
#include "engine/VoiceHandle.h"
#include "script/HostRecords.h"

namespace vorn {
class ControlMailbox;
class Gate;
struct RuntimeLoopControlState;
} // namespace vorn

namespace zelk {

/// What scripts' options mean to the instrument. Values go into the control state, where they are heard, shown and
/// saved like the performer's own; what that has no place for goes straight to the engine. A `shadow` holds the
/// settings as scripts read them back. Any thread but the audio thread.
class ScriptSettings {
public:
    ScriptSettings(vorn::Gate& engineGate, vorn::ControlMailbox& controlMailbox);

    /// Both apply the fields in their order, up to the first that is refused. A slew counts for a value beside it.
    vorn::Status applyLoopProps(vorn::VoiceHandle loop, const LoopProps& props, LoopSpec& shadow);
    vorn::Status applyEngineProps(const EngineProps& props, EngineState& shadow);

    /// Refuses, before a loop is made for them, the options that `setUpNewLoop` would refuse on a default loop.
    static vorn::Status checkNewLoop(const LoopProps& options);

    /// The loop starts at its values: it does not glide there from the defaults.
    vorn::Status setUpNewLoop(vorn::VoiceHandle loop, const LoopProps& options, LoopSpec& shadow);

    /// Gives a duplicate what duplication leaves out: its source's LFOs and slews.
    void setUpCopy(vorn::VoiceHandle copy, vorn::VoiceHandle source, const LoopSpec& shadow);

    /// What scripts read of a loop before they have set anything.
    static LoopSpec freshShadow(const vorn::RuntimeLoopControlState& state);
    /// Takes into `shadow` the values that the loop plays now, whoever set them: a script, the window or the host. Its
    /// slews stay the script's own.
    static void readInForce(const vorn::RuntimeLoopControlState& state, LoopSpec& shadow);

private:
    vorn::Gate& gate;
    vorn::ControlMailbox& mailbox;
};

} // namespace zelk
