/*
 * Takes commands through a queue, holds them sorted by target sample, and hands those that are due
 * to a callback block by block. Commands lost to a full queue or a full pending list are reported
 * as events, which popEvents returns in sorted batches. Sequence numbers given on entry settle
 * ties in both directions.
 */
#include "engine/Scheduler.h"

#include <algorithm>
#include <tuple>

namespace vorn {

Scheduler::Scheduler() {
    // hold and popEvents stop at these sizes, so neither vector reallocates later.
    pending.reserve(kPendingCapacity);
    poppedEvents.reserve(kEventCapacity);
}

bool Scheduler::scheduleCommand(ScheduledCommand command) {
    // Replaces whatever sequence the caller set. A command that is then dropped leaves a gap,
    // which does not disturb the order.
    command.sequence = nextCommandSequence++;
    if (commands.push(command))
        return true;
    ++droppedCommands;
    return false;
}

bool Scheduler::scheduleCutCommand(VoiceId voiceId, std::uint64_t sampleTime, double positionSeconds,
                                   double playbackRate) {
    return scheduleCommand({.type = ScheduledCommandType::CutToPositionAndRate,
                            .voiceId = voiceId,
                            .targetSample = sampleTime,
                            .positionSeconds = positionSeconds,
                            .playbackRate = playbackRate});
}

std::size_t Scheduler::executeScheduledCommandsForBlock(std::uint64_t blockStartSample, std::uint32_t frames,
                                                        CommandCallback callback, void* user) {
    // Runs even without a callback, so commands leave the queue and wait in pending for a later
    // call.
    ingestCommandQueue();
    emitQueueOverflowEventIfNeeded(blockStartSample);
    if (callback == nullptr)
        return 0;

    std::size_t executed = 0;
    for (const ScheduledCommand& command : pending) {
        // The list is sorted, so the first command beyond the block ends the search. For 256
        // frames from sample 1000, a command at 1100 gets offset 100, an overdue one at 900 gets
        // 0, and one at 1256 waits.
        if (command.targetSample >= blockStartSample + frames)
            break;
        const auto frameOffset = std::max(command.targetSample, blockStartSample) - blockStartSample;
        callback(command, static_cast<std::uint32_t>(frameOffset), user);
        ++executed;
    }
    // Erased after the loop, since erasing inside it would invalidate the iteration.
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(executed));
    return executed;
}

void Scheduler::ingestCommandQueue() {
    // One ringful at most, or a producer that keeps pace could hold the audio thread here and overflow `pending`.
    for (std::size_t taken = 0; taken < kCommandCapacity; ++taken) {
        const auto command = commands.pop();
        if (!command)
            return;
        hold(*command);
    }
}

void Scheduler::hold(const ScheduledCommand& command) {
    // A command refused here is lost, but unlike one refused by the queue it is reported with its
    // own voice and target sample.
    if (pending.size() == kPendingCapacity)
        emitEvent({EventType::QueueOverflow, command.voiceId, 0, command.targetSample});
    else
        pending.insert(std::ranges::upper_bound(pending, command, commandLessThan), command);
}

void Scheduler::emitQueueOverflowEventIfNeeded(std::uint64_t blockStartSample) {
    // The counter is read once, so a drop that arrives during the report is left for the next
    // block. Drops since the last report share one event.
    const std::uint64_t dropped = droppedCommands;
    if (dropped > reportedDroppedCommands) {
        emitEvent({EventType::QueueOverflow, kInvalidVoiceId, 0, blockStartSample});
        reportedDroppedCommands = dropped;
    }
}

bool Scheduler::emitEvent(const EventRecord& event) {
    if (events.push({event, nextEventSequence++}))
        return true;
    ++droppedEvents;
    return false;
}

std::size_t Scheduler::popEvents(EventRecord* out, std::size_t maxCount) {
    if (out == nullptr)
        return 0;

    poppedEvents.clear();
    // The caller's array must hold the smaller of maxCount and kEventCapacity. Sorting covers this
    // batch alone, so a later call may return earlier sample times.
    while (poppedEvents.size() < std::min(maxCount, kEventCapacity)) {
        const auto event = events.pop();
        if (!event)
            break;
        poppedEvents.push_back(*event);
    }
    std::ranges::sort(poppedEvents, eventLessThan);
    std::ranges::transform(poppedEvents, out, &InternalEvent::record);
    return poppedEvents.size();
}

bool Scheduler::commandLessThan(const ScheduledCommand& a, const ScheduledCommand& b) {
    // Commands for the same sample run in the order in which they were numbered.
    return std::tie(a.targetSample, a.sequence) < std::tie(b.targetSample, b.sequence);
}

bool Scheduler::eventLessThan(const InternalEvent& a, const InternalEvent& b) {
    // The sequence comes last and makes the order definite, which matters because the sort is not
    // stable.
    return std::tie(a.record.sampleTime, a.record.type, a.record.voiceId, a.sequence) <
           std::tie(b.record.sampleTime, b.record.type, b.record.voiceId, b.sequence);
}

} // namespace vorn
