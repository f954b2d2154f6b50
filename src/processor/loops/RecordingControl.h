#pragma once

#include "engine/Engine.h"
#include "processor/loops/LoopSlots.h"

#include <optional>

namespace vorn {

/// Decides when loops start recording: at once, at the input threshold, or one after another.
/// Audio thread, or inside the gate.
class RecordingControl {
public:
    RecordingControl(Engine& engine, LoopSlots& slots);

    /// The record key: disarms, stops, or starts as the threshold and the chain have it.
    bool toggleRecordingFromKeyboard(VoiceHandle loop);

    /// Starts now, whatever the threshold and the chain.
    bool startRecordingForLoop(VoiceHandle loop);

    /// Stops, and with automatic truncation trims the window to a take that has not wrapped.
    bool stopRecordingForLoopFromUser(VoiceHandle loop);

    /// Takes over the chain, truncation and threshold settings. Switching the chain off ends it.
    void setSettings(const RuntimeGlobalUiState& values);

    /// The input magnitude that armed loops wait for; empty when none is armed.
    std::optional<double> awaitedInputLevel() const;
    void triggerPendingRecordStarts();

    /// How many of the next frames can be rendered before the chain's loop may wrap, at most `limit`. Rendered in
    /// stretches of this length, each followed by `handOverChainIfWrapped`, the chain hands over at the wrap frame.
    std::uint32_t framesBeforeChainHandOver(std::uint32_t limit) const;
    void handOverChainIfWrapped();

    /// After rendering: hands the chain on when its loop has wrapped.
    void drainEngineEventsForRecordChain();

    /// After a change of the loop set: ends a chain whose loop is gone.
    void refreshRecordChainLoopOrder();

private:
    bool armOrStartManualRecording(LoopSlot& slot);
    bool startRecordChain(LoopSlot& slot);
    bool runChainOn(const LoopSlot& slot);
    void drainEvents(bool takeBeganThisStretch);
    void advanceChain();
    void endChain();
    void truncateToTake(const LoopSlot& slot, const LoopSnapshot& atStop);

    Engine& engine;
    LoopSlots& slots;
    bool recordChainEnabled = false;
    bool autoTruncationEnabled = false;
    double recordThresholdDb = kRecordThresholdOffDb;
    std::optional<VoiceHandle> recordChainCurrentLoop;
    /// The chain's take has begun, and no frame of it has been rendered yet.
    bool isChainTakeUnrendered = false;
};

} // namespace vorn
