/*
 * Checks the two queues of the scheduler: commands go in with a time and come out in the block
 * that reaches it, and events are collected and popped in sorted batches. The tests record each
 * executed command as a voice and a frame offset, which shows both the order and the timing.
 */
#include "engine/Scheduler.h"

#include <gmock/gmock.h>

#include <thread>

namespace vorn {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

struct SchedulerTest : ::testing::Test {
    using Executed = std::vector<std::pair<VoiceId, std::uint32_t>>;

    bool schedule(VoiceId voice, std::uint64_t time) { return scheduler.scheduleCutCommand(voice, time, 0.0, 1.0); }

    /// The voice and the frame offset of each command that ran.
    Executed runBlock(std::uint64_t start, std::uint32_t frames = 64) {
        Executed executed;
        // The log travels as a void pointer because the callback captures nothing.
        const auto note = [](const ScheduledCommand& command, std::uint32_t offset, void* log) {
            static_cast<Executed*>(log)->emplace_back(command.voiceId, offset);
        };
        scheduler.executeScheduledCommandsForBlock(start, frames, note, &executed);
        return executed;
    }

    std::vector<EventRecord> pop(std::size_t maxCount = 4096) {
        std::vector<EventRecord> events(maxCount);
        events.resize(scheduler.popEvents(events.data(), maxCount));
        return events;
    }

    Scheduler scheduler;
};

TEST_F(SchedulerTest, RunsEachCommandOnceInTheBlockOfItsTime) {
    // A block excludes its end, so 128 waits for the next one. The late command for time 10 runs
    // at offset 0, and the two at 100 keep the order in which they were scheduled, 3 before 2, at
    // offset 100 - 64 = 36.
    schedule(1, 128);
    schedule(3, 100);
    schedule(2, 100);
    schedule(4, 10);
    EXPECT_THAT(runBlock(64), ElementsAre(Pair(4, 0), Pair(3, 36), Pair(2, 36)));
    EXPECT_THAT(runBlock(128), ElementsAre(Pair(1, 0)));
    EXPECT_THAT(runBlock(192), IsEmpty());
}

TEST_F(SchedulerTest, RefusesCommandsWhenFullAndSaysSoOnce) {
    for (std::size_t count = 0; count < Scheduler::kCommandCapacity; ++count)
        ASSERT_TRUE(schedule(0, 0));
    EXPECT_FALSE(schedule(0, 0));
    EXPECT_FALSE(schedule(0, 0));
    EXPECT_EQ(scheduler.droppedCommandCount(), 2u);

    EXPECT_EQ(runBlock(64).size(), Scheduler::kCommandCapacity);
    runBlock(128);
    // Two refusals give one event, stamped with the start of the block that reported it, and the
    // second block adds none.
    EXPECT_THAT(pop(), ElementsAre(EventRecord{EventType::QueueOverflow, kInvalidVoiceId, 0, 64}));
}

TEST_F(SchedulerTest, NamesTheCommandThatFindsNoRoomToWait) {
    for (std::size_t count = 0; count < Scheduler::kPendingCapacity; ++count) {
        schedule(0, 5000);
        // Moves each command on to the waiting list at once, so that the list fills up and not the
        // incoming queue.
        scheduler.ingestCommandQueue();
    }
    schedule(7, 6000);
    runBlock(0);
    // Unlike a refusal at the incoming queue, this event carries the command's own voice and time.
    EXPECT_THAT(pop(), ElementsAre(EventRecord{EventType::QueueOverflow, 7, 0, 6000}));
}

TEST_F(SchedulerTest, SortsEachBatchOfEventsByTimeTypeAndVoice) {
    const EventRecord first{EventType::LoopWrapped, 1, 0, 10};
    const EventRecord second{EventType::LoopWrapped, 2, 0, 10};
    const EventRecord third{EventType::RecordFinished, 0, 0, 10};
    const EventRecord fourth{EventType::LoopWrapped, 0, 0, 11};
    const EventRecord leftOver{EventType::LoopWrapped, 0, 0, 1};
    for (const EventRecord& event : {fourth, third, second, first, leftOver})
        scheduler.emitEvent(event);
    // The batch is the first four emitted, and sorting happens within it. The event of time 1 is
    // the earliest but was emitted last, so it waits. The third has the lowest voice at time 10
    // yet follows, as type counts before voice.
    EXPECT_THAT(pop(4), ElementsAre(first, second, third, fourth));
    EXPECT_THAT(pop(), ElementsAre(leftOver));
}

TEST_F(SchedulerTest, CarriesCommandsFromAnotherThreadInOrder) {
    constexpr VoiceId kCount = 20000;
    // The producer retries while the queue is full. If the assertion below ends the test early,
    // the jthread's destructor requests a stop and joins, and without the stop check that join
    // could wait forever.
    std::jthread producer([this](const std::stop_token& stop) {
        for (VoiceId number = 0; number < kCount; ++number)
            while (!schedule(number, 0) && !stop.stop_requested())
                std::this_thread::yield();
    });
    for (VoiceId expected = 0; expected < kCount; std::this_thread::yield())
        for (const auto& [number, offset] : runBlock(0))
            ASSERT_EQ(number, expected++);
}

} // namespace
} // namespace vorn
