#pragma once

#include "engine/Engine.h"
#include "processor/loops/LoopSlots.h"

#include <juce_core/juce_core.h>

#include <array>

namespace vorn {

struct LoopCommandBatch {
    const LoopUiSnapshot& values;
    bool movesWindow = false;
    /// For a loop that has just been made or loaded: everything is sent, and pan and volume jump. Otherwise only what
    /// has changed is sent, which leaves every other glide undisturbed.
    bool applyAll = false;
};

/// What the engine answered to each call of a batch.
struct LoopCommandReport {
    enum Call { Update, Window, Rate, Fade, PostRoll, FirstPlainValue, kCallCount = FirstPlainValue + 10 };

    bool ok() const;
    /// "update=0 loopWindow=1 ...". Allocates.
    juce::String describe() const;

    std::array<Status, kCallCount> statuses{};
};

/// Turns a loop's parameters into engine calls. Audio thread, or inside the gate.
class LoopControls {
public:
    LoopControls(Engine& engine, LoopSlots& slots);

    /// Makes every call even when one is refused, and notes all but the window in `slot.applied`.
    LoopCommandReport applyLoopCommandBatch(LoopSlot& slot, const LoopCommandBatch& batch);

    /// After a change of the loop set, since routes go by loop number.
    void rebuildAllLoopInputRoutingFromControlState();

private:
    Status applyWindow(VoiceHandle loop, const ImportLoopParams& params);
    void applyFade(LoopSlot& slot, const LoopCommandBatch& batch, LoopCommandReport& report);
    void applyLoopInputRoutingForHandle(VoiceHandle loop, const ImportLoopParams& params);

    Engine& engine;
    LoopSlots& slots;
};

/// A level as the engine takes it: minus infinity for silence.
double toEngineDb(double db);

} // namespace vorn
