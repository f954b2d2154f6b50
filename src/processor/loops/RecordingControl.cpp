#include "processor/loops/RecordingControl.h"

#include "engine/ParameterRanges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vorn {
namespace {

constexpr double kSlowestMovingRate = 1e-6;

std::uint64_t framesOfOnePass(const LoopLayout& layout, double headRate) {
    const double speed = std::abs(headRate) > kSlowestMovingRate ? std::abs(headRate) : 1.0;
    return static_cast<std::uint64_t>(std::max(1.0, std::round(layout.nextWindow.length() / speed)));
}

} // namespace

RecordingControl::RecordingControl(Engine& loopEngine, LoopSlots& loopSlots) : engine(loopEngine), slots(loopSlots) {}

bool RecordingControl::toggleRecordingFromKeyboard(VoiceHandle loop) {
    LoopSlot* slot = slots.find(loop);
    if (!slot)
        return false;
    if (slot->pendingRecordStart) {
        slot->pendingRecordStart.reset();
        return true;
    }
    if (engine.getRecordingMode(loop).value)
        return stopRecordingForLoopFromUser(loop);
    return recordChainEnabled ? startRecordChain(*slot) : armOrStartManualRecording(*slot);
}

bool RecordingControl::startRecordingForLoop(VoiceHandle loop) {
    LoopSlot* slot = slots.find(loop);
    if (!slot)
        return false;
    slot->pendingRecordStart.reset();
    slot->recordingStart.reset();

    const ImportLoopParams& params = slot->applied.params;
    const LoopSnapshot snapshot = engine.getLoopSnapshot(loop).value;
    const LoopLayout layout = engine.getLoopLayout(loop).value;
    // The head's own rate is still on its way while a change of rate glides or the tape starts.
    const double headRate = clampPlaybackRate(layout.playbackRate * layout.basePlaybackRate);
    engine.setPostRollDurationSeconds(loop, std::max(params.fadeTimeSeconds, 0.0));
    if (params.recordMode > 0) {
        engine.setRecordMode(loop, RecordMode::FixedSpan);
        engine.setRecordOnceSpanFrames(loop, framesOfOnePass(layout, headRate));
    } else {
        engine.setRecordMode(loop, RecordMode::Continuous);
        slot->recordingStart = {snapshot.positionSeconds, engine.getLoopWrapCount(loop).value, headRate > 0.0};
    }
    return engine.commandLoop(loop, Engine::LoopCommand::PlayAndRecordOn).ok();
}

bool RecordingControl::stopRecordingForLoopFromUser(VoiceHandle loop) {
    LoopSlot* slot = slots.find(loop);
    const LoopSnapshot atStop = engine.getLoopSnapshot(loop).value;
    if (!slot || !engine.commandLoop(loop, Engine::LoopCommand::RecordOff).ok())
        return false;
    if (recordChainCurrentLoop == loop)
        endChain();
    if (autoTruncationEnabled && atStop.isRecording)
        truncateToTake(*slot, atStop);
    slot->recordingStart.reset();
    return true;
}

void RecordingControl::setSettings(const RuntimeGlobalUiState& values) {
    recordChainEnabled = values.recordChainEnabled;
    autoTruncationEnabled = values.autoTruncationEnabled;
    recordThresholdDb = values.recordThresholdDb;
    engine.setRecordChainEnabled(recordChainEnabled);
    if (!recordChainEnabled)
        endChain();
}

std::optional<double> RecordingControl::awaitedInputLevel() const {
    if (std::ranges::none_of(slots, [](const LoopSlot& slot) { return slot.pendingRecordStart.has_value(); }))
        return std::nullopt;
    return waitsForInput(recordThresholdDb) ? Engine::dbToAmplitude(recordThresholdDb) : 0.0;
}

void RecordingControl::triggerPendingRecordStarts() {
    // A wrap from before the chain starts must not end its first take.
    drainEngineEventsForRecordChain();
    for (LoopSlot& slot : slots) {
        if (slot.pendingRecordStart == PendingRecordStartKind::RecordChain)
            runChainOn(slot);
        else if (slot.pendingRecordStart)
            startRecordingForLoop(slot.handle);
    }
}

std::uint32_t RecordingControl::framesBeforeChainHandOver(std::uint32_t limit) const {
    if (!recordChainCurrentLoop)
        return limit;
    const Result<std::uint32_t> frames = engine.getFramesUntilLoopWraps(*recordChainCurrentLoop, limit);
    return frames.ok() ? frames.value : limit;
}

void RecordingControl::handOverChainIfWrapped() {
    if (recordChainCurrentLoop)
        drainEvents(std::exchange(isChainTakeUnrendered, false));
}

void RecordingControl::drainEngineEventsForRecordChain() {
    drainEvents(false);
}

void RecordingControl::drainEvents(bool takeBeganThisStretch) {
    const auto isOfCurrentLoop = [this](const EventRecord& event, EventType type) {
        return event.type == type && recordChainCurrentLoop && event.voiceId == recordChainCurrentLoop->voiceId;
    };
    // A head that stands on the edge it is leaving, as a reverse head at the window's start does, wraps on the take's
    // first frame: the pass it begins is the take, and its wrap does not end it.
    const auto endsTake = [&](const EventRecord& event) {
        return isOfCurrentLoop(event, EventType::LoopWrapped) && !(takeBeganThisStretch && event.frameOffset == 0);
    };
    std::array<EventRecord, 64> events;
    bool takeEnded = false;
    bool takeStopped = false;
    for (std::size_t count = events.size(); count == events.size();) {
        count = engine.popEvents(events.data(), events.size()).value;
        for (const EventRecord& event : std::span(events).first(count)) {
            takeEnded |= endsTake(event);
            takeStopped |= isOfCurrentLoop(event, EventType::RecordStopping);
        }
    }
    if (takeEnded)
        advanceChain();
    // A loop that stops playing ends its pass as the record key would, and so the chain.
    else if (takeStopped && !engine.getPlaybackEnabled(*recordChainCurrentLoop).value)
        endChain();
}

void RecordingControl::refreshRecordChainLoopOrder() {
    if (recordChainCurrentLoop && !slots.find(*recordChainCurrentLoop))
        endChain();
}

bool RecordingControl::armOrStartManualRecording(LoopSlot& slot) {
    if (isRecordThresholdOff(recordThresholdDb))
        return startRecordingForLoop(slot.handle);
    slot.pendingRecordStart = PendingRecordStartKind::Manual;
    return true;
}

bool RecordingControl::startRecordChain(LoopSlot& slot) {
    endChain();
    if (isRecordThresholdOff(recordThresholdDb))
        return runChainOn(slot);
    slot.pendingRecordStart = PendingRecordStartKind::RecordChain;
    return true;
}

bool RecordingControl::runChainOn(const LoopSlot& slot) {
    const bool started = startRecordingForLoop(slot.handle);
    recordChainCurrentLoop = started ? std::optional(slot.handle) : std::nullopt;
    isChainTakeUnrendered = started;
    return started;
}

void RecordingControl::advanceChain() {
    LoopSlot* current = slots.find(*recordChainCurrentLoop);
    engine.commandLoop(current->handle, Engine::LoopCommand::RecordOff);
    current->recordingStart.reset();
    const LoopSlot* next = current + 1;
    if (next == slots.end() || !runChainOn(*next))
        endChain();
}

void RecordingControl::endChain() {
    recordChainCurrentLoop.reset();
    for (LoopSlot& slot : slots)
        if (slot.pendingRecordStart == PendingRecordStartKind::RecordChain)
            slot.pendingRecordStart.reset();
}

void RecordingControl::truncateToTake(const LoopSlot& slot, const LoopSnapshot& atStop) {
    const auto& take = slot.recordingStart;
    if (!take || !take->forward || engine.getLoopWrapCount(slot.handle).value > take->startWrapCount)
        return;
    const double frameSeconds = 1.0 / engine.sampleRate();
    const Engine::Bounds window = engine.getLoopBoundaries(slot.handle).value;
    if (window.end <= window.start + frameSeconds)
        return;
    const double start = std::max(window.start, std::min(take->startPositionSeconds, window.end - frameSeconds));
    const double end = std::max(start + frameSeconds, std::min(atStop.positionSeconds, window.end));
    engine.setLoopBoundaries(slot.handle, start, end);
}

} // namespace vorn
