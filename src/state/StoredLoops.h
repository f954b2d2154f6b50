#pragma once

#include "processor/loops/LoopCapture.h"
#include "processor/loops/NewLoop.h"

#include <bitset>
#include <optional>
#include <vector>

/// What the host's state and the session archives have in common.
namespace vorn {

/// Every loop as of one moment. `alsoInsideGate` runs in the same hold.
template <typename Action>
std::vector<LoopCapture> captureAllLoops(Gate& gate, Action&& alsoInsideGate) {
    std::vector<LoopCapture> captures;
    captures.reserve(kMaxLoops);
    const auto hold = gate.hold();
    for (const LoopSlot& slot : hold.slots())
        captures.push_back(LoopCapture::of(hold, slot));
    alsoInsideGate();
    return captures;
}

/// Numbers the loops of a file as they are read: each keeps its own where that is free, else gets the lowest free one.
class StoredLoopNumbers {
public:
    bool allTaken() const { return taken.all(); }
    /// Some number must be free.
    int take(int wanted);

private:
    std::bitset<kMaxLoops> taken;
};

/// The loop to make of decoded audio and the bounds of a whole dump. The formats cannot say that a loop is empty, so
/// silence is taken to mean it, and such a loop can be lengthened again.
NewLoop restoredLoop(std::shared_ptr<LoopAudio> audio, const LoopDumpData& dump, int loopNumber);

} // namespace vorn
