#include "engine/EngineRig.h"

namespace vorn::test {
namespace {

struct EngineLifecycle : ::testing::Test, EngineRig {};

TEST_F(EngineLifecycle, RefusesEverythingUntilInitialised) {
    Engine fresh;
    EXPECT_EQ(fresh.initialize({kNaN, 16, 128}), StatusCode::InvalidArgument);
    for (const Status status :
         {fresh.processBlock({}), fresh.pressPlay({0, 1}), fresh.setWetDb(0.0), fresh.setReverbDampingHz(100.0),
          fresh.createVoice({}).status, fresh.getLoopSnapshot({0, 1}).status, fresh.setLoopBoundaries({0, 1}, 0.0, 1.0),
          fresh.scheduleCopyLoop({0, 1}, {1, 1}, 0), fresh.exportLoopSnapshot(VoiceHandle{0, 1}, "", "")})
        EXPECT_EQ(status, StatusCode::InvalidState);
}

TEST_F(EngineLifecycle, KeepsItsLoopsThroughABadConfigurationAndDropsThemForAGoodOne) {
    const VoiceHandle loop = addLoop();
    engine.scheduleSetPlaybackEnabled(loop, true, 0);
    for (const Engine::Configuration bad : {Engine::Configuration{0.0, 16, 128}, {kRate, 0, 128}, {kRate, 16, 0}})
        EXPECT_EQ(engine.initialize(bad), StatusCode::InvalidArgument);
    EXPECT_TRUE(engine.isLoopAlive(loop));

    EXPECT_EQ(engine.initialize({kRate, 4, 128}), kOk);
    EXPECT_FALSE(engine.isLoopAlive(loop));
    const VoiceHandle successor = addLoop();
    render(128);
    EXPECT_FALSE(snapshot(successor).isPlaying);
}

TEST_F(EngineLifecycle, ReusesTheLowestFreeSlotUnderANewHandle) {
    std::vector<VoiceHandle> loops;
    while (loops.size() < 16)
        loops.push_back(addLoop());
    const auto seventeenth = engine.createLoop(settingsFor(buffers.front()));
    EXPECT_EQ(seventeenth.status, StatusCode::CapacityExceeded);
    EXPECT_EQ(seventeenth.value, kInvalidVoiceHandle);

    engine.destroyLoop(loops[7]);
    engine.destroyLoop(loops[2]);
    EXPECT_EQ(addLoop(), (VoiceHandle{2, 2}));
    for (const VoiceHandle dead : {loops[2], loops[7], VoiceHandle{0, 0}, kInvalidVoiceHandle})
        EXPECT_EQ(engine.destroyLoop(dead), StatusCode::InvalidVoiceId);
    EXPECT_EQ(engine.activeVoiceCount().value, 15u);
}

TEST_F(EngineLifecycle, LeavesNoLoopBehindWhenCreationFails) {
    StereoBlock buffer(kBufferFrames);
    void (*const faults[])(LoopConfiguration&){
        [](LoopConfiguration& loop) { loop.loopLengthSeconds = seconds(0.4); },
        [](LoopConfiguration& loop) { loop.loopLengthSeconds = seconds(kBufferFrames - 999); },
        [](LoopConfiguration& loop) { loop.loopLengthSeconds = kInfinity; },
        [](LoopConfiguration& loop) { loop.loopStartSeconds = -seconds(0.1); },
        [](LoopConfiguration& loop) { loop.bufferRight = nullptr; },
        [](LoopConfiguration& loop) { loop.crossfadeSeconds = kNaN; },
        [](LoopConfiguration& loop) { loop.noteReleaseSeconds = kNaN; },
    };
    for (const auto& addFault : faults) {
        LoopConfiguration settings = settingsFor(buffer);
        addFault(settings);
        EXPECT_EQ(engine.createLoop(settings).status, StatusCode::InvalidArgument) << &addFault - faults;
    }
    EXPECT_EQ(engine.activeVoiceCount().value, 0u);
    EXPECT_EQ(engine.createLoop(settingsFor(buffer, {1000, kBufferFrames})).status, kOk);
}

TEST_F(EngineLifecycle, PassesNothingFromADestroyedLoopToTheNextInItsSlot) {
    const VoiceHandle first = addLoop();
    const VoiceHandle other = addLoop();
    engine.setLoopBoundaries(first, 0.0, seconds(100));
    engine.scheduleSetRecordEnabled(first, true, 300);
    engine.scheduleExtendLoop(first, 300, 10, InsufficientSourcePolicy::ZeroFill);
    engine.scheduleSetPlaybackEnabled(other, true, 300);
    engine.setLoopInputGain(first, other, 1.0, 1.0);
    engine.setSendReverb(first, 1.0);
    engine.setTapeBias(first, 1.5);
    engine.destroyLoop(first);

    const VoiceHandle next = addLoop();
    render(512);
    EXPECT_EQ(layout(next).window, (FrameSpan{1000, 5000}));
    EXPECT_FALSE(snapshot(next).isRecording);
    EXPECT_EQ(engine.pendingLoopEditingJobCount().value, 0u);
    EXPECT_EQ(engine.getLoopInputGain(next, other).value, StereoGain{});
    EXPECT_EQ(engine.getSendBus1(next).value, 0.0);
    EXPECT_EQ(engine.getTapeBias(next).value, engine.getTapeBias(other).value);
    EXPECT_TRUE(snapshot(other).isPlaying);
}

TEST_F(EngineLifecycle, CreatesLoadsAndDestroysWithoutLimitWhileAudioIsOff) {
    StereoBlock buffer = markedAudio(kBufferFrames);
    const LoopDumpData dump = dumpOf(buffer, {10, 90}, {0, 100});
    const VoiceHandle kept = addLoop();
    for (int round = 0; round < 2100; ++round) {
        const auto loop = engine.createLoop(settingsFor(buffer));
        ASSERT_EQ(engine.loadLoopDump(loop.value, dump), kOk);
        ASSERT_EQ(engine.destroyLoop(loop.value), kOk);
        ASSERT_EQ(engine.loadLoopAudio(kept, {buffers[0].left.data(), buffers[0].right.data(), 100}), kOk);
    }
    EXPECT_EQ(engine.setLoopLength(kept, seconds(50)), kOk);
    render(128);
    EXPECT_EQ(layout(kept).window, (FrameSpan{0, 50}));
    EXPECT_THAT(takeEvents(EventType::QueueOverflow), ::testing::IsEmpty());
}

TEST_F(EngineLifecycle, KeepsEverySampleOfADumpAndItsBounds) {
    const VoiceHandle loop = addLoadedLoop({3000, 6000}, {2000, 7000});
    EXPECT_EQ(engine.getPosition(loop).value, seconds(3000));
    render(512);
    EXPECT_EQ(engine.getPosition(loop).value, seconds(3000));
    engine.pressPlay(loop);
    render(8000);

    EXPECT_EQ(buffers[0].left, markedAudio(kBufferFrames).left);
    EXPECT_EQ(buffers[0].right, markedAudio(kBufferFrames).right);
    EXPECT_EQ(layout(loop).window, (FrameSpan{3000, 6000}));
    EXPECT_EQ(layout(loop).recordedSpan, (FrameSpan{2000, 7000}));
    EXPECT_EQ(snapshot(loop).referenceStartSeconds, seconds(2000));
    EXPECT_EQ(snapshot(loop).referenceEndSeconds, seconds(7000));

    engine.setLoopBoundaries(loop, 0.0, seconds(kBufferFrames));
    render(128);
    EXPECT_EQ(buffers[0].left, markedAudio(kBufferFrames).left) << "the post-roll lies outside the span";
}

TEST_F(EngineLifecycle, WritesNoPostRollIntoAudioLoadedDuringARecording) {
    const VoiceHandle loop = addLoop();
    engine.setPostRollDurationSeconds(loop, 0.05);
    engine.pressRecord(loop);
    render(1000, 0.5);
    const StereoBlock audio = markedAudio(kBufferFrames);
    engine.loadLoopDump(loop, dumpOf(audio, {3000, 6000}, {2000, 7000}));
    render(4000, 0.5);

    EXPECT_EQ(buffers[0].left, audio.left);
    EXPECT_EQ(layout(loop).referenceSpan, (FrameSpan{2000, 7000}));
    EXPECT_FALSE(snapshot(loop).isPlaying);
    EXPECT_EQ(engine.getPosition(loop).value, seconds(3000));
}

TEST_F(EngineLifecycle, PutsACompactDumpAtTheStartOfTheBuffer) {
    const VoiceHandle loop = addLoadedLoop();
    const StereoBlock audio = markedAudio(4000);
    LoopDumpData dump = dumpOf(audio, {1500, 4500}, {1000, 5000});
    dump.sourceSampleRateHz = 44100;
    EXPECT_EQ(engine.loadLoopDump(loop, dump), kOk);

    EXPECT_EQ(layout(loop).window, (FrameSpan{500, 3500}));
    EXPECT_EQ(layout(loop).referenceSpan, (FrameSpan{0, 4000}));
    EXPECT_EQ(layout(loop).basePlaybackRate, 0.91875);
    EXPECT_EQ(buffers[0].left[3999], audio.left.back());
    EXPECT_EQ(buffers[0].left[4000], 0.0);
}

TEST_F(EngineLifecycle, RefusesAnInconsistentDumpAndPlaysOn) {
    const VoiceHandle loop = addLoadedLoop();
    engine.pressPlay(loop);
    const StereoBlock audio = markedAudio(3000);
    const StereoBlock tooLong = markedAudio(kBufferFrames + 1);
    for (const LoopDumpData& dump : {dumpOf(audio, {1500, 4500}, {1000, 5000}), dumpOf(audio, {500, 500}, {0, 1000}),
                                     dumpOf(audio, {0, 900}, {100, 1000}), dumpOf(audio, {100, 1001}, {100, 1000}),
                                     dumpOf(tooLong, {0, 100}, {0, 100})})
        EXPECT_EQ(engine.loadLoopDump(loop, dump), StatusCode::InvalidArgument) << dump.loopEndFrame;
    EXPECT_EQ(engine.loadLoopDump(loop, {}), StatusCode::NullPointer);
    EXPECT_TRUE(snapshot(loop).isPlaying);
    EXPECT_EQ(layout(loop).window, (FrameSpan{2000, 6000}));
}

TEST_F(EngineLifecycle, ClearsAPlayingLoopBySwappingItsBuffer) {
    const VoiceHandle loop = addLoadedLoop();
    engine.pressPlay(loop);
    EXPECT_NE(render(1000).left.back(), 0.0);

    StereoBlock silence(kBufferFrames);
    EXPECT_EQ(engine.replaceLoopBuffer(loop, silence.left.data(), silence.right.data(), kBufferFrames), kOk);
    buffers.clear();
    EXPECT_NEAR(render(48000).left.back(), 0.0, 1e-6);
    EXPECT_TRUE(snapshot(loop).isPlaying);
    EXPECT_FALSE(layout(loop).hasRecordedSpan);
    EXPECT_EQ(layout(loop).window, (FrameSpan{2000, 6000}));
}

TEST_F(EngineLifecycle, AdoptsAFilledBufferOfAnotherSize) {
    const VoiceHandle loop = addLoop();
    StereoBlock imported = markedAudio(700);
    engine.replaceLoopBuffer(loop, imported.left.data(), imported.right.data(), 700);
    EXPECT_EQ(engine.loadLoopAudio(loop, {imported.left.data(), imported.right.data(), 700, 24000.0}), kOk);
    engine.pressPlay(loop);

    EXPECT_GT(rms(render(2000).left), 0.01);
    EXPECT_EQ(imported.left, markedAudio(700).left);
    EXPECT_EQ(layout(loop).window, (FrameSpan{0, 700}));
    EXPECT_EQ(snapshot(loop).playbackRate, 0.5);
    EXPECT_EQ(layout(loop).playbackRate, 1.0);
}

TEST_F(EngineLifecycle, StartsOnTheFirstFrameOfAWindowWhoseTimeInSecondsIsNotExact) {
    std::uint32_t start = 3000;
    while (seconds(start) * kRate >= start)
        ++start;
    const FrameSpan window{start, start + 500};

    for (const VoiceHandle loop : {addLoop(window), addLoadedLoop(window)}) {
        engine.setPlaybackEnabled(loop, true);
        render(100);
        EXPECT_DOUBLE_EQ(engine.getPosition(loop).value, seconds(start + 100));
        EXPECT_EQ(engine.getLoopWrapCount(loop).value, 0u);
    }
}

TEST_F(EngineLifecycle, RestoresAnEmptyLoopWithItsWindow) {
    const VoiceHandle loop = addLoop();
    EXPECT_EQ(engine.restoreEmptyLoop(loop, {7000, kBufferFrames + 1}), StatusCode::InvalidArgument);
    EXPECT_EQ(engine.restoreEmptyLoop(loop, {7000, 9000}), kOk);
    render(256);
    EXPECT_EQ(layout(loop).window, (FrameSpan{7000, 9000}));
    EXPECT_EQ(layout(loop).recordedSpan, (FrameSpan{7000, 9000}));
    EXPECT_FALSE(layout(loop).hasRecordedSpan);
    EXPECT_EQ(engine.getPosition(loop).value, seconds(7000));
}

TEST_F(EngineLifecycle, SilencesWhatAWindowUncoversInABufferThatWasNotClean) {
    StereoBlock buffer = markedAudio(kBufferFrames);
    LoopConfiguration settings = settingsFor(buffer);
    settings.bufferIsSilent = false;
    engine.setLoopBoundaries(engine.createLoop(settings).value, 0.0, seconds(6000));
    render(128);

    StereoBlock expected = markedAudio(kBufferFrames);
    std::fill_n(&expected.right[0], 1000, 0.0);
    std::fill_n(&expected.right[5000], 1000, 0.0);
    EXPECT_EQ(buffer.right, expected.right);
}

} // namespace
} // namespace vorn::test
