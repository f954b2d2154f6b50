/*
 * Drives one loop through the engine's play, record, cut, rate and window calls and checks what
 * snapshots, layouts and events then report. Key presses show in the snapshot straight away, while
 * window edits and timed commands wait in a queue until a block is rendered. The tests therefore
 * alternate calls with render and depend on where the timeline stands. The fixture has already
 * spent one block, so a test's first block starts at frame 128.
 */
#include "engine/EngineRig.h"

namespace vorn::test {
namespace {

using ::testing::ElementsAre;

/// The loop's window is 3000..5000, inside a recorded span of 2000..6000.
struct EngineTransport : ::testing::Test, EngineRig {
    EngineTransport() {
        render(128);
        takeEvents(EventType::LoopBoundariesChanged);
    }

    // Reads the announced window before rendering, so each use also proves that the engine kept
    // its announcement.
    FrameSpan windowAfterABlock() {
        const FrameSpan announced = layout(loop).nextWindow;
        render(128);
        EXPECT_EQ(layout(loop).window, announced);
        return layout(loop).window;
    }

    // Initialised before the constructor's body runs, so the block rendered there already has this
    // loop in it.
    VoiceHandle loop = addLoadedLoop({3000, 5000}, {2000, 6000});
};

TEST_F(EngineTransport, AnswersThePlayAndRecordKeys) {
    using enum Engine::LoopCommand;
    // Each step starts from the state the last one left, so their order matters. PressPlay during
    // recording ends the recording and keeps playing; a second PressPlay stops.
    const struct {
        Engine::LoopCommand command;
        bool playing, recording;
    } steps[]{{PressRecord, true, true}, {PressRecord, true, false},    {PressRecord, true, true},
              {PressPlay, true, false},  {PressPlay, false, false},     {PressPlay, true, false},
              {PlayOff, false, false},   {PlayAndRecordOn, true, true}, {PlayOff, false, false},
              {PressRecord, true, true}};
    for (const auto& step : steps) {
        EXPECT_EQ(engine.commandLoop(loop, step.command), kOk);
        EXPECT_EQ(snapshot(loop).isPlaying, step.playing) << &step - steps;
        EXPECT_EQ(snapshot(loop).isRecording, step.recording) << &step - steps;
    }
    EXPECT_EQ(engine.commandLoop({}, Engine::LoopCommand{6}), StatusCode::InvalidArgument);
}

TEST_F(EngineTransport, ReportsWhereTheLoopStopped) {
    engine.pressPlay(loop);
    render(500);
    engine.setPlaybackEnabled(loop, false);
    render(2000);
    // The position stays where the stop was asked for, 3000 + 500. That is 500 / 2000 of the
    // window and 1500 / 4000 of the recording.
    EXPECT_DOUBLE_EQ(snapshot(loop).positionSeconds, seconds(3500));
    EXPECT_NEAR(snapshot(loop).normalizedPosition, 0.25, 1e-9);
    EXPECT_NEAR(snapshot(loop).referenceNormalizedPosition, 0.375, 1e-9);
}

TEST_F(EngineTransport, CutsToFractionsOfTheWindowAndOfTheRecording) {
    engine.cutToNormalizedPosition(loop, 0.25);
    EXPECT_DOUBLE_EQ(engine.getPosition(loop).value, seconds(3500));
    // A fraction of the recording is clamped, so 1.5 lands on its end at 6000, whereas 1.5 of the
    // window is refused below. 6000 lies 3000 past the window's start, which wraps to 1000 of 2000
    // frames, hence 0.5.
    engine.cutToNormalizedRecordedPosition(loop, 1.5);
    EXPECT_DOUBLE_EQ(engine.getActivePosition(loop).value, seconds(6000));
    EXPECT_NEAR(snapshot(loop).normalizedPosition, 0.5, 1e-9);

    for (const Status status :
         {engine.cutToNormalizedPosition(loop, 1.5), engine.cutToNormalizedRecordedPosition(loop, kNaN),
          engine.cutToPositionSeconds(loop, kInfinity), engine.scheduleCutToPositionAndRate(loop, 0, 0.0, kNaN)})
        EXPECT_EQ(status, StatusCode::InvalidArgument);
    EXPECT_DOUBLE_EQ(engine.getPosition(loop).value, seconds(6000));
}

TEST_F(EngineTransport, ReportsACutThatComesWhileAStopFadesOut) {
    engine.setPlaybackEnabled(loop, true);
    render(600);
    engine.setPlaybackEnabled(loop, false);
    // No block has been rendered since the stop, so its fade is still to come. The position must
    // follow the cut to 3000 + 0.75 * 2000.
    engine.cutToNormalizedPosition(loop, 0.75);
    EXPECT_DOUBLE_EQ(engine.getPosition(loop).value, seconds(4500));
}

TEST_F(EngineTransport, ForetellsTheFrameInWhichTheLoopWraps) {
    // Steady rates either way, and glides: one through a standstill into reverse, one from slow to the fastest.
    const struct {
        double rate, glideTo, glideSeconds;
    } cases[]{{1.0, 1.0, 0.0},   {0.73, 0.73, 0.0}, {-1.0, -1.0, 0.0},
              {-3.3, -3.3, 0.0}, {1.0, -2.5, 0.2},  {0.25, 4.0, 0.1}};
    for (const auto& [rate, glideTo, glideSeconds] : cases) {
        SCOPED_TRACE(rate);
        engine.setPlaybackRateSlewTime(loop, 0.0);
        engine.setPlaybackRate(loop, rate);
        engine.commandLoop(loop, Engine::LoopCommand::PlayAndRecordOn);
        render(128);
        // Set after a block at the starting rate, so that the glide begins from a known speed.
        engine.setPlaybackRateSlewTime(loop, glideSeconds);
        engine.setPlaybackRate(loop, glideTo);
        takeEvents(EventType::LoopWrapped);

        int wraps = 0;
        for (std::size_t rendered = 0; rendered < 20000;) {
            // The forecast is capped at kMaxBlockFrames. A smaller answer promises a wrap in the
            // last of those frames, so the block is cut to that length and the event must sit at
            // frames - 1. An answer equal to the cap promises no wrap, though one may fall on its
            // last frame.
            const std::uint32_t frames = engine.getFramesUntilLoopWraps(loop, kMaxBlockFrames).value;
            ASSERT_GT(frames, 0u);
            render(frames, 0.1, frames);
            rendered += frames;
            const std::vector<EventRecord> wrapped = takeEvents(EventType::LoopWrapped);
            if (frames < kMaxBlockFrames) {
                EXPECT_EQ(wrapped.size(), 1u);
            }
            for (const EventRecord& event : wrapped)
                EXPECT_EQ(event.frameOffset, frames - 1);
            wraps += static_cast<int>(wrapped.size());
        }
        // Keeps a case from passing without wraps: at rate 0.73, 20000 frames cover 14600 source
        // frames, about seven windows.
        EXPECT_GE(wraps, 4);
        engine.commandLoop(loop, Engine::LoopCommand::PlayOff);
        render(2000);
    }
}

TEST_F(EngineTransport, RunsTimedCommandsAtTheStartOfTheirBlock) {
    // The blocks below start at 128 and 256, so times 300 and 310 both fall in the second.
    engine.scheduleSetPlaybackEnabled(loop, true, 300);
    engine.scheduleCutToPositionAndRate(loop, 300, seconds(4000), 1.0);
    engine.scheduleSetLoopBoundaries(loop, 310, seconds(3000), seconds(4500));
    render(128);
    EXPECT_FALSE(snapshot(loop).isPlaying);
    EXPECT_EQ(layout(loop).nextWindow, (FrameSpan{3000, 5000}));

    render(128);
    // The cut counts from the block's first frame, not from offset 44, which gives 4000 + 128. The
    // event still carries the exact offset, 310 - 256 = 54.
    EXPECT_DOUBLE_EQ(snapshot(loop).positionSeconds, seconds(4128));
    EXPECT_THAT(takeEvents(EventType::LoopBoundariesChanged),
                ElementsAre(EventRecord{EventType::LoopBoundariesChanged, loop.voiceId, 54, 310}));
}

TEST_F(EngineTransport, MovesTheWindowWithTheNextBlockAndLosesNoEdit) {
    engine.setLoopStartKeepingLength(loop, seconds(500));
    // Builds on the edit queued just before it, although the old window is still in force: 500 +
    // 700 = 1200.
    engine.setLoopLength(loop, seconds(700));
    EXPECT_EQ(engine.getLoopBoundaries(loop).value.start, seconds(3000));
    EXPECT_EQ(windowAfterABlock(), (FrameSpan{500, 1200}));

    // An infinite start is clamped to the last place where the length of 700 still fits.
    engine.setLoopStartKeepingLength(loop, kInfinity);
    EXPECT_EQ(windowAfterABlock(), (FrameSpan{kBufferFrames - 700, kBufferFrames}));
}

TEST_F(EngineTransport, SelectsFractionsOfTheRecording) {
    // After clamping to 0..1, a fraction maps to 2000 + fraction * 4000, so 0.25 gives 3000 and
    // 3.0 gives 6000.
    const struct {
        double start, stop;
        FrameSpan window;
    } cases[]{{-1.0, 2.0, {2000, 6000}}, {0.25, 3.0, {3000, 6000}}, {-0.5, 0.5, {2000, 4000}}};
    for (const auto& [start, stop, window] : cases) {
        EXPECT_EQ(engine.setLoopBoundariesFromNormalizedRecordedStartStop(loop, start, stop), kOk);
        EXPECT_EQ(windowAfterABlock(), window) << start;
    }
    EXPECT_NEAR(engine.getLoopBoundariesNormalizedToRecordedSpan(loop).value.end, 0.5, 1e-9);
}

TEST_F(EngineTransport, QueuesNothingForAWindowThatMakesNoSense) {
    // The two fraction pairs are refused because clamping shrinks them to an empty window:
    // -1.0..0.0 becomes 0..0 and 1.0..2.0 becomes 1..1.
    const Status refusals[]{engine.setLoopLength(loop, seconds(9001)),
                            engine.setLoopLength(loop, 0.0),
                            engine.setLoopStartKeepingLength(loop, -1.0),
                            engine.setLoopBoundaries(loop, 0.0, kNaN),
                            engine.setLoopBoundaries(loop, 0.1, 0.1),
                            engine.setLoopBoundariesFromNormalizedRecordedStartStop(loop, -1.0, 0.0),
                            engine.setLoopBoundariesFromNormalizedRecordedStartStop(loop, 1.0, 2.0),
                            engine.setLoopWindowNow(loop, {0, kBufferFrames + 1})};
    EXPECT_THAT(refusals, ::testing::Each(StatusCode::InvalidArgument));
    EXPECT_EQ(windowAfterABlock(), (FrameSpan{3000, 5000}));
}

TEST_F(EngineTransport, SkipsACommandThatFailsAndStillRendersTheBlock) {
    engine.setDryDb(0.0);
    // 1e30 is finite, so the error appears when the block dispatches the command. The record
    // command behind it must still run.
    engine.setLoopBoundaries(loop, 0.0, 1e30);
    engine.scheduleSetRecordEnabled(loop, true, engine.timelineSample());
    EXPECT_EQ(render(128, 0.5).left.front(), 0.5);
    EXPECT_EQ(engine.commandDispatchStatus(), StatusCode::InvalidArgument);
    EXPECT_EQ(layout(loop).window, (FrameSpan{3000, 5000}));
    EXPECT_TRUE(snapshot(loop).isRecording);
}

TEST_F(EngineTransport, SaysWhenTheCommandRingIsFull) {
    for (int count = 0; count < 1024; ++count)
        ASSERT_EQ(engine.setLoopLength(loop, seconds(100)), kOk);
    // Nothing has emptied the ring since the first edit, so this one is lost and the window ends
    // at 3100, not 3200.
    EXPECT_EQ(engine.setLoopLength(loop, seconds(200)), StatusCode::QueueOverflow);
    EXPECT_EQ(windowAfterABlock(), (FrameSpan{3000, 3100}));
}

} // namespace
} // namespace vorn::test
