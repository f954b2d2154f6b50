#pragma once

#include "engine/Events.h"
#include "engine/VoiceHandle.h"
#include "support/SpscRing.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn {

enum class ScheduledCommandType : std::uint8_t {
    SetRecordEnabled = 1,
    SetPlaybackEnabled,
    CutToPositionAndRate,
    ExtendLoop,
    CopyLoop,
    SetLoopBoundaries,
};

struct ScheduledCommand {
    ScheduledCommandType type{};
    VoiceId voiceId = kInvalidVoiceId;
    std::uint64_t targetSample = 0;
    std::uint64_t sequence = 0; ///< given by the scheduler
    double value = 0.0;
    double positionSeconds = 0.0;
    double playbackRate = 1.0;
    double loopStartSeconds = 0.0;
    double loopEndSeconds = 0.0;

    bool flag() const { return value >= 0.5; }
};

/// Carries sample-timed commands to the block in which they fall, and events back from the voices.
/// Never locks, and allocates only when constructed.
class Scheduler {
public:
    static constexpr std::size_t kCommandCapacity = 1024;
    static constexpr std::size_t kPendingCapacity = 2048;
    static constexpr std::size_t kEventCapacity = 2048;

    using CommandCallback = void (*)(const ScheduledCommand& command, std::uint32_t frameOffset, void* user);

    Scheduler();

    /// False when the ring is full. Any thread, one at a time.
    bool scheduleCommand(ScheduledCommand command);
    bool scheduleCutCommand(VoiceId voiceId, std::uint64_t sampleTime, double positionSeconds, double playbackRate);

    /// Hands the commands due before the block's end to the callback, by time and then in the order queued, and
    /// returns their number. Audio thread.
    std::size_t executeScheduledCommandsForBlock(std::uint64_t blockStartSample, std::uint32_t frames,
                                                 CommandCallback callback, void* user);
    void ingestCommandQueue();
    void emitQueueOverflowEventIfNeeded(std::uint64_t blockStartSample);

    /// Forgets the queued commands that the predicate picks. Audio thread, or serialised with it.
    template <typename Predicate>
    void discardCommandsIf(Predicate isStale) {
        std::erase_if(pending, isStale);
        while (const auto command = commands.pop())
            if (!isStale(*command))
                hold(*command);
    }

    /// False when the ring is full. Audio thread.
    bool emitEvent(const EventRecord& event);

    /// Takes up to maxCount events, sorted by time, type and voice, and returns their number. One consumer.
    std::size_t popEvents(EventRecord* out, std::size_t maxCount);

    std::uint64_t droppedCommandCount() const { return droppedCommands.load(); }
    std::uint64_t droppedEventCount() const { return droppedEvents.load(); }

private:
    struct InternalEvent {
        EventRecord record;
        std::uint64_t sequence = 0;
    };

    static bool commandLessThan(const ScheduledCommand& a, const ScheduledCommand& b);
    static bool eventLessThan(const InternalEvent& a, const InternalEvent& b);

    void hold(const ScheduledCommand& command);

    SpscRing<ScheduledCommand, kCommandCapacity> commands;
    SpscRing<InternalEvent, kEventCapacity> events;
    std::vector<ScheduledCommand> pending; ///< in order of execution
    std::vector<InternalEvent> poppedEvents;
    std::atomic<std::uint64_t> nextCommandSequence{0};
    std::atomic<std::uint64_t> nextEventSequence{0};
    std::atomic<std::uint64_t> droppedCommands{0};
    std::atomic<std::uint64_t> droppedEvents{0};
    std::uint64_t reportedDroppedCommands = 0;
};

} // namespace vorn
