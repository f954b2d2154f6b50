#include "engine/EngineRig.h"
#include "support/AllocationTrap.h"

#include <functional>
#include <random>

namespace vorn::test {
namespace {

using ::testing::DoubleNear;
using ::testing::Each;
using ::testing::Pointwise;

struct EngineProcessing : ::testing::Test, EngineRig {};

TEST_F(EngineProcessing, RefusesABadBlockWithoutAdvancing) {
    std::vector<double> samples(kMaxBlockFrames + 1);
    double* const data = samples.data();
    EXPECT_EQ(engine.processBlock({}), kOk);
    EXPECT_EQ(engine.processBlock({data, data, data, nullptr, 1}), StatusCode::NullPointer);
    EXPECT_EQ(engine.processBlock({data, data, data, data, kMaxBlockFrames + 1}), StatusCode::InvalidArgument);
    EXPECT_EQ(engine.processBlockInterleaved({data, data, kMaxBlockFrames + 1}), StatusCode::InvalidArgument);
    EXPECT_EQ(engine.timelineSample(), 0u);
}

TEST_F(EngineProcessing, PassesTheInputThroughTheInputAndDryLevels) {
    EXPECT_THAT(render(64, 0.5).left, Each(0.0));
    engine.setDryDb(-6.0);
    engine.setInputDb(kInfinity);
    EXPECT_EQ(engine.setInputDb(kNaN), StatusCode::InvalidArgument);
    EXPECT_EQ(engine.getInputDb().value, 24.0);
    EXPECT_THAT(render(64, 0.1).right, Each(DoubleNear(0.794328, 1e-6)));
}

TEST_F(EngineProcessing, LagsALevelOverExactlyItsTime) {
    EXPECT_EQ(engine.setDryDbLagTime(-1.0), StatusCode::InvalidArgument);
    engine.setDryDbLagTime(seconds(1000));
    engine.setDryDb(0.0);
    const StereoBlock output = render(1000, 1.0);
    EXPECT_NEAR(output.left[499], 0.5, 1e-12);
    EXPECT_LT(output.left[998], 1.0);
    EXPECT_EQ(output.left[999], 1.0);
}

TEST_F(EngineProcessing, InterleavesItsChannelsOnRequest) {
    engine.setDryDb(0.0);
    const std::array input{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    std::array<double, 6> output{};
    EXPECT_EQ(engine.processBlockInterleaved({input.data(), output.data(), 3}), kOk);
    EXPECT_EQ(output, input);
}

TEST_F(EngineProcessing, SumsItsLoopsAndTheReverbUnderTheWetLevel) {
    EngineRig solo;
    for (EngineRig* rig : std::initializer_list<EngineRig*>{&solo, this, this}) {
        const VoiceHandle loop = rig->addLoadedLoop();
        rig->engine.setSendReverb(loop, 0.5);
        rig->engine.pressPlay(loop);
    }
    engine.setWetDb(20.0 * std::log10(0.5));
    const StereoBlock expected = solo.render(16000);
    EXPECT_THAT(render(16000).left, Pointwise(DoubleNear(1e-9), expected.left));

    EngineRig withoutReverb;
    withoutReverb.engine.pressPlay(withoutReverb.addLoadedLoop());
    EXPECT_THAT(withoutReverb.render(16000).left, ::testing::Not(Pointwise(DoubleNear(1e-3), expected.left)));
}

TEST_F(EngineProcessing, RecordsOneLoopIntoAnotherAlikeWhenBlocksAreSplit) {
    const auto bounce = [](std::size_t laterBlockFrames) {
        EngineRig rig;
        const VoiceHandle destination = rig.addLoop();
        const VoiceHandle source = rig.addLoadedLoop();
        rig.engine.setLoopInputGain(source, destination, 1.0, 1.0);
        rig.engine.pressPlay(source);
        rig.engine.pressRecord(destination);
        rig.render(128);
        for (int block = 0; block < 24; ++block)
            rig.render(128, 0.0, laterBlockFrames);
        return rig.buffers.front().left;
    };
    const std::vector<double> whole = bounce(128);
    EXPECT_GT(rms(slice(whole, 2000, 4000)), 0.01);
    EXPECT_THAT(bounce(91), Pointwise(DoubleNear(1e-9), whole));
}

TEST_F(EngineProcessing, StaysInsideEvenATinyBufferWhateverIsPlayedOnIt) {
    constexpr std::size_t kGuardFrames = 32;
    std::mt19937 random(11);
    const auto below = [&](std::uint32_t limit) { return static_cast<std::uint32_t>(random() % limit); };
    const auto oneOf = [&](std::vector<double> values) { return values[random() % values.size()]; };

    for (const std::uint32_t frames : {1, 2, 3, 5, 9, 17, 700}) {
        // A read from the guards would be heard as NaN, and a write would replace one.
        std::vector<double> memory(frames + 2 * kGuardFrames, kNaN);
        double* const audio = &memory[kGuardFrames];
        std::fill_n(audio, frames, 0.1);
        const VoiceHandle loop = engine.createVoice({audio, audio, frames, 0, frames}).value;
        engine.setMainInputGain(loop, 1.0, 1.0);
        engine.setBufferKeepGain(loop, 0.5);

        const std::function<void()> moves[] = {
            [&] { engine.pressPlay(loop); },
            [&] { engine.pressRecord(loop); },
            [&] { engine.setLoopEnabled(loop, below(4) != 0); },
            [&] {
                engine.setPlaybackRate(loop, oneOf({-4.0, -1.0, -0.3, -1e-13, 0.0, 1e-9, 0.75, 1.0, 3.9}));
            },
            [&] {
                engine.setCrossfadeTimeSeconds(loop, oneOf({0.0, 0.001, 10.0}));
            },
            [&] {
                engine.setPostRollDurationSeconds(loop, oneOf({0.0, 0.02}));
            },
            [&] {
                engine.cutToPositionSeconds(loop, oneOf({-1e300, -1e-20, 0.0, seconds(frames), 0.0101, 1e300}));
            },
            [&] { engine.setLoopBoundaries(loop, seconds(below(frames)), seconds(1 + below(frames))); },
            [&] { engine.noteOn(loop, static_cast<std::uint8_t>(below(4) * 42), 100); },
            [&] {
                engine.loadLoopAudio(loop, {audio, audio, 1 + below(frames)});
            },
        };
        for (int round = 0; round < 1000; ++round) {
            moves[below(std::size(moves))]();
            ASSERT_THAT(render(1 + below(100), 0.1).left, Each(DoubleNear(0.0, 1.0))) << frames << " frames, " << round;
        }
        EXPECT_EQ(std::ranges::count_if(memory, [](double sample) { return std::isnan(sample); }), 2 * kGuardFrames);
        engine.destroyLoop(loop);
    }
}

TEST_F(EngineProcessing, NeverTouchesTheHeapInTheAudioCallback) {
    std::vector<VoiceHandle> loops;
    while (loops.size() < 15)
        loops.push_back(addLoadedLoop());
    StereoBlock spare(kBufferFrames);
    StereoBlock block(kMaxBlockFrames);
    PlayheadList heads;
    std::array<EventRecord, 64> events;
    ASSERT_GT(heapCallsDuring([&] { engine.getLoopPlayheads(loops[0]); }), 0u);

    const AllocationTrap trap;
    engine.setReverbShimmerAmountPercent(100.0);
    for (std::uint32_t round = 0; round < 120; ++round) {
        const VoiceHandle loop = loops[round % loops.size()];
        const VoiceHandle guest = engine.createLoop(settingsFor(spare)).value;
        engine.replaceLoopBuffer(guest, spare.left.data(), spare.right.data(), kBufferFrames);
        engine.loadLoopDump(guest, dumpOf(spare, {10, 900}, {0, 1000}));
        engine.scheduleLoopRouteGainChange(loop, guest, engine.timelineSample() + 9, 1.0, 1.0);
        engine.scheduleExtendLoop(loop, 0, 10, InsufficientSourcePolicy::ZeroFill);
        engine.setSendReverb(loop, 0.5);
        engine.setLoopLength(loop, seconds(500 + round));
        engine.pressRecord(loop);
        engine.noteOn(loop, static_cast<std::uint8_t>(round), 100);
        engine.processBlock(
            {block.left.data(), block.right.data(), block.left.data(), block.right.data(), 1 + 2 * round});
        engine.popEvents(events.data(), events.size());
        engine.getLoopSnapshot(loop);
        engine.getLoopPlayheads(loop, heads);
        engine.destroyLoop(guest);
    }
    EXPECT_EQ(trap.heapCalls(), 0u);
    EXPECT_EQ(engine.timelineSample(), 120u * 120u);
}

} // namespace
} // namespace vorn::test
