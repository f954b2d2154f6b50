#pragma once

#include "grid/GridLayout.h"

#include <juce_core/juce_core.h>

#include <span>
#include <vector>

namespace vorn::monome {

struct MonomeQueuedEvent {
    GridKey key;
    bool pressed = false;
    int tile = 0;
    double timeSeconds = 0.0;
};

/// Carries keys from the grid worker to the audio thread. It has no bound, since a lost release is a stuck note: the
/// worker does all the growing, and the audio thread only swaps two lists.
class KeyQueue {
public:
    /// Grid worker.
    void push(const MonomeQueuedEvent& event) {
        const juce::SpinLock::ScopedLockType lock(mutex);
        waiting.push_back(event);
    }

    /// Audio thread. The keys that have yet to be dropped. Never waits: should the worker be adding a key just now, the
    /// new ones come with the next block.
    std::span<const MonomeQueuedEvent> pending() {
        if (dropped == taken.size()) {
            taken.clear();
            dropped = 0;
            if (const juce::SpinLock::ScopedTryLockType lock(mutex); lock.isLocked())
                taken.swap(waiting);
        }
        return std::span(taken).subspan(dropped);
    }

    /// Audio thread. Drops the first of the pending keys.
    void drop(std::size_t count) { dropped += count; }

private:
    juce::SpinLock mutex;
    std::vector<MonomeQueuedEvent> waiting;
    std::vector<MonomeQueuedEvent> taken;
    std::size_t dropped = 0;
};

} // namespace vorn::monome
