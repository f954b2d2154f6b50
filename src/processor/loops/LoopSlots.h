#pragma once

#include "processor/control/ControlState.h"
#include "processor/loops/LoopAudio.h"
#include "processor/loops/LoopList.h"

#include <memory>
#include <optional>

namespace vorn {

enum class PendingRecordStartKind : std::uint8_t { Manual, RecordChain };

/// Where a continuous recording began, for automatic truncation.
struct RecordingStartSession {
    double startPositionSeconds = 0.0;
    std::uint64_t startWrapCount = 0;
    bool forward = true;
};

/// All that the audio thread knows of a loop outside the engine, so that removing the slot forgets the loop.
struct LoopSlot {
    VoiceHandle handle;
    int loopNumber = 0;
    std::shared_ptr<LoopAudio> audio{};
    LoopUiSnapshot applied{};        ///< What the engine was last given.
    double appliedFadeSeconds = 0.0; ///< The fade time, as the window's length limits it.
    std::optional<double> lastLfoWindowMoveSeconds{};
    std::optional<PendingRecordStartKind> pendingRecordStart{}; ///< Armed, and waiting for the threshold.
    std::optional<RecordingStartSession> recordingStart{};
};

/// Audio thread, or inside the gate.
using LoopSlots = LoopList<LoopSlot>;

} // namespace vorn
