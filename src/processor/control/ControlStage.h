#pragma once

#include "engine/Engine.h"
#include "processor/control/ControlMailbox.h"
#include "processor/control/ControlProfile.h"
#include "processor/control/LoopControls.h"
#include "processor/loops/LoopSlots.h"

#include <optional>

namespace vorn {

class HostParameters;
class RecordingControl;

/// Keeps the engine and the control state in step, in both directions. Audio thread, or inside the gate.
class ControlStage {
public:
    ControlStage(Engine& engine, LoopSlots& slots, ControlMailbox& mailbox, LoopControls& loopControls,
                 RecordingControl& recording);

    void setProfile(ControlProfile newProfile) { profile = newProfile; }

    /// Sends the edits in the mailbox to the engine. Costs one flag check when there are none.
    void drainControlCommands();

    /// Once a block: host automation and the LFOs, on top of the edits.
    void modulate(HostParameters& host, double nowSeconds);

    /// Takes windows that were given to the engine directly (a slice, a truncation, a script) into the control state.
    void followEngineWindows();

private:
    void applyLoop(LoopSlot& slot, RuntimeLoopControlState& state, std::optional<double> lfoSeconds);
    bool mayLfoMoveWindow(const LoopSlot& slot, const ImportLoopParams& params, double nowSeconds) const;
    void applyRuntimeGlobalControlState(const RuntimeGlobalUiState& values);

    Engine& engine;
    LoopSlots& slots;
    ControlMailbox& mailbox;
    LoopControls& loopControls;
    RecordingControl& recording;
    ControlProfile profile;
    std::optional<RuntimeGlobalUiState> appliedGlobals;
    bool snapshotDirty = false;
    double nextSnapshotPublishSeconds = 0.0;
};

} // namespace vorn
