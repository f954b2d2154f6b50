#pragma once

#include "grid/GridState.h"
#include "grid/KeyQueue.h"
#include "processor/loops/LoopSet.h"

namespace vorn::monome {

/// The page that a held corner key spreads over the whole grid, to choose, create or delete its tile's loop.
/// Audio thread.
class AssignPage {
public:
    AssignPage(GridState& gridState, const Engine& loopEngine, const LoopSlots& loopSlots, LoopSet& loopSet,
               ControlMailbox& controls);

    void beginHold(const MonomeQueuedEvent& cornerPress);

    /// For a key of the page. False when the key creates a loop whose buffer is still being readied: it is to be tried
    /// again. A loop that cannot be made is given up at once, and changes nothing.
    [[nodiscard]] bool handleKey(const MonomeQueuedEvent& event, GridSize size, double nowSeconds);

    /// Deletes the loop whose countdown has run out, if any.
    void runCountdown(double nowSeconds);

private:
    struct CycleCounter {
        GridKey key;
        std::size_t presses;
    };

    bool pressLoopNumber(int loopNumber, double pressSeconds, double nowSeconds);
    void pressMarker(GridKey key, GridSize size);
    std::size_t countPress(GridKey key);
    void choose(const LoopSlot& slot);

    GridState& state;
    const Engine& engine;
    const LoopSlots& slots;
    LoopSet& loops;
    ControlMailbox& mailbox;
    std::vector<CycleCounter> cycleCounters;
    std::optional<double> waitingForBufferSinceSeconds;
};

} // namespace vorn::monome
