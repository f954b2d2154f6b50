#pragma once

#include "processor/control/ControlState.h"
#include "support/Published.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <bitset>
#include <optional>

namespace vorn {

/// The newest control state, where every writer meets: the panel, scripts, the grid, the host and the LFOs.
///
/// A writer changes only the fields it means to change, in the one record that all others change too, so no edit can
/// undo another. An edit is published before the call returns, and reaches the engine with the next block or the next
/// pass through the gate. Every operation may be called from any thread, inside the gate or not, and none allocates.
class ControlMailbox {
public:
    /// The records themselves, for the control stage. Writers wait while one of these lives.
    class Access {
    public:
        explicit Access(ControlMailbox& mailbox) : owner(mailbox), lock(mailbox.mutex) {}

        PublishedControlState& state() { return owner.newest; }
        /// The loops edited since the last call, by voice id.
        std::bitset<kMaxLoops> takeEditedLoops();
        bool publish() { return owner.publishLocked(); }
        /// The loops with at least one LFO switched on, by voice id. Only edits switch one on or off.
        const std::bitset<kMaxLoops>& loopsWithLfos() const { return owner.loopsWithLfos; }

    private:
        ControlMailbox& owner;
        const juce::ScopedLock lock;
    };

    /// Takes no lock. Values that LFOs and the host move are up to 1/30 s old; everything else is current.
    Published<PublishedControlState>::Reference published() const { return snapshots.read(); }
    std::optional<RuntimeLoopControlState> getRuntimeLoopControlState(VoiceHandle loop) const;

    /// Calls `edit(RuntimeLoopControlState&)` on the loop's newest record, then limits its values. False when the loop
    /// is gone. The audio thread may be waiting meanwhile: `edit` only computes, and never enters the gate.
    template <typename Edit>
    bool editLoopControlState(VoiceHandle loop, Edit&& edit) {
        const juce::ScopedLock lock(mutex);
        LoopControlEntry* entry = newest.loops.find(loop);
        if (!entry)
            return false;
        const ImportLoopParams before = entry->state.params;
        edit(entry->state);
        commitLoopLocked(*entry, before);
        return true;
    }

    /// The same for the instrument, with `edit(RuntimeGlobalControlState&)`.
    template <typename Edit>
    void editGlobalControlState(Edit&& edit) {
        const juce::ScopedLock lock(mutex);
        const RuntimeGlobalUiState before = newest.global.values;
        edit(newest.global);
        commitGlobalLocked(before);
    }

    /// Replaces a loop's whole record. For loading; anything that a performer does is an edit.
    bool enqueueSetRuntimeLoopControlState(VoiceHandle loop, const RuntimeLoopControlState& state);

    /// A loop that does not exist leaves none active.
    void setActiveLoop(std::optional<VoiceHandle> loop);

    /// For the loop set, as loops come and go.
    void initializeRuntimeLoopControlState(VoiceHandle loop, int loopNumber, const ImportLoopParams& params);
    void clearRuntimeLoopControlState(VoiceHandle loop);

    bool hasPendingEdits() const { return hasEdits; }

private:
    void commitLoopLocked(LoopControlEntry& entry, const ImportLoopParams& before);
    void commitGlobalLocked(const RuntimeGlobalUiState& before);
    bool publishLocked();

    // A priority-inheriting mutex, not a spin lock: a writer that is pre-empted while it holds a spin lock would keep
    // the audio thread spinning for a whole time slice.
    juce::CriticalSection mutex;
    PublishedControlState newest;
    std::bitset<kMaxLoops> editedLoops;
    std::bitset<kMaxLoops> loopsWithLfos;
    std::atomic<bool> hasEdits{false};
    Published<PublishedControlState> snapshots;
};

} // namespace vorn
