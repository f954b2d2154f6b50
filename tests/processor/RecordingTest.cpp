#include "processor/ProcessorTestSupport.h"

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

/// The distance between two frames of a tone of that period, the nearest way round.
double framesApart(double a, double b, double period) {
    return std::abs(std::remainder(a - b, period));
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
    for (const double rate : {1.0, -1.0, 0.73, -1.6, 2.5, -3.3, 4.0}) {
        for (const int blockFrames : {64, 128, 1024}) {
            SCOPED_TRACE(testing::Message() << "rate " << rate << ", blocks of " << blockFrames);
            ProcessorRig rig(kEngineSampleRate, blockFrames);
            rig.hearOnlyLoops();
            std::vector<VoiceHandle> loops;
            for (const std::size_t frames : {kFirstFrames, kSecondFrames}) {
                loops.push_back(*rig->loops().createLoopWithBufferFrames(
                    static_cast<std::uint32_t>(frames + 2 * kStartFrame), nullptr, frames / kEngineSampleRate,
                    kStartFrame / kEngineSampleRate));
                rig.set(loops.back(), Id::Rate, rate);
            }
            rig.setGlobal(Id::RecordChain, 1.0);
            rig->gate().hold().recording().toggleRecordingFromKeyboard(loops[0]);
            const double speed = std::abs(rate);
            rig.render((kFirstFrames + kSecondFrames) / speed / kEngineSampleRate + 0.1, sineSource(kHz, kAmplitude));

            // Outside that fade, every frame of both windows holds the tone at the input frame that the head met
            // there, the second take going on from the input frame after the first's last.
            const double bufferStep = inputStep / rate;
            std::optional<double> firstOffset;
            double takeStartFrame = 0.0;
            for (std::size_t take = 0; take < loops.size(); ++take) {
                EXPECT_FALSE(rig.view(loops[take]).snapshot.isRecording) << take;
                const std::size_t frames = take ? kSecondFrames : kFirstFrames;
                const auto audio = rig.audio(loops[take]);
                const SignalView window = slice(audio->left(), kStartFrame, kStartFrame + frames);
                const std::size_t fadeIn = static_cast<std::size_t>(std::ceil(kFadeInFrames * std::max(speed, 1.0))) +
                                           kWriteLagFrames + kNeighbour;
                const std::size_t behind = kWriteLagFrames + kNeighbour;
                const std::size_t first = rate > 0 ? fadeIn : behind, last = frames - (rate > 0 ? behind : fadeIn);
                double worstLevel = 0.0, worstPhase = 0.0;
                for (std::size_t frame = first; frame < last; ++frame) {
                    const double pass = static_cast<double>(rate > 0 ? frame : frames - frame);
                    const double inputFrame = takeStartFrame + pass / speed;
                    const TonePoint point = tonePointAt(window, frame, bufferStep);
                    const double offset = point.phaseFrames / rate - inputFrame;
                    if (!firstOffset)
                        firstOffset = offset;
                    worstLevel = std::max(worstLevel, std::abs(point.amplitude / kAmplitude - 1.0));
                    worstPhase = std::max(worstPhase, framesApart(offset, *firstOffset, kEngineSampleRate / kHz));
                }
                EXPECT_LT(worstLevel, 0.02) << take;
                EXPECT_LT(worstPhase, 0.25) << take;
                // The take ends on the frame whose step crosses the far edge. A reverse head starts on the window's
                // first frame, which its pass comes back to at the end.
                const double lap = static_cast<double>(frames) / speed;
                takeStartFrame += rate > 0 ? std::ceil(lap) : std::floor(lap) + 1.0;
            }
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
