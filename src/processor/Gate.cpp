/*
 * Guards the engine with the callback lock and publishes a view of its state. Each Hold applies
 * waiting control commands on entry, and the outermost one brings the control stage up to date and
 * publishes as it ends.
 */
#include "processor/Gate.h"

#include "processor/control/ControlStage.h"

namespace vorn {

Gate::Gate(const juce::CriticalSection& lock, Engine& loopEngine, LoopSlots& loopSlots,
           RecordingControl& recordingControl, ControlStage& stage)
    : callbackLock(lock), engine(loopEngine), slots(loopSlots), recording(recordingControl), controlStage(stage) {}

Gate::Hold::Hold(Gate& gate) : owner(gate), lock(gate.callbackLock) {
    // The lock member is already held here, so depth needs no atomic.
    ++owner.depth;
    owner.controlStage.drainControlCommands();
}

Gate::Hold::~Hold() {
    // An inner hold leaves publishing to the outermost. The lock member is released after this
    // body, so the steps below still run under it.
    if (--owner.depth > 0)
        return;
    owner.controlStage.followEngineWindows();
    owner.controlStage.drainControlCommands();
    owner.publishView();
}

void Gate::publishView() {
    views.publish([this](PerformanceView& view) {
        view.timelineSample = engine.timelineSample();
        view.loops.resize(slots.size());
        // Walks in step with the slots, so the entry at an index describes the slot at that index.
        LoopView* loop = view.loops.begin();
        for (const LoopSlot& slot : slots) {
            const LoopLayout layout = engine.getLoopLayout(slot.handle).value;
            loop->handle = slot.handle;
            loop->loopNumber = slot.loopNumber;
            loop->snapshot = engine.getLoopSnapshot(slot.handle).value;
            // Frames to seconds: frame 96000 at a rate of 48000 is 2.0.
            loop->windowSeconds = {layout.nextWindow.start / layout.sampleRate,
                                   layout.nextWindow.end / layout.sampleRate};
            loop->ownPlaybackRate = layout.playbackRate;
            loop->pendingRecordStart = slot.pendingRecordStart.has_value();
            loop->audioId = slot.audio->id();
            engine.getLoopPlayheads(slot.handle, loop->playheads);
            ++loop;
        }
    });
}

} // namespace vorn
