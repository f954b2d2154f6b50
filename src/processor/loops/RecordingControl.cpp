/*
 * Starts and stops recording on loops, at once or when armed by a threshold, and runs the record
 * chain, in which each loop records one pass and hands over to the next. For the chain,
 * `framesBeforeChainHandOver` tells how far to render before something is due, and
 * `handOverChainAfter` then reads the engine's events and acts on them. The end of the current
 * take and the start of the next are separate steps that can come in either order; the chain moves
 * on when both are done. Arming and take starts live in the slots, so they vanish with a removed
 * loop.
 */
#include "processor/loops/RecordingControl.h"

#include "engine/ParameterRanges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vorn {
namespace {

constexpr double kSlowestMovingRate = 1e-6;
/// How far ahead of the current loop's wrap the next take may begin: one that lags its head further, below 1/8192 of
/// normal speed, begins late by the rest.
constexpr double kLongestChainLookAheadFrames = 65536.0;

// A window of 48000 frames takes 96000 at half speed, forward or reverse. A head that all but
// stands still is counted at normal speed, which avoids dividing by almost nothing.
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
    // An armed loop is not recording yet, so this comes before the question to the engine: a
    // second press disarms it.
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
    // Clears the arming whether or not the engine accepts the start, so a refused start is not
    // tried again.
    slot->pendingRecordStart.reset();
    slot->recordingStart.reset();

    const ImportLoopParams& params = slot->applied.params;
    const LoopSnapshot snapshot = engine.getLoopSnapshot(loop).value;
    const LoopLayout layout = engine.getLoopLayout(loop).value;
    // The head's own rate is still on its way while a change of rate glides or the tape starts.
    const double headRate = clampPlaybackRate(layout.playbackRate * layout.basePlaybackRate);
    engine.setPostRollDurationSeconds(loop, std::max(params.fadeTimeSeconds, 0.0));
    // A fixed span ends by itself after one pass. A continuous take has no such end, so its start,
    // wrap count and direction are noted for `truncateToTake`.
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
    // Taken before the command, because truncation needs the position and the recording state from
    // before the stop.
    const LoopSnapshot atStop = engine.getLoopSnapshot(loop).value;
    if (!slot || !engine.commandLoop(loop, Engine::LoopCommand::RecordOff).ok())
        return false;
    // The next loop's take may already run beside the current one, and stopping either ends the
    // chain.
    if (recordChainCurrentLoop == loop || nextChainLoop == loop)
        endChain();
    // Must come before `recordingStart` is reset, which the truncation reads.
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
    // Empty means that no loop is armed, while 0.0 means that one is armed with no level to wait
    // for.
    return waitsForInput(recordThresholdDb) ? Engine::dbToAmplitude(recordThresholdDb) : 0.0;
}

void RecordingControl::triggerPendingRecordStarts() {
    // A wrap from before the chain starts must not end its first take.
    drainEngineEventsForRecordChain();
    // Starting a loop also disarms it, in `startRecordingForLoop`.
    for (LoopSlot& slot : slots) {
        if (slot.pendingRecordStart == PendingRecordStartKind::RecordChain)
            runChainOn(slot);
        else if (slot.pendingRecordStart)
            startRecordingForLoop(slot.handle);
    }
}

std::uint32_t RecordingControl::framesBeforeChainHandOver(std::uint32_t limit) {
    if (!recordChainCurrentLoop)
        return limit;
    if (!isChainTakeOver) {
        // There is nothing to plan when the next take already runs or no loop follows; the wrap
        // still limits the stretch.
        const LoopSlot* next = nextChainLoop ? nullptr : nextChainSlot();
        const double nextLatency = next ? engine.getLoopWriteLatency(next->handle).value : 0.0;
        // A next take that lags further behind its head begins before the current loop wraps, by as much. Two frames
        // at least tell the wrap of a head that leaves the edge that it stands on from the next.
        const double latency = next ? engine.getLoopWriteLatency(*recordChainCurrentLoop).value : 0.0;
        // With latencies of 100 and 300 frames, the next take begins 200 before the wrap, so the
        // search reaches 201 frames beyond the limit.
        const double lookAhead = next ? std::ceil(std::max(0.0, nextLatency - latency)) + 1.0 : 0.0;
        const auto horizon = static_cast<std::uint32_t>(
            std::min<double>(std::max(limit, std::uint32_t{2}) + lookAhead, kLongestChainLookAheadFrames));
        const Result<std::optional<WrapAhead>> wrap = engine.getLoopWrapAhead(*recordChainCurrentLoop, horizon);
        if (!wrap.ok())
            return limit;
        const std::uint32_t wrapFrames = wrap.value ? wrap.value->frames : horizon;
        // A wrap on the first frame of a fresh take belongs to the head leaving its edge, and
        // planning by it would start the next take a whole pass early.
        const bool isLeavingEdge = isChainTakeUnrendered && wrapFrames == 1;
        if (next && !isLeavingEdge)
            planNextChainTake(wrap.value, latency, nextLatency);
        // Rendering stops at the wrap, so that the take can be ended there and not in the middle
        // of a stretch.
        limit = std::min(limit, wrapFrames);
    }
    // This can be 0: the next take is then due before anything more is rendered.
    return framesBeforeNextChainTake ? std::min(limit, *framesBeforeNextChainTake) : limit;
}

void RecordingControl::planNextChainTake(const std::optional<WrapAhead>& wrap, double latency, double nextLatency) {
    // Planned afresh on each call, so an earlier estimate does not outlive a change of rate or
    // window.
    framesBeforeNextChainTake.reset();
    if (!wrap)
        return;
    // The input that the current loop's write lays at the window's edge comes its latency after the head crosses it.
    const double begin = std::round(wrap->moment + latency - nextLatency);
    framesBeforeNextChainTake = begin > 0.0 ? static_cast<std::uint32_t>(begin) : 0;
}

void RecordingControl::handOverChainAfter(std::uint32_t renderedFrames) {
    if (!recordChainCurrentLoop)
        return;
    // The events are judged before the flag is cleared, since they belong to the stretch in which
    // the take may have begun.
    const ChainEvents events = drainEvents(isChainTakeUnrendered);
    isChainTakeUnrendered &= renderedFrames == 0;
    if (framesBeforeNextChainTake)
        *framesBeforeNextChainTake -= std::min(renderedFrames, *framesBeforeNextChainTake);
    if (events.wrapped && !isChainTakeOver) {
        endChainTake();
    } else if (events.stopped && !isChainTakeOver && !engine.getPlaybackEnabled(*recordChainCurrentLoop).value) {
        // A loop that stops playing ends its pass as the record key would, and so the chain.
        endChain();
        return;
    }
    // Due when the countdown reaches 0, or when the current take is over and no countdown was
    // planned. An empty countdown does not compare equal to 0.
    if (!nextChainLoop && (framesBeforeNextChainTake == 0 || (isChainTakeOver && !framesBeforeNextChainTake)))
        beginNextChainTake();
    // A next take that began early waits here until the current one has ended, and one that begins
    // late leaves the old loop current until then.
    if (isChainTakeOver && nextChainLoop) {
        recordChainCurrentLoop = std::exchange(nextChainLoop, std::nullopt);
        isChainTakeOver = false;
        framesBeforeNextChainTake.reset();
    }
}

// Zero frames tell the hand-over that nothing was rendered. Without a chain the events are
// dropped, so that a later chain does not meet them.
void RecordingControl::drainEngineEventsForRecordChain() {
    if (recordChainCurrentLoop)
        handOverChainAfter(0);
    else
        drainEvents(false);
}

RecordingControl::ChainEvents RecordingControl::drainEvents(bool takeBeganThisStretch) {
    const auto isOfCurrentLoop = [this](const EventRecord& event, EventType type) {
        return event.type == type && recordChainCurrentLoop && event.voiceId == recordChainCurrentLoop->voiceId;
    };
    // A head that stands on the edge it is leaving, as a reverse head at the window's start does, wraps on the take's
    // first frame: the pass it begins is the take, and its wrap does not end it.
    const auto endsTake = [&](const EventRecord& event) {
        return isOfCurrentLoop(event, EventType::LoopWrapped) && !(takeBeganThisStretch && event.frameOffset == 0);
    };
    std::array<EventRecord, 64> events;
    ChainEvents seen;
    // A full batch may have left more in the queue, so 130 events take three rounds, of 64, 64 and
    // 2.
    for (std::size_t count = events.size(); count == events.size();) {
        count = engine.popEvents(events.data(), events.size()).value;
        for (const EventRecord& event : std::span(events).first(count)) {
            seen.wrapped |= endsTake(event);
            seen.stopped |= isOfCurrentLoop(event, EventType::RecordStopping);
        }
    }
    return seen;
}

const LoopSlot* RecordingControl::nextChainSlot() const {
    const LoopSlot* current = slots.find(*recordChainCurrentLoop);
    // The slots are in order of loop number: after loop 3 of 1, 3 and 4 comes 4, and after 4 the
    // chain has no next loop.
    const LoopSlot* next = current ? current + 1 : slots.end();
    return next == slots.end() ? nullptr : next;
}

void RecordingControl::endChainTake() {
    LoopSlot* current = slots.find(*recordChainCurrentLoop);
    engine.commandLoop(current->handle, Engine::LoopCommand::RecordOff);
    // A chained take is a whole pass, so there is nothing to truncate.
    current->recordingStart.reset();
    isChainTakeOver = true;
}

void RecordingControl::beginNextChainTake() {
    const LoopSlot* next = nextChainSlot();
    framesBeforeNextChainTake.reset();
    if (next && startRecordingForLoop(next->handle)) {
        nextChainLoop = next->handle;
        // A take that begins early has rendered by the time it becomes current. One that begins
        // after the last has ended has not, and its first frame may still wrap.
        isChainTakeUnrendered = isChainTakeOver;
        return;
    }
    // The current take, if it still runs, is the chain's last.
    if (isChainTakeOver)
        endChain();
}

void RecordingControl::refreshRecordChainLoopOrder() {
    if ((recordChainCurrentLoop && !slots.find(*recordChainCurrentLoop)) ||
        (nextChainLoop && !slots.find(*nextChainLoop)))
        endChain();
}

bool RecordingControl::armOrStartManualRecording(LoopSlot& slot) {
    if (isRecordThresholdOff(recordThresholdDb))
        return startRecordingForLoop(slot.handle);
    slot.pendingRecordStart = PendingRecordStartKind::Manual;
    return true;
}

bool RecordingControl::startRecordChain(LoopSlot& slot) {
    // Also disarms any other loop that waits to start a chain, so at most one can be armed for it.
    endChain();
    if (isRecordThresholdOff(recordThresholdDb))
        return runChainOn(slot);
    slot.pendingRecordStart = PendingRecordStartKind::RecordChain;
    return true;
}

bool RecordingControl::runChainOn(const LoopSlot& slot) {
    // Clears what an earlier chain left before the start. The loop becomes current only if the
    // engine accepted the recording.
    forgetChainHandOver();
    const bool started = startRecordingForLoop(slot.handle);
    recordChainCurrentLoop = started ? std::optional(slot.handle) : std::nullopt;
    isChainTakeUnrendered = started;
    return started;
}

void RecordingControl::forgetChainHandOver() {
    nextChainLoop.reset();
    framesBeforeNextChainTake.reset();
    isChainTakeOver = false;
}

// Sends the engine nothing, so a take that still runs goes on recording. Loops armed by hand stay
// armed.
void RecordingControl::endChain() {
    recordChainCurrentLoop.reset();
    forgetChainHandOver();
    isChainTakeUnrendered = false;
    for (LoopSlot& slot : slots)
        if (slot.pendingRecordStart == PendingRecordStartKind::RecordChain)
            slot.pendingRecordStart.reset();
}

void RecordingControl::truncateToTake(const LoopSlot& slot, const LoopSnapshot& atStop) {
    const auto& take = slot.recordingStart;
    // Fixed spans have no noted start. After a wrap or in reverse, the take is not one stretch
    // from its start up to the stop position, so the window stays.
    if (!take || !take->forward || engine.getLoopWrapCount(slot.handle).value > take->startWrapCount)
        return;
    const double frameSeconds = 1.0 / engine.sampleRate();
    const Engine::Bounds window = engine.getLoopBoundaries(slot.handle).value;
    if (window.end <= window.start + frameSeconds)
        return;
    // A take from 12 s to 20 s in a window from 10 s to 70 s leaves 12 s to 20 s. Both ends stay
    // inside the old window and at least one frame apart, even if the take was stopped where it
    // began.
    const double start = std::max(window.start, std::min(take->startPositionSeconds, window.end - frameSeconds));
    const double end = std::max(start + frameSeconds, std::min(atStop.positionSeconds, window.end));
    engine.setLoopBoundaries(slot.handle, start, end);
}

} // namespace vorn
