/*
 * Checks the loop playback of a Voice: where its heads go, how smoothly they fade, and when it
 * reports wraps. The strictest tests run a voice beside PlainLoop, a simpler model given the same
 * noise and settings, and compare the two frame by frame. Others play a quiet tone and bound the
 * largest step between samples, or compare positions counted out in frames. A rig gathers what it
 * plays in rig.played, so a check on that covers everything since the rig was built, not just the
 * last call.
 */
#include "engine/voice/VoiceRig.h"
#include "support/PlainLoop.h"

#include <gmock/gmock.h>

#include <numbers>

namespace vorn::test {
namespace {

using testing::ElementsAre;

constexpr double kModelTolerance = 1e-7;
constexpr std::size_t kBufferFrames = 9000;

// Low enough for the tape stage to be linear, and for a click to stand far above the tone's own steps.
constexpr double kToneHz = 210.0;
constexpr double kToneLevel = 0.05;
// An equal-power crossfade can raise a tone by 3 dB, which the centre pan takes off again.
const double kSmoothStep = 1.15 * toneStep(kToneHz, kToneLevel);

// The default window of 4057 frames holds about 17.75 periods of the tone. Its ends therefore
// don't match, and a seam without a fade makes a step that the tests can see.
VoiceRig toneLoop(FrameSpan window = {2000, 6057}) {
    return {tone(kToneHz, kBufferFrames, kToneLevel), window};
}

/// A voice and the plain model, set up alike over the same noise.
struct Twins {
    explicit Twins(const PlainLoop::Settings& s)
        : rig({noise(kBufferFrames, 1.0, 1), noise(kBufferFrames, 1.0, 2)},
              {static_cast<std::uint32_t>(s.loopStart), static_cast<std::uint32_t>(s.loopEnd)}, s.sampleRate),
          model(rig.buffer.left, rig.buffer.right, s) {
        Voice& voice = rig.voice;
        voice.setPlaybackRate(s.rate);
        voice.setCrossfadeTimeSeconds(s.crossfadeSeconds);
        voice.tapeStage().setTapePregain(s.pregain);
        voice.tapeStage().setTapeBias(s.bias);
        voice.tapeStage().setTapeBassFrequency(s.bassHz);
        voice.tapeStage().setTapeBassBoost(s.bassBoostDb);
        voice.tapeStage().setTapeBassQ(s.bassQ);
        // The filters are set as a group, and only if highpassHz is above zero; a case that gives
        // lowpassHz or filterQ alone would leave the voice's filters untouched.
        if (s.highpassHz > 0.0) {
            voice.setPostHpfCutoffHz(s.highpassHz);
            voice.setPostLpfCutoffHz(s.lowpassHz);
            voice.setPostHpfQ(s.filterQ);
            voice.setPostLpfQ(s.filterQ);
        }
        voice.setPostOutputGain(s.gain);
        voice.setPostPanPosition(s.pan);
        voice.setPlaybackEnabled(true);
    }

    // Stands apart from run() so that a test can change the model's settings between single frames
    // while the voice slews by itself.
    void runModel(std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i) {
            const auto [left, right] = model.nextFrame();
            expected.left.push_back(left);
            expected.right.push_back(right);
        }
    }

    void run(std::size_t frames) {
        rig.run(frames);
        runModel(frames);
    }

    // Only meaningful when the voice and the model have run for the same number of frames, as
    // run() ensures.
    double error() const {
        return std::max(largestDifference(rig.played.left, expected.left),
                        largestDifference(rig.played.right, expected.right));
    }

    // Must stay declared before model: members are built in this order, and the model is built
    // from rig.buffer.
    VoiceRig rig;
    PlainLoop model;
    StereoSignal expected;
};

TEST(Playback, EqualsThePlainModelThroughWrapsAndCuts) {
    // The cases reach for the edges: a window of one frame at rate zero, the whole buffer at
    // nearly four times speed, no crossfade at all, and a crossfade of 50 ms over a window of only
    // 300 frames.
    const PlainLoop::Settings cases[] = {
        {.loopStart = 1000, .loopEnd = 5000},
        {.loopStart = 1000, .loopEnd = 5000, .rate = 0.73, .pan = -1.0},
        {.loopStart = 0, .loopEnd = kBufferFrames, .rate = 3.91, .pan = 1.0},
        {.loopStart = 0, .loopEnd = kBufferFrames, .rate = -1.37, .crossfadeSeconds = 0.0},
        {.loopStart = 4000, .loopEnd = 4300, .rate = -0.5, .crossfadeSeconds = 0.05},
        {.loopStart = 4000, .loopEnd = 4001, .rate = 0.0},
        {.loopStart = 4000, .loopEnd = 4100},
        {.sampleRate = 96000, .loopStart = 10, .loopEnd = 3000, .rate = 2.0, .pregain = 3.0, .bias = -0.7},
        {.loopStart = 500, .loopEnd = 7000, .highpassHz = 11.0, .lowpassHz = 17000.0, .filterQ = 0.1},
        // Everything that magnifies an error in the tangents, turned up full.
        {.loopStart = 500,
         .loopEnd = 7000,
         .rate = 0.02,
         .pregain = 16.0,
         .bias = 2.0,
         .bassHz = 260.0,
         .bassBoostDb = 24.0,
         .bassQ = 4.0,
         .highpassHz = 240.0,
         .lowpassHz = 260.0,
         .filterQ = 10.0,
         .gain = 3.98},
    };
    for (const auto& settings : cases) {
        Twins twins(settings);
        twins.run(11000);
        twins.rig.voice.cutToNormalizedPosition(0.375);
        // The same place in frames: for a window from 1000 to 5000, 0.375 lands on 2500.
        twins.model.cutTo(settings.loopStart + 0.375 * (settings.loopEnd - settings.loopStart));
        twins.run(11000);

        EXPECT_LT(twins.error(), kModelTolerance) << "case " << &settings - cases;
        // Guards against a pass in which voice and model agree only because both are silent.
        EXPECT_GT(peak(twins.expected.left) + peak(twins.expected.right), 1e-5) << "case " << &settings - cases;
    }
}

TEST(Playback, EqualsThePlainModelWhileRateGainAndPanSlew) {
    Twins twins({.loopStart = 1000, .loopEnd = 5000});
    Voice& voice = twins.rig.voice;
    // The times go in ahead of the targets, so that the changes below are ramps and not jumps.
    voice.setPlaybackRateSlewTime(4096 / kSignalRate);
    voice.setPostOutputGainSlewTime(3000 / kSignalRate);
    voice.setPostPanSlewTime(1000 / kSignalRate);
    voice.setPlaybackRate(-2.0);
    voice.setPostOutputGain(0.25);
    voice.setPostPanPosition(0.9);

    twins.rig.run(6000);
    // Counting starts at 1 because the first frame already has one step of each ramp behind it.
    // The rate moves by 3 / 4096 a frame, so it passes through zero and turns round after about
    // 1365 frames.
    for (double frame = 1; frame <= 6000; ++frame) {
        twins.model.settings.rate = std::lerp(1.0, -2.0, std::min(frame / 4096, 1.0));
        twins.model.settings.gain = std::lerp(1.0, 0.25, std::min(frame / 3000, 1.0));
        twins.model.settings.pan = std::lerp(0.0, 0.9, std::min(frame / 1000, 1.0));
        twins.runModel(1);
    }
    EXPECT_LT(twins.error(), kModelTolerance);
}

TEST(Playback, DoesNotDependOnHowTheAudioIsCutIntoBlocks) {
    // Plays one long script that brings in a note, recording, slews, a tape stop and a restart,
    // and leaves only the length of the blocks to the caller.
    const auto perform = [](std::function<std::uint32_t()> blockFrames) {
        Twins twins({.loopStart = 1000,
                     .loopEnd = 5000,
                     .rate = 0.73,
                     .bias = 0.5,
                     .bassBoostDb = 6.0,
                     .highpassHz = 80.0,
                     .lowpassHz = 5000.0});
        VoiceRig& rig = twins.rig;
        rig.blockFrames = std::move(blockFrames);
        rig.voice.setTapeStopMode(TapeStopMode::StartAndStop);
        rig.voice.setPlaybackRateSlewTime(1.5);
        rig.voice.noteOn(67, 100);
        rig.recordUntil(7000, noise(9000, 0.3, 3));
        rig.voice.noteOff(67);
        rig.voice.setPlaybackRate(-1.2);
        rig.voice.setPlaybackEnabled(false);
        rig.run(60000);
        rig.play(5000);
        return std::pair(rig.played.left, rig.takeEvents());
    };

    const auto [audio, events] = perform([] { return 1; });
    // A fixed seed gives the same block lengths, from 1 to 300 frames, on every run, so a failure
    // can be repeated.
    std::mt19937 random(7);
    for (const auto& [cutAudio, cutEvents] :
         {perform([] { return 1024; }), perform([&] { return 1 + random() % 300; })}) {
        EXPECT_LT(largestDifference(cutAudio, audio), 1e-12);
        // Events must agree exactly, their frame times included, whereas the audio may differ by
        // rounding.
        EXPECT_EQ(cutEvents, events);
    }
}

TEST(Playback, HasNoStepAtAStartASeamACutOrAStop) {
    for (const double rate : {1.0, -1.0, 0.5, 2.0}) {
        VoiceRig rig = toneLoop();
        rig.voice.setPlaybackRate(rate);
        rig.cutTo(3000);
        // Long enough for the slowest case to meet the seam: at half speed, the 3057 frames from
        // 3000 to the end take 6114.
        rig.play(8500);
        rig.cutTo(4444);
        rig.run(1100);
        rig.voice.setPlaybackEnabled(false);
        rig.run(1000);

        EXPECT_GT(rig.voice.wrapCount(), 0u);
        // A head at twice the speed takes steps twice as large from the same tone, so the bound
        // grows with the rate.
        EXPECT_LT(largestStep(rig.played.left), kSmoothStep * std::abs(rate)) << rate;
    }
}

TEST(Playback, HasNoStepWhereOneFadeInterruptsAnother) {
    const auto start = [](VoiceRig& rig) { rig.voice.setPlaybackEnabled(true); };
    const auto stop = [](VoiceRig& rig) { rig.voice.setPlaybackEnabled(false); };
    const auto cutTo = [](double phase) { return [=](VoiceRig& rig) { rig.cutTo(phase); }; };
    const struct {
        const char* name;
        bool isPlaying;
        std::vector<std::function<void(VoiceRig&)>> moves;
    } cases[] = {{"start, cut", false, {start, cutTo(4444)}},
                 {"start, stop", false, {start, stop}},
                 {"cut, cut", true, {cutTo(4444), cutTo(2345)}},
                 {"cut, wrap", true, {cutTo(5950)}},
                 {"cut, stop", true, {cutTo(4444), stop}},
                 {"cut, stop, start", true, {cutTo(4444), stop, start}},
                 {"cut, stop, cut, start", true, {cutTo(4444), stop, cutTo(2345), start}}};

    for (const auto& [name, isPlaying, moves] : cases) {
        // These gaps are shorter than the 480 frames of a stop's fade. With 0, the moves follow
        // each other with no audio between them.
        for (const std::size_t framesApart : {0, 57, 130, 300}) {
            VoiceRig rig = toneLoop();
            rig.cutTo(2114);
            if (isPlaying)
                rig.play(1000);
            for (const auto& move : moves) {
                move(rig);
                rig.run(framesApart);
            }
            rig.run(1000);
            EXPECT_LT(largestStep(rig.played.left), 1.3 * kSmoothStep) << name << ", " << framesApart << " apart";
        }
    }
}

TEST(Playback, KeepsItsLevelInAWindowShorterThanTheCrossfade) {
    VoiceRig rig = toneLoop({2000, 2600});
    // Half a second is 24000 frames, forty times the length of the window.
    rig.voice.setCrossfadeTimeSeconds(0.5);
    rig.play(1000);

    // An undisturbed tone would give half its peak level here: one factor of 0.707 for the RMS and
    // another for the centre pan. The bound lets it sink by about 2 dB.
    EXPECT_GT(rms(rig.run(6000)), 0.4 * kToneLevel);
    EXPECT_LT(largestStep(rig.played.left), kSmoothStep);
}

TEST(Playback, ResumesOnOneHeadWhenAStopThatInterruptedACrossfadeIsCancelled) {
    // Stopped for longer than it had been fading in, the new head has died away, and restarts where the stop caught it.
    for (const auto& [framesStopped, phase] : {std::pair{50, 4750}, {200, 4700}}) {
        VoiceRig rig = toneLoop();
        rig.play(1000);
        rig.cutTo(4000);
        rig.run(100);
        rig.voice.setPlaybackEnabled(false);
        rig.run(framesStopped);
        rig.play(600);

        EXPECT_NEAR(rig.phase(), phase, 1e-6);
        EXPECT_EQ(rig.playheads()[0].state, HeadState::Playing);
        EXPECT_EQ(rig.playheads()[1].state, HeadState::Stopped);
    }
}

TEST(Playback, StepsAtTheSeamWithoutACrossfade) {
    VoiceRig rig = toneLoop();
    rig.voice.setCrossfadeTimeSeconds(0.0);
    rig.play(1000);
    // Shows that the smoothness bound has teeth: this window does step at its seam once the
    // crossfade is taken away.
    EXPECT_GT(largestStep(rig.run(4000)), 10 * kSmoothStep);
}

TEST(Playback, ParksWhereTheStopWasAskedForAndEndsInTrueSilence) {
    VoiceRig rig = toneLoop();
    rig.voice.setPlaybackRate(2.0);
    rig.play(1000);
    rig.voice.setPlaybackEnabled(false);

    rig.run(470);
    EXPECT_TRUE(rig.voice.isActiveHeadFadingOut());
    // At double speed, 1000 frames lead from 2000 to 4000. The displayed position holds there
    // while the head is still fading out, and the head itself is back there once it has stopped.
    EXPECT_DOUBLE_EQ(rig.voice.displayHeadPositionSeconds() * kSignalRate, 4000);

    rig.run(48000);
    EXPECT_DOUBLE_EQ(rig.phase(), 4000);
    // Exactly zero, not just quiet: no filter tail may linger.
    EXPECT_EQ(peak(rig.run(128)), 0.0);
}

TEST(Playback, ResumesWithoutAJumpWhenAStopIsCancelled) {
    VoiceRig rig = toneLoop();
    rig.play(1000);
    rig.voice.setPlaybackEnabled(false);
    rig.run(200);
    rig.play(800);

    // 2000 + 1000 + 200 + 800: the frames played during the unfinished fade count, unlike after a
    // completed stop.
    EXPECT_DOUBLE_EQ(rig.phase(), 4000);
    EXPECT_LT(largestStep(rig.played.left), kSmoothStep);
}

TEST(Playback, StaysStoppedWhenCutDuringTheFadeOutAndThenStartsFromTheCut) {
    for (const std::size_t framesStopped : {100, 5000}) {
        VoiceRig rig = toneLoop();
        rig.play(1000);
        rig.voice.setPlaybackEnabled(false);
        rig.cutTo(5000);
        rig.run(framesStopped);
        // The cut must neither restart the voice nor shorten the fade, which still lasts 480
        // frames.
        EXPECT_EQ(rig.playheads()[0].state, framesStopped < 480 ? HeadState::FadeOut : HeadState::Stopped);

        rig.play(600);
        // The new position waits for the start, so both cases end 600 frames past the cut however
        // long the stop lasted.
        EXPECT_DOUBLE_EQ(rig.phase(), 5600);
        EXPECT_EQ(rig.playheads()[1].state, HeadState::Stopped);
        EXPECT_LT(largestStep(rig.played.left), kSmoothStep);
    }
}

TEST(Playback, IgnoresPlayOnDuringACrossfade) {
    VoiceRig rig = toneLoop();
    rig.play(1000);
    rig.cutTo(5000);
    rig.play(600);
    // Playback is already on, so asking again must not prolong the crossfade; 600 frames later the
    // old head is done.
    EXPECT_EQ(rig.playheads()[1].state, HeadState::Stopped);
}

TEST(Playback, StopsAtTheEdgeWithLoopingOffUntilItIsCut) {
    VoiceRig rig = toneLoop();
    rig.voice.setLoopEnabled(false);
    rig.play(8000);
    EXPECT_DOUBLE_EQ(rig.phase(), 6057);
    EXPECT_EQ(rig.voice.wrapCount(), 0u);
    EXPECT_LT(peak(rig.run(100)), 1e-9);

    // A cut is enough to set the stopped head going again. Its target is taken round the length of
    // the buffer, so 12000 becomes 3000, and 1000 frames later the head is at 4000.
    rig.cutTo(kBufferFrames + 3000);
    EXPECT_GT(peak(rig.run(1000)), kToneLevel / 2);
    EXPECT_NEAR(rig.phase(), 4000, 1e-6);
}

TEST(Playback, ReportsEachWrapAndOneTransportChangePerBlock) {
    VoiceRig rig = toneLoop({2000, 3000});
    rig.voice.setPlaybackEnabled(true);
    rig.voice.setPlaybackEnabled(false);
    EXPECT_TRUE(rig.voice.processBlock({}).ok());
    rig.play(1500);
    rig.play(1000);

    // On and off before an empty block, then on again, make one change at frame 0, and a second
    // play while playing adds none. Laps of 1000 frames count from zero, so the first wrap falls
    // on frame 999.
    EXPECT_THAT(rig.takeEvents(),
                ElementsAre(TimedEvent{EventType::TransportChanged, 0}, TimedEvent{EventType::LoopWrapped, 999},
                            TimedEvent{EventType::LoopWrapped, 1999}));
    EXPECT_EQ(rig.voice.wrapCount(), 2u);
}

/// A short, smooth click, whose centre can be told to a fraction of a frame at any rate.
Signal clickAt(std::size_t centre, std::size_t frames) {
    constexpr int kHalfWidth = 24;
    Signal audio(frames);
    for (int i = -kHalfWidth; i <= kHalfWidth; ++i)
        audio[centre + i] = 0.5 + 0.5 * std::cos(std::numbers::pi * i / kHalfWidth);
    return audio;
}

/// The centre of each click in what was played.
std::vector<double> clickTimes(SignalView played) {
    constexpr double kHeard = 1e-3;
    std::vector<double> times;
    for (std::size_t i = 0; i < played.size(); ++i) {
        double weight = 0.0;
        double moment = 0.0;
        // Each run of samples above the threshold is one click, and its mean index, weighted by
        // level, gives the centre between frames. The inner loop moves i on, so no sample is
        // counted twice.
        for (; i < played.size() && played[i] > kHeard; ++i) {
            weight += played[i];
            moment += played[i] * static_cast<double>(i);
        }
        if (weight > 0.0)
            times.push_back(moment / weight);
    }
    return times;
}

TEST(Playback, LapsInTheWindowsLengthOverTheSpeedInEitherDirection) {
    constexpr FrameSpan kWindow{2000, 8000};
    for (const double rate : {-1.0, 0.73, -3.3, 2.5, -0.37}) {
        SCOPED_TRACE(testing::Message() << "rate " << rate);
        VoiceRig rig(clickAt(5000, kBufferFrames), kWindow);
        rig.voice.setPlaybackRate(rate);
        // The end of a window is exclusive, so a backward lap starts one frame before it.
        rig.cutTo(rate < 0.0 ? kWindow.end - 1 : kWindow.start);
        const std::vector<double> clicks = clickTimes(rig.play(60 * static_cast<std::size_t>(kSignalRate)));

        ASSERT_GT(clicks.size(), 100u);
        // Averaging over at least a hundred laps divides the error of placing the first and last
        // click by as much. At -0.37 a lap takes about 16216 frames, which still gives some 177
        // clicks in the minute.
        const double meanLapFrames = (clicks.back() - clicks.front()) / static_cast<double>(clicks.size() - 1);
        EXPECT_NEAR(meanLapFrames, kWindow.length() / std::abs(rate), 0.05);
    }
}

TEST(Playback, KeepsTimeWithALoopThatRunsTheOtherWayForAnHour) {
    constexpr double kSampleRate = 4000.0;
    constexpr FrameSpan kWindow{1000, 2000};
    constexpr std::uint32_t kBlockFrames = 500;
    constexpr std::uint64_t kHourFrames = 3600 * static_cast<std::uint64_t>(kSampleRate);

    // Gives the frames travelled in an hour: finished laps times the window's length, plus the way
    // into the present lap, measured from the edge where that direction begins.
    const auto travelled = [&](double rate) {
        const Signal audio = tone(kToneHz, 3000, kToneLevel, kSampleRate);
        VoiceRig rig({audio, audio}, kWindow, kSampleRate);
        rig.voice.setPlaybackRate(rate);
        rig.voice.cutToPositionAndRate((rate < 0.0 ? kWindow.end - 1 : kWindow.start) / kSampleRate, rate);
        rig.voice.setPlaybackEnabled(true);
        Signal input(kBlockFrames);
        Signal left(kBlockFrames);
        Signal right(kBlockFrames);
        // Calls processBlock on buffers that are used again for each block, since rig.run would
        // collect an hour of audio.
        for (std::uint64_t done = 0; done < kHourFrames; done += kBlockFrames)
            EXPECT_TRUE(rig.voice
                            .processBlock({.inputLeft = input.data(),
                                           .inputRight = input.data(),
                                           .outputLeft = left.data(),
                                           .outputRight = right.data(),
                                           .frames = kBlockFrames})
                            .ok());
        const double phase = rig.voice.activeHeadPositionSeconds() * kSampleRate;
        const double intoLap = rate < 0.0 ? kWindow.end - 1 - phase : phase - kWindow.start;
        return static_cast<double>(rig.voice.wrapCount()) * kWindow.length() + intoLap;
    };

    const double forward = travelled(1.0);
    EXPECT_NEAR(forward, static_cast<double>(kHourFrames), 1.0);
    EXPECT_NEAR(travelled(-1.0), forward, 1.0);
}

TEST(Playback, JumpsBackAtEveryResetPeriodCountedFromTheStart) {
    VoiceRig rig = toneLoop({2000, 6000});
    rig.voice.setNotePlaybackParams({.resetEverySeconds = 1500 / kSignalRate, .resetToPercent = 25.0});
    // These 700 frames must not count towards the period of 1500, which begins again with the next
    // start.
    rig.play(700);
    rig.voice.setPlaybackEnabled(false);
    rig.run(1000);

    rig.play(1499);
    EXPECT_DOUBLE_EQ(rig.phase(), 2700 + 1499);
    rig.run(1);
    // The reset goes to 25 percent of the window, 2000 + 1000, and the head then plays its frame
    // from there. The next reset comes 1500 frames later, and the last 10 frames bring it to 3011.
    EXPECT_DOUBLE_EQ(rig.phase(), 3001);
    rig.run(1510);
    EXPECT_DOUBLE_EQ(rig.phase(), 3011);
}

TEST(Playback, WindsUpAndDownAsTheTapeStopModeSays) {
    constexpr double kSlow = 1.0 / 128;
    // The speed changes by equal ratios, so halfway through it is the geometric mean of 1 and
    // 1/128, about 0.088.
    const double halfWay = std::sqrt(kSlow);
    const struct {
        TapeStopMode mode;
        std::array<double, 3> starting, stopping;
    } cases[] = {{TapeStopMode::Off, {1, 1, 1}, {1, 1, 1}},
                 {TapeStopMode::Start, {kSlow, halfWay, 1}, {1, 1, 1}},
                 {TapeStopMode::Stop, {1, 1, 1}, {1, halfWay, kSlow}},
                 {TapeStopMode::StartAndStop, {kSlow, halfWay, 1}, {1, halfWay, kSlow}}};

    for (const auto& [mode, starting, stopping] : cases) {
        VoiceRig rig = toneLoop();
        rig.voice.setTapeStopMode(mode);
        // The second start follows a stop, and must again begin from the slow end.
        for (const bool playing : {true, false, true}) {
            rig.voice.setPlaybackEnabled(playing);
            for (std::size_t step = 0; step < 3; ++step) {
                // Looks at the first frame and then 240 and 480 frames after it, the beginning,
                // middle and end of the wind.
                rig.run(step == 0 ? 1 : 240);
                EXPECT_NEAR(rig.voice.activeHeadPlaybackRate(), (playing ? starting : stopping)[step], 1e-9)
                    << "mode " << static_cast<int>(mode) << (playing ? " starting " : " stopping ") << step;
            }
            rig.run(100);
        }
    }
}

TEST(Playback, MultipliesTheRateByTheBaseRateWithinTheLimits) {
    // The product 6 is held at 4, and a negative base rate is ignored instead of turning the loop
    // round.
    for (const auto& [rate, base, heard] : {std::array{-2.0, 0.91875, -1.8375}, {3.0, 2.0, 4.0}, {0.5, -1.0, 0.5}}) {
        VoiceRig rig = toneLoop();
        rig.voice.setBasePlaybackRate(base);
        rig.voice.setPlaybackRate(rate);
        rig.run(1);
        EXPECT_DOUBLE_EQ(rig.voice.activeHeadPlaybackRate(), heard);
    }
}

TEST(Playback, FeedsEachTapAtItsSendLevel) {
    VoiceRig rig = toneLoop();
    rig.voice.setSendReverb(0.3);
    rig.voice.setSendBus1(0.5);
    rig.voice.setSendBus2(7.0);
    rig.voice.setSendSlewTime(4 / kSignalRate);
    rig.voice.setSendBus3(1.0);
    rig.voice.setPostOutputGain(5.0);
    rig.play(1000);
    rig.voice.setSendBus3(0.0);

    const double input = 0.0;
    double out[2], reverb[2], bus1[2], bus2[2], bus3[2];
    rig.voice.processBlock({&input, &input, nullptr, nullptr, out, out + 1, reverb, reverb + 1, bus1, bus1 + 1, bus2,
                            bus2 + 1, bus3, bus3 + 1, 1});
    ASSERT_NE(out[1], 0.0);
    // Dividing by the main output cancels the tone's value at that moment. A send of 7 is held at
    // 1, and one frame into a slew of four, the last send has gone from 1 to 0.75.
    EXPECT_THAT((std::array{reverb[0] / out[0], bus1[1] / out[1], bus2[0] / out[0], bus3[1] / out[1]}),
                ElementsAre(0.5, 0.5, 1.0, testing::DoubleEq(0.75)));
    // A gain of 5 would be nearly 14 dB, so this is the upper limit.
    EXPECT_NEAR(toDecibels(rig.voice.postOutputGainCurrent()), 12.0, 1e-12);
}

TEST(Playback, RecoversFromABadSampleInTheBuffer) {
    VoiceRig rig = toneLoop();
    rig.buffer.left[2500] = std::nan("");
    rig.voice.tapeStage().setTapeBassBoost(6.0);
    rig.voice.setPostLpfCutoffHz(5000.0);
    // The head passes the bad sample after 500 frames. The bass boost and the low-pass both feed
    // on their own past, so a NaN kept in either would spoil the second thousand frames.
    rig.play(1000);
    EXPECT_THAT(peak(rig.run(1000)), testing::AllOf(testing::Gt(kToneLevel / 2), testing::Lt(1.0)));
}

} // namespace
} // namespace vorn::test
