/*
 * Checks loop edits at two levels. The first fixture calls the editing table directly, with a
 * scheduler but no engine, to test bounds, silencing and refusals. The second goes through the
 * engine, where an edit passes three stages: it is scheduled for a time, becomes a pending job
 * when a rendered block reaches that time, and is carried out by processNextPendingLoopEditingJob.
 * A further block then brings the new window into the layout.
 */
#include "engine/LoopEditing.h"

#include "engine/EngineRig.h"

namespace vorn::test {
namespace {

using enum InsufficientSourcePolicy;

/// Voice 0 has a window of 100..500 inside a recorded span of 50..600, in a buffer that is marked throughout.
struct LoopEditingTable : ::testing::Test {
    LoopEditingTable() {
        table.setVoiceStorage(0, audio.left.data(), audio.right.data(), 1000);
        table.setLoopRegion(0, 100, 500);
        table.setRecordedBounds(0, 50, 600);
    }

    // Declared in this order because the table is given pointers to both the samples and the
    // scheduler, so it must be built after them and destroyed first.
    StereoBlock audio = markedAudio(1000);
    Scheduler scheduler;
    LoopEditing table{2, &scheduler};
};

TEST_F(LoopEditingTable, SilencesOnlyFramesThatWereNeverRecorded) {
    table.setLoopBoundaries(0, 200, 300);
    EXPECT_EQ(table.getRecordedBounds(0).value, (FrameSpan{50, 600}));
    // Reaches past the recorded span on both sides, so 20..50 and 600..700 are zeroed and the span
    // grows to match. Marks outside 20..700 stay, as the snapshot holds the whole buffer.
    table.setLoopBoundaries(0, 20, 700);

    std::vector<double> expected = markedAudio(1000).left;
    std::fill(&expected[20], &expected[50], 0.0);
    std::fill(&expected[600], &expected[700], 0.0);
    const ExportSnapshot snapshot = table.captureExportSnapshot(0).value;
    EXPECT_EQ(snapshot.left, expected);
    EXPECT_EQ(snapshot.recordedStartFrame, 20u);
    EXPECT_EQ(snapshot.recordedEndFrame, 700u);
}

TEST_F(LoopEditingTable, RefusesBadBoundsAndVoices) {
    EXPECT_EQ(table.setLoopRegion(0, 100, 100), StatusCode::InvalidArgument);
    EXPECT_EQ(table.setLoopBoundaries(0, 0, 1001), StatusCode::InvalidArgument);
    // An empty recorded span is allowed, unlike the empty loop region above.
    EXPECT_EQ(table.setRecordedBounds(0, 5, 5), kOk);
    EXPECT_EQ(table.setVoiceStorage(1, audio.left.data(), audio.right.data(), 0), StatusCode::InvalidArgument);
    // Voice 1 is within the table but has no storage, so setting a region is InvalidState, while
    // reading its start gives InvalidVoiceId.
    EXPECT_EQ(table.setLoopRegion(1, 0, 1), StatusCode::InvalidState);
    EXPECT_EQ(table.getLoopStartFrame(1).status, StatusCode::InvalidVoiceId);
    EXPECT_EQ(table.scheduleCopyLoop(0, 0, 0), StatusCode::InvalidArgument);
    EXPECT_EQ(table.scheduleExtendLoop(9, 0, 0, Refuse), StatusCode::InvalidArgument);
}

TEST_F(LoopEditingTable, KeepsNoRequestThatItCouldNotSchedule) {
    // Fills the scheduler's queue, so the next request fails there and not in the table. Running
    // its command by hand then finds no stored request.
    while (scheduler.scheduleCommand({})) {
    }
    EXPECT_EQ(table.scheduleExtendLoop(0, 7, 1, Refuse), StatusCode::QueueOverflow);
    EXPECT_EQ(
        table.executeScheduledCommand({.type = ScheduledCommandType::ExtendLoop, .voiceId = 0, .targetSample = 7}),
        StatusCode::InvalidState);

    // Makes room in the scheduler again. Had the failed request kept its slot, the last of the
    // kQueueCapacity requests would be refused.
    scheduler.ingestCommandQueue();
    for (std::size_t count = 0; count < LoopEditing::kQueueCapacity; ++count)
        ASSERT_EQ(table.scheduleExtendLoop(0, 7, 1, Refuse), kOk);
    EXPECT_EQ(table.scheduleExtendLoop(0, 7, 1, Refuse), StatusCode::CapacityExceeded);
}

struct LoopEditingJobs : ::testing::Test, EngineRig {
    VoiceHandle loop = addLoadedLoop({2000, 5000}, {2000, 6000});
};

TEST_F(LoopEditingJobs, ExtendALoopAsFarAsThePolicyAllows) {
    // Frames count from the window's end at 5000 when the edits came due, not from the previous
    // edit's result: the last case ends at 5000 + 1500 = 6500, although the third has already
    // moved the end to 6000. Refuse allows 1000 frames, up to the recorded end, but not 1001.
    const struct {
        std::uint32_t frames;
        InsufficientSourcePolicy policy;
        Status status;
        std::uint32_t windowEnd;
    } cases[]{{1001, Refuse, StatusCode::InvalidState, 5000},
              {7001, ZeroFill, StatusCode::CapacityExceeded, 5000},
              {1000, Refuse, kOk, 6000},
              {1500, ZeroFill, kOk, 6500}};
    for (const auto& edit : cases)
        engine.scheduleExtendLoop(loop, 200, edit.frames, edit.policy);
    render(128);
    // Time 200 lies beyond the first block, so no job is pending yet.
    EXPECT_EQ(engine.processNextPendingLoopEditingJob().status, StatusCode::InvalidState);

    render(128);
    for (const auto& edit : cases) {
        EXPECT_EQ(engine.processNextPendingLoopEditingJob().value.status, edit.status) << edit.frames;
        render(128);
        EXPECT_EQ(layout(loop).window, (FrameSpan{2000, edit.windowEnd}));
    }
    std::vector<double> expected = markedAudio(kBufferFrames).left;
    std::fill(&expected[6000], &expected[6500], 0.0);
    EXPECT_EQ(buffers[0].left, expected);
}

TEST_F(LoopEditingJobs, CopyALoopAsItWasWhenItsTimeCame) {
    const VoiceHandle copy = addLoop();
    EXPECT_EQ(engine.scheduleCopyLoop(loop, copy, 0), kOk);
    render(128);
    // Clears the source after the copy came due but before the job runs; the copy must still hold
    // the old audio.
    engine.clearLoopAudio(loop);

    const EditingJobReport job = engine.processNextPendingLoopEditingJob().value;
    EXPECT_EQ(job.status, kOk);
    EXPECT_EQ(job.secondVoice, copy.voiceId);
    render(128);
    EXPECT_EQ(buffers[1].right, markedAudio(kBufferFrames).right);
    EXPECT_EQ(layout(copy).window, (FrameSpan{2000, 5000}));
    EXPECT_EQ(layout(copy).recordedSpan, (FrameSpan{2000, 6000}));
}

TEST_F(LoopEditingJobs, NeverWriteToADestroyedDestination) {
    const VoiceHandle copy = addLoop();
    engine.scheduleCopyLoop(loop, copy, 0);
    // At the time of the destruction one copy is already a pending job and this one is still
    // scheduled. Both must go, since the loop added afterwards may take over the freed voice.
    engine.scheduleCopyLoop(loop, copy, 200);
    render(128);
    engine.destroyLoop(copy);
    addLoop();
    render(128);
    EXPECT_EQ(engine.pendingLoopEditingJobCount().value, 0u);
}

} // namespace
} // namespace vorn::test
