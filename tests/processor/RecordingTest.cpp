#include "processor/ProcessorTestSupport.h"

#include <array>

namespace vorn::test {
namespace {

using Recording = ProcessorTest;

TEST_F(Recording, StartsOnTheFrameThatReachesTheThreshold) {
    const VoiceHandle loop = addEmptyLoop(1.0);
    rig.setGlobal(Id::RecordThreshold, -30.0);
    for (const bool armed : {true, false, true}) {
        pressRecord(loop);
        EXPECT_EQ(rig.view(loop).pendingRecordStart, armed);
    }

    constexpr int kOnsetFrame = 5 * 128 + 37;
    rig.render(1024 / kEngineSampleRate, [](std::int64_t frame) { return frame < kOnsetFrame ? 0.031 : -0.032; });
    EXPECT_TRUE(isRecording(loop));
    EXPECT_FALSE(rig.view(loop).pendingRecordStart);
    EXPECT_NEAR(rig.view(loop).snapshot.positionSeconds * kEngineSampleRate, 1024 - kOnsetFrame, 1e-6);
}

TEST_F(Recording, TheChainRecordsEachLoopOnceInNumberOrder) {
    const VoiceHandle second = addEmptyLoop(0.2);
    const VoiceHandle deleted = addEmptyLoop(0.2);
    const VoiceHandle fourth = addEmptyLoop(0.4);
    rig->loops().deleteLoop(deleted);
    rig.setGlobal(Id::RecordChain, 1.0);

    pressRecord(second);
    for (const auto& [inSecond, inFourth] : {std::pair{true, false}, {false, true}, {false, true}, {false, false}}) {
        rig.render(0.18, sineSource(440.0));
        EXPECT_EQ(isRecording(second), inSecond);
        EXPECT_EQ(isRecording(fourth), inFourth);
    }
    EXPECT_GT(rms(rig.audio(fourth)->left()), 0.15);
    EXPECT_FALSE(isPlaying(rig.loop(1)));
}

/// Where a frame lies on a steady tone of `step` radians a frame: its amplitude, and its phase in frames.
struct TonePoint {
    double amplitude;
    double phaseFrames;
};

TonePoint tonePointAt(SignalView signal, std::size_t frame, double step) {
    const double before = signal[frame - 1], now = signal[frame], after = signal[frame + 1];
    const double phase = std::atan2(now, (after - before) / (2.0 * std::sin(step)));
    return {std::sqrt(std::max(0.0, now * now - before * after)) / std::abs(std::sin(step)), phase / step};
}

TEST(RecordChain, HandsOverAtTheWrapSoThatTwoTakesHoldTheInputOnceAndInOrder) {
    constexpr double kHz = 441.7, kAmplitude = 0.25;
    constexpr std::size_t kFirstFrames = 12345, kSecondFrames = 7001, kStartFrame = 4800;
    // A take fades in over its first 10 ms of input, or below normal speed over the buffer frames that those take at
    // normal speed, and writing runs 8 buffer frames behind the head: the fade covers the window's edge that the head
    // starts from, and its first writes land behind the head, at the far edge. The frames on either side of a frame
    // take part in measuring it.
    constexpr double kFadeInFrames = 480.0;
    constexpr std::size_t kWriteLagFrames = 8, kNeighbour = 1;
    const double inputStep = 2.0 * std::numbers::pi * kHz / kEngineSampleRate;
    const double period = kEngineSampleRate / kHz;
    // One rate throughout, and a change of speed, of direction or of both at the hand-over.
    const std::pair<double, double> rates[] = {
        {1.0, 1.0},  {-1.0, -1.0}, {0.73, 0.73}, {-1.6, -1.6}, {2.5, 2.5},   {-3.3, -3.3},  {4.0, 4.0},
        {1.0, -1.0}, {3.3, -1.0},  {-1.0, 0.5},  {-0.73, 2.5}, {1.0, 0.73},  {-0.73, 1.0},  {1.0, 2.5},
        {1.0, 3.3},  {4.0, 0.25},  {0.5, -4.0},  {-2.5, 0.1},  {0.1, -0.73}, {-1.6, -0.73},
    };
    for (const auto& [firstRate, secondRate] : rates) {
        for (const int blockFrames : {1, 64, 1000}) {
            SCOPED_TRACE(testing::Message()
                         << "rates " << firstRate << " then " << secondRate << ", blocks of " << blockFrames);
            ProcessorRig rig(kEngineSampleRate, blockFrames);
            rig.hearOnlyLoops();
            std::vector<VoiceHandle> loops;
            double seconds = 0.1;
            for (const auto& [frames, rate] : {std::pair{kFirstFrames, firstRate}, {kSecondFrames, secondRate}}) {
                loops.push_back(*rig->loops().createLoopWithBufferFrames(
                    static_cast<std::uint32_t>(frames + 2 * kStartFrame), nullptr, frames / kEngineSampleRate,
                    kStartFrame / kEngineSampleRate));
                rig.set(loops.back(), Id::Rate, rate);
                seconds += static_cast<double>(frames) / std::abs(rate) / kEngineSampleRate;
            }
            rig.setGlobal(Id::RecordChain, 1.0);
            rig->gate().hold().recording().toggleRecordingFromKeyboard(loops[0]);
            rig.render(seconds, sineSource(kHz, kAmplitude));

            // Outside that fade, every frame of a window holds the tone at the input frame in which the head entered
            // it, give or take a lag of the take's own. Each take's pass is timed from where its head began.
            std::array<double, 2> leads{};
            for (std::size_t take = 0; take < loops.size(); ++take) {
                EXPECT_FALSE(rig.view(loops[take]).snapshot.isRecording) << take;
                const double rate = take ? secondRate : firstRate, speed = std::abs(rate);
                const std::size_t frames = take ? kSecondFrames : kFirstFrames;
                const auto audio = rig.audio(loops[take]);
                const SignalView window = slice(audio->left(), kStartFrame, kStartFrame + frames);
                const std::size_t fadeIn = static_cast<std::size_t>(std::ceil(kFadeInFrames * std::max(speed, 1.0))) +
                                           kWriteLagFrames + kNeighbour;
                const std::size_t behind = kWriteLagFrames + kNeighbour;
                const std::size_t first = rate > 0 ? fadeIn : behind, last = frames - (rate > 0 ? behind : fadeIn);
                std::optional<double> firstLead;
                double worstLevel = 0.0, worstPhase = 0.0, sum = 0.0;
                for (std::size_t frame = first; frame < last; ++frame) {
                    const double pass = static_cast<double>(rate > 0 ? frame : frames - 1 - frame);
                    const TonePoint point = tonePointAt(window, frame, inputStep / rate);
                    const double lead = point.phaseFrames / rate - pass / speed;
                    if (!firstLead)
                        firstLead = lead;
                    const double apart = std::remainder(lead - *firstLead, period);
                    sum += apart;
                    worstLevel = std::max(worstLevel, std::abs(point.amplitude / kAmplitude - 1.0));
                    worstPhase = std::max(worstPhase, std::abs(apart));
                }
                EXPECT_LT(worstLevel, 0.02) << take;
                EXPECT_LT(worstPhase, 0.25) << take;
                leads[take] = *firstLead + sum / static_cast<double>(last - first);
            }
            // The second take's pass begins with the input that came as the first's pass ended, give or take the
            // half of an input frame that it begins on.
            const double firstPassFrames = static_cast<double>(kFirstFrames) / std::abs(firstRate);
            EXPECT_LE(std::abs(std::remainder(leads[1] - leads[0] - firstPassFrames, period)), 0.55);
        }
    }
}

TEST_F(Recording, TheChainEndsWithItsLoopItsKeyItsSwitchOrItsStop) {
    const std::function<void(VoiceHandle)> endings[] = {
        [&](VoiceHandle loop) { rig->loops().deleteLoop(loop); }, [&](VoiceHandle loop) { pressRecord(loop); },
        [&](VoiceHandle loop) { rig->gate().hold().recording().stopRecordingForLoopFromUser(loop); },
        [&](VoiceHandle) { rig.setGlobal(Id::RecordChain, 0.0); },
        [&](VoiceHandle loop) { rig->gate().hold().engine().commandLoop(loop, Engine::LoopCommand::PlayOff); }};
    for (const auto& end : endings) {
        rig->loops().replaceAllLoops({});
        const VoiceHandle first = addEmptyLoop(0.2);
        const VoiceHandle next = addEmptyLoop(1.0);
        rig.setGlobal(Id::RecordChain, 1.0);
        pressRecord(first);
        rig.render(0.1);
        end(first);
        rig.render(0.3);
        EXPECT_FALSE(isPlaying(next));
        // Nor does it wake when the loop plays on.
        rig->gate().hold().engine().commandLoop(first, Engine::LoopCommand::PlayOn);
        rig.render(0.3);
        EXPECT_FALSE(isPlaying(next));
    }
}

TEST_F(Recording, OnePassLastsAsLongAsTheWindowAtTheLoopsRate) {
    for (const auto& [rate, seconds] : {std::pair{1.0, 0.8}, {-2.0, 0.4}, {0.0, 0.8}}) {
        const VoiceHandle loop = addEmptyLoop(0.8);
        rig.set(loop, Id::RecordMode, 1.0);
        rig.set(loop, Id::FadeTime, 0.0);
        rig.set(loop, Id::Rate, rate);
        pressRecord(loop);
        rig.render(seconds - 0.02);
        EXPECT_TRUE(isRecording(loop)) << rate;
        rig.render(0.06);
        EXPECT_FALSE(isRecording(loop)) << rate;
    }
}

TEST_F(Recording, TruncationTrimsATakeThatHasNotWrappedAndLaterEditsKeepIt) {
    rig.setGlobal(Id::RecordTruncation, 1.0);
    for (const bool wraps : {false, true}) {
        const VoiceHandle loop = addEmptyLoop(2.0);
        rig->gate().hold().engine().cutToPositionSeconds(loop, 0.5);
        pressRecord(loop);
        rig.render(wraps ? 2.4 : 0.8, sineSource(440.0));
        pressRecord(loop);
        rig.set(loop, Id::Pan, 0.5);
        rig.render(0.2);
        expectWindow(loop, wraps ? 0.0 : 0.5, wraps ? 2.0 : 0.8);
    }
}

TEST_F(Recording, ALoopRecordsTheLoopsAndTheShareOfTheInputThatItIsGiven) {
    addPlayingTone(440.0, 2.0);
    addPlayingTone(700.0, 2.0);
    const VoiceHandle target = addEmptyLoop(1.0);
    rig->mailbox().editLoopControlState(target, [](RuntimeLoopControlState& state) {
        state.params.loopInputPercentByLoopNumber[1] = 100.0;
        state.params.inputLivePercent = 50.0;
    });
    pressRecord(target);
    rig.render(0.8, sineSource(1000.0));

    const auto audio = rig.audio(target);
    const SignalView take = slice(audio->left(), 12000, 36000);
    EXPECT_GT(amplitudeAt(take, 440.0), 0.1);
    EXPECT_LT(amplitudeAt(take, 700.0), 0.002);
    EXPECT_NEAR(amplitudeAt(take, 1000.0), 0.125, 0.005);
}

TEST_F(Recording, ASampleThatIsNotANumberRuinsNothing) {
    const VoiceHandle loop = addEmptyLoop(0.3);
    rig.set(loop, Id::ReverbSend, 1.0);
    pressRecord(loop);
    rig.render(0.2, [](std::int64_t frame) { return frame % 3000 ? 0.1 : (frame % 2000 ? NAN : INFINITY); });
    EXPECT_LT(peak(rig.render(0.5).left), 2.0);
    EXPECT_LT(peak(rig.audio(loop)->left()), 1.0);
}

} // namespace
} // namespace vorn::test
