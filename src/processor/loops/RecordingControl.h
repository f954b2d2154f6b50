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

    /// How many of the next frames can be rendered before the chain must act, at most `limit`. Rendered in stretches of
    /// this length, each followed by `handOverChainAfter`, a chained take ends in the frame in which its loop wraps,
    /// and the next begins in the input frame that lets it follow on.
    std::uint32_t framesBeforeChainHandOver(std::uint32_t limit);
    void handOverChainAfter(std::uint32_t renderedFrames);

    /// After rendering: hands the chain on when its loop has wrapped.
    void drainEngineEventsForRecordChain();

    /// After a change of the loop set: ends a chain whose loop is gone.
    void refreshRecordChainLoopOrder();

private:
    bool armOrStartManualRecording(LoopSlot& slot);
    bool startRecordChain(LoopSlot& slot);
    bool runChainOn(const LoopSlot& slot);
    struct ChainEvents {
        bool wrapped = false;
        bool stopped = false;
    };
    ChainEvents drainEvents(bool takeBeganThisStretch);
    const LoopSlot* nextChainSlot() const;
    /// When the next take, whose write lags its head by `nextLatency`, begins, if the current loop, whose write lags by
    /// `latency`, wraps as `wrap` says.
    void planNextChainTake(const std::optional<WrapAhead>& wrap, double latency, double nextLatency);
    void endChainTake();
    void beginNextChainTake();
    /// Forgets the next take that was planned, and whether the current one has ended.
    void forgetChainHandOver();
    void endChain();
    void truncateToTake(const LoopSlot& slot, const LoopSnapshot& atStop);

    Engine& engine;
    LoopSlots& slots;
    bool recordChainEnabled = false;
    bool autoTruncationEnabled = false;
    double recordThresholdDb = kRecordThresholdOffDb;
    /// The take that the chain records ends in the frame in which its loop wraps. The next loop's take begins so that
    /// its write lays, where its head begins, the input that follows what the current take lays at its window's edge:
    /// before that wrap, when the next write lags further behind its head, or after it.
    std::optional<VoiceHandle> recordChainCurrentLoop;
    /// The chain's take has begun, and no frame of it has been rendered yet.
    bool isChainTakeUnrendered = false;
    /// The current loop has wrapped, and the next take has yet to begin.
    bool isChainTakeOver = false;
    /// The next take, once it has begun while the current one runs on.
    std::optional<VoiceHandle> nextChainLoop;
    /// Once the current take's end is in sight: how many frames before the next begins.
    std::optional<std::uint32_t> framesBeforeNextChainTake;
};

} // namespace vorn
