#pragma once

#include "engine/Engine.h"
#include "processor/loops/LoopList.h"

namespace vorn {

/// One loop, as displays show it. Its parameters are in the mailbox's published state.
struct LoopView {
    VoiceHandle handle;
    int loopNumber = 0;
    LoopSnapshot snapshot;
    Engine::Bounds windowSeconds;    ///< With any change that is queued for the next block.
    double ownPlaybackRate = 1.0;    ///< As last set: without the base rate, glide or tape stop.
    bool pendingRecordStart = false; ///< Armed, and waiting for the threshold.
    std::uint64_t audioId = 0;       ///< For LoopAudioStore::find.
    PlayheadList playheads;
};

/// Every loop as of the end of the last block, or of the last pass through the gate.
struct PerformanceView {
    LoopList<LoopView> loops;
    std::uint64_t timelineSample = 0; ///< Stands still while the host sends no audio.
};

} // namespace vorn
