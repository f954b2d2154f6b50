#include "engine/voice/VoiceRig.h"
#include "engine/voice/record/ShadowWrite.h"

#include <gmock/gmock.h>

#include <numbers>
#include <numeric>

namespace vorn::test {
namespace {

using testing::ElementsAre;

constexpr std::size_t kBufferFrames = 30000;
constexpr FrameSpan kWindow{8000, 20000};
constexpr std::size_t kFadeFrames = 480;
constexpr std::size_t kLagFrames = 8;

/// Each sample is its own frame number, which shows where each one lands.
Signal counting(std::size_t frames) {
    Signal signal(frames);
    std::iota(signal.begin(), signal.end(), 0.0);
    return signal;
}

/// A loop that replaces what it records over, with its playhead at the edge where it enters the window.
VoiceRig recorder(double rate, double bufferLevel = 0.0) {
    VoiceRig rig(Signal(kBufferFrames, bufferLevel), kWindow);
    rig.voice.setBufferKeepGain(0.0);
    rig.voice.setPlaybackRate(rate);
    rig.cutTo(rate < 0.0 ? kWindow.end - 1 : kWindow.start);
    return rig;
}

TEST(Recording, PutsAToneIntoTheBufferCleanAndUnbrokenAtAnyRate) {
    for (const double rate : {1.0, -1.0, 0.5, 0.75, 0.8, -0.75, 0.73, 1.5, 2.0, 4.0}) {
        VoiceRig rig = recorder(rate);
        rig.record(tone(1000.0, static_cast<std::size_t>(kWindow.length() / std::abs(rate)) - 1, 0.5));

        const SignalView take = slice(rig.buffer.left, kWindow.start + 2500, kWindow.end - 2500);
        const double bufferHz = 1000.0 / std::abs(rate);
        EXPECT_LT(distortionDb(take, bufferHz), -90.0) << rate;
        EXPECT_NEAR(amplitudeAt(take, bufferHz), 0.5, 0.001) << rate;
        EXPECT_EQ(rig.buffer.left, rig.buffer.right);
    }
}

TEST(Recording, DullsWhatIsTooHighForTheRateOnlyAboveNormalSpeed) {
    // At rate 2 the filter is 3 dB down at 12 kHz, where interpolation takes another 0.5 dB.
    for (const auto& [rate, gainDb] : {std::pair{1.0, 0.0}, {2.0, -3.5}}) {
        VoiceRig rig = recorder(rate);
        rig.record(tone(12000.0, 5000));
        EXPECT_NEAR(toDecibels(amplitudeAt(slice(rig.buffer.left, 10000, 12000), 12000.0 / rate)), gainDb, 0.1);
    }
}

TEST(Recording, RunsOnThroughThePostRollWithNoHoleOrOverlap) {
    constexpr std::size_t kPostRollFrames = 2400;
    // A pass that stops as it comes round has copied what it wrote last just beyond the edge it came in by.
    constexpr std::uint32_t kCaughtUp = ShadowWrite::kFadeFrames + kLagFrames + 1;
    const struct {
        double rate;
        std::size_t stopFrame;
        FrameSpan recorded;
    } cases[] = {{1.0, 5000, kWindow},
                 {-1.0, 5000, kWindow},
                 {1.0, 11000, {8000, 21872}},
                 {-1.0, 11000, {6128, 20000}},
                 {1.0, 12000, {8000 - kCaughtUp, 22880}},
                 {-1.0, 12000, {5120, 20000 + kCaughtUp}}};

    for (const auto& [rate, stopFrame, recorded] : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << rate << ", stop at " << stopFrame);
        VoiceRig rig = recorder(rate);
        rig.voice.setPostRollDurationSeconds(kPostRollFrames / kSignalRate);
        const Signal input = counting(stopFrame + 4000);
        rig.recordUntil(stopFrame, input);

        Signal tape = rig.buffer.left;
        if (rate < 0.0)
            std::ranges::reverse(tape);
        const std::size_t origin = (rate < 0.0 ? kBufferFrames - kWindow.end : kWindow.start) - kLagFrames;
        const std::size_t fadeOut = stopFrame + kPostRollFrames;
        EXPECT_EQ(
            largestDifference(slice(tape, origin + kFadeFrames, origin + fadeOut), slice(input, kFadeFrames, fadeOut)),
            0.0);
        EXPECT_GT(tape[origin + fadeOut + kFadeFrames - 2], 0.0);
        EXPECT_EQ(tape[origin + fadeOut + kFadeFrames], 0.0);
        EXPECT_EQ(rig.recordedSpan(), recorded);
        EXPECT_TRUE(rig.voice.hasRecordedReferenceSpan());
        EXPECT_EQ(rig.referenceSpan(), kWindow);
    }
}

TEST(Recording, LeavesNoStepWhereItStartsAndStops) {
    for (const double rate : {1.0, -1.0, 0.75, 2.0}) {
        for (const double keep : {0.0, 1.0}) {
            VoiceRig rig(tone(130.0, kBufferFrames, 0.5), kWindow);
            rig.voice.setBufferKeepGain(keep);
            rig.voice.setPlaybackRate(rate);
            rig.cutTo(14000);
            const Signal input = tone(210.0, 4000, 0.5);
            rig.recordUntil(2000, SignalView(input).subspan(57));

            // Interpolated writes are a frame late and the post-roll is not, so one step may span two input frames.
            const double steepest = toneStep(130.0, 0.5) + toneStep(210.0, 0.5) * (std::abs(rate) == 1.0 ? 1.1 : 2.5);
            EXPECT_LT(largestStep(rig.buffer.left), steepest) << rate << " keeping " << keep;
            EXPECT_GT(largestDifference(rig.buffer.left, tone(130.0, kBufferFrames, 0.5)), 0.4);
        }
    }
}

TEST(Recording, GivesAFreshTakeASeamWithoutAStep) {
    VoiceRig rig = recorder(1.0);
    rig.voice.setPostRollDurationSeconds(0.05);
    rig.recordUntil(kWindow.length(), tone(210.0, 3 * kWindow.length(), 0.05));

    const SignalView secondWrap = slice(rig.played.left, 2 * kWindow.length() - 1000, 2 * kWindow.length() + 1000);
    EXPECT_GT(rms(secondWrap), 0.02);
    EXPECT_LT(largestStep(secondWrap), 1.15 * toneStep(210.0, 0.05));
}

TEST(Recording, MixesEachPassIntoWhatItKeeps) {
    VoiceRig rig = recorder(1.0, 0.8);
    rig.voice.setBufferKeepGain(0.5);
    rig.voice.setInputWriteGain(0.25);
    rig.record(Signal(kWindow.length() + 5000, 0.4));

    EXPECT_DOUBLE_EQ(rig.buffer.left[kWindow.start + 6000], 0.5);
    EXPECT_DOUBLE_EQ(rig.buffer.left[kWindow.start + 4000], 0.35);
    // Just before the window the loop goes on as it does from its end, with the same mix over what lay there.
    EXPECT_DOUBLE_EQ(rig.buffer.left[kWindow.start - 1], 0.5);
    EXPECT_EQ(rig.buffer.left[kWindow.start - 2000], 0.8);
}

TEST(Recording, DarkensWhatItKeepsByThreeDecibelsAtTheKeepCutoff) {
    for (const auto& [cutoffHz, gainDb] : {std::pair{500.0, -3.01}, {0.0, 0.0}, {-5.0, 0.0}}) {
        VoiceRig rig(tone(500.0, kBufferFrames), kWindow);
        rig.voice.setBufferKeepFilterCutoffHz(cutoffHz);
        rig.record(Signal(6000));
        EXPECT_NEAR(toDecibels(amplitudeAt(slice(rig.buffer.left, 10000, 13000), 500.0)), gainDb, 0.01) << cutoffHz;
    }
}

TEST(Recording, MirrorsEachEdgeOfTheLoopBeyondTheOtherOnceItHasWrapped) {
    constexpr std::uint32_t kHold = 960;
    constexpr std::uint32_t kFade = ShadowWrite::kFadeFrames;
    // Beyond the edge it leaves by, the copy holds the post-roll and fades out. Beyond the edge it came in by, it
    // catches up with what the pass wrote there before it came round, in the frame that it did and the write's lag,
    // until the pass comes round again.
    constexpr std::uint32_t kCaughtUp = kFade + kLagFrames + 1;
    const struct {
        double rate;
        FrameSpan recorded;
    } cases[] = {{1.0, {kWindow.start - kCaughtUp, kWindow.end + kHold + kFade}},
                 {-1.0, {kWindow.start - kHold - kFade, kWindow.end + kCaughtUp}},
                 {2.0, {kWindow.start - kHold - kFade, kWindow.end + kHold + kFade}}};
    for (const auto& [rate, recorded] : cases) {
        for (const bool windowMoves : {false, true}) {
            VoiceRig rig = recorder(rate);
            rig.voice.setPostRollDurationSeconds(kHold / kSignalRate);
            rig.record(noise(3000));
            if (windowMoves)
                rig.voice.setLoopBoundariesFrames(kWindow.start, kWindow.end);
            rig.run(noise(kWindow.length()));

            const std::uint32_t source = rate < 0.0 ? kWindow.end - kHold : kWindow.start;
            const std::uint32_t copy = rate < 0.0 ? kWindow.start - kHold : kWindow.end;
            const Signal& audio = rig.buffer.right;
            EXPECT_LT(largestDifference(slice(audio, source, source + kHold), slice(audio, copy, copy + kHold)), 1e-12);
            EXPECT_GT(rms(slice(audio, copy, copy + kHold)), 0.1) << rate;
            EXPECT_EQ(rig.recordedSpan(), recorded) << rate;
        }
    }
}

TEST(Recording, KeepsTheCopyBeyondTheEdgeWholeThroughWhatElseHappensToTheLoop) {
    constexpr std::uint32_t kHold = 960;
    const std::size_t lap = kWindow.length();
    const FrameSpan copy{kWindow.end, kWindow.end + kHold};
    {
        SCOPED_TRACE("the same window set again while it copies");
        VoiceRig rig = recorder(1.0);
        rig.voice.setPostRollDurationSeconds(kHold / kSignalRate);
        const Signal input = noise(lap + 3000);
        rig.record(slice(input, 0, lap + 600));
        rig.voice.setLoopBoundariesFrames(kWindow.start, kWindow.end);
        rig.run(slice(input, lap + 600, input.size()));
        EXPECT_LT(largestDifference(slice(rig.buffer.left, copy.start, copy.end),
                                    slice(rig.buffer.left, kWindow.start, kWindow.start + kHold)),
                  1e-12);
    }
    {
        SCOPED_TRACE("the same window set again once the take has ended");
        VoiceRig rig = recorder(1.0);
        rig.voice.setBufferKeepGain(1.0);
        // It stops as it heads for the edge, where what it wrote last is copied beyond the other.
        rig.recordUntil(lap + kWindow.length() - 50, noise(lap + 16000));
        const Signal before = rig.buffer.left;
        rig.voice.setLoopBoundariesFrames(kWindow.start, kWindow.end);
        rig.run(Signal(1000));
        EXPECT_EQ(rig.buffer.left, before);
    }
    {
        SCOPED_TRACE("a jump just after it comes round");
        VoiceRig rig = recorder(1.0);
        rig.voice.setPostRollDurationSeconds(kHold / kSignalRate);
        rig.record(Signal(lap + 300, 0.5));
        rig.cutTo(kWindow.start + lap / 2.0);
        rig.run(Signal(3000, 0.5));
        // A layer cut off beyond the edge would step by 0.5 where the copy stopped.
        EXPECT_LT(largestStep(slice(rig.buffer.left, kWindow.end, kWindow.end + kHold + ShadowWrite::kFadeFrames)),
                  0.05);
    }
}

/// How far the frame that stands furthest off the line through its neighbours lies from it.
double largestBend(SignalView signal) {
    double largest = 0.0;
    for (std::size_t i = 1; i + 1 < signal.size(); ++i)
        largest = std::max(largest, std::abs(signal[i] - 0.5 * (signal[i - 1] + signal[i + 1])));
    return largest;
}

/// A loop that keeps what it records over, into silence, with its playhead where it enters the window.
VoiceRig overdubber(double rate) {
    VoiceRig rig = recorder(rate);
    rig.voice.setBufferKeepGain(1.0);
    return rig;
}

TEST(Recording, OverdubsASteadyInputEvenlyOverManyPassesAtAnyRate) {
    constexpr int kPasses = 6;
    constexpr double kLevel = 0.25;
    for (const double rate : {1.0, 1.5, -0.3, -1.0, -2.5, 3.3, -3.7, 4.0, 0.73}) {
        for (const std::uint32_t block : {64u, 1000u}) {
            SCOPED_TRACE(testing::Message() << "rate " << rate << ", blocks of " << block);
            VoiceRig rig = overdubber(rate);
            rig.blockFrames = [=] { return block; };
            const auto lapFrames = static_cast<std::size_t>(kWindow.length() / std::abs(rate));
            rig.recordUntil(kPasses * lapFrames, Signal(kPasses * lapFrames + 2 * kFadeFrames, kLevel));

            const SignalView take = slice(rig.buffer.left, kWindow.start, kWindow.end);
            const double takeLevel = kPasses * kLevel;
            EXPECT_NEAR(take[kWindow.length() / 2], takeLevel, 0.02 * takeLevel);
            EXPECT_LT(largestBend(take), 0.01 * takeLevel);
        }
    }
}

TEST(Recording, WritesNothingWhileTheHeadIsAtRest) {
    constexpr double kLevel = 0.5;
    const struct {
        const char* how;
        std::function<void(Voice&)> rest;
    } cases[] = {
        {"playback off", [](Voice& voice) { voice.setPlaybackEnabled(false); }},
        {"rate 0", [](Voice& voice) { voice.setPlaybackRate(0.0); }},
        {"rate 0 after a slew",
         [](Voice& voice) {
             voice.setPlaybackRateSlewTime(0.2);
             voice.setPlaybackRate(0.0);
         }},
    };
    for (const auto& [how, rest] : cases) {
        for (const double rate : {1.0, -1.0, 0.73}) {
            SCOPED_TRACE(testing::Message() << how << " at rate " << rate);
            VoiceRig rig = overdubber(rate);
            rig.voice.setPostRollDurationSeconds(0.5);
            rig.record(Signal(2 * kWindow.length(), kLevel));
            rest(rig.voice);
            rig.run(Signal(static_cast<std::size_t>(2 * kSignalRate), kLevel));

            // Two passes and the start of a third at most.
            EXPECT_LE(peak(rig.buffer.left), 3 * kLevel + 1e-9);
            EXPECT_LT(largestBend(slice(rig.buffer.left, kWindow.start, kWindow.end)), 0.01);
        }
    }
}

/// Something a performer does to a loop while it overdubs, perhaps undone a while later, the windows that its take ends
/// up in, and how the loop is set before the take.
struct Gesture {
    using Change = std::function<void(Voice&, double rate)>;

    const char* name;
    Change make;
    std::size_t undoneAfter = 0;
    Change undo;
    std::vector<FrameSpan> windows;
    Change before;
};

/// Overdubs a 60 Hz tone from the middle of the window for two passes, with the gesture half-way through the first one,
/// and returns the worst bend of the take inside each window as a share of its peak. What lies beyond a window's edges
/// is heard only by a head that fades out there.
double bendOfATakeWith(const Gesture& gesture, double rate, std::uint32_t block, double passes = 2.0) {
    VoiceRig rig(Signal(2 * kBufferFrames), kWindow);
    rig.voice.setPlaybackRate(rate);
    rig.blockFrames = [=] { return block; };
    rig.voice.setPostRollDurationSeconds(0.05);
    rig.cutTo(rate < 0.0 ? kWindow.end - 3000 : kWindow.start + 3000);
    const auto lapFrames = static_cast<std::size_t>(kWindow.length() / std::abs(rate));
    // From a crest of the tone, where the fade in leaves its sharpest corner.
    const Signal tone60 = tone(60.0, 4 * lapFrames + gesture.undoneAfter + 200, 0.5);
    SignalView input = SignalView(tone60).subspan(200);
    const auto runFor = [&](std::size_t frames) {
        rig.run(input.first(frames));
        input = input.subspan(frames);
    };

    if (gesture.before)
        gesture.before(rig.voice, rate);
    rig.record({});
    runFor(lapFrames / 2);
    gesture.make(rig.voice, rate);
    runFor(gesture.undoneAfter);
    if (gesture.undo)
        gesture.undo(rig.voice, rate);
    runFor(static_cast<std::size_t>((passes - 0.5) * static_cast<double>(lapFrames)));
    rig.voice.setRecordEnabled(false);
    runFor(input.size());

    double worst = 0.0;
    for (const FrameSpan window : gesture.windows.empty() ? std::vector{kWindow} : gesture.windows)
        worst = std::max(worst, largestBend(slice(rig.buffer.left, window.start, window.end)));
    return worst / peak(rig.buffer.left);
}

TEST(Recording, LeavesNoStepWhereTheHeadRestsTurnsOrJumpsOrTheTapeCrawls) {
    using Change = Gesture::Change;
    const auto gesture = [](const char* name, Change make, std::size_t undoneAfter = 0, Change undo = {},
                            std::vector<FrameSpan> windows = {}, Change before = {}) {
        return Gesture{name, std::move(make), undoneAfter, std::move(undo), std::move(windows), std::move(before)};
    };
    const auto nothing = [](Voice&, double) {};
    const auto tapeStop = [](Voice& voice, double) { voice.setTapeStopMode(TapeStopMode::StartAndStop); };
    const auto rest = [&](const char* name, std::size_t frames) {
        return gesture(
            name, [](Voice& voice, double) { voice.setPlaybackRate(0.0); }, frames,
            [](Voice& voice, double rate) { voice.setPlaybackRate(rate); });
    };
    const auto resetEvery = [](double seconds) {
        return [=](Voice& voice, double) {
            NotePlaybackParams params = voice.notePlaybackParams();
            params.resetEverySeconds = seconds;
            params.resetToPercent = 25.0;
            voice.setNotePlaybackParams(params);
        };
    };
    constexpr FrameSpan kMoved{36000, 44000};
    const Gesture gestures[] = {
        rest("a rest of 0.2 s", 9600),
        rest("a rest of 5 ms", 240),
        gesture("a turn", [](Voice& voice, double rate) { voice.setPlaybackRate(-rate); }),
        gesture("a turn to a slower rate", [](Voice& voice, double rate) { voice.setPlaybackRate(-0.3 * rate); }),
        gesture("a jump", [](Voice& voice, double) { voice.cutToNormalizedPosition(0.04); }),
        gesture("a reset every 0.1 s", resetEvery(0.1)),
        gesture("a move of the window away from the head",
                [=](Voice& voice, double) { voice.setLoopBoundariesFrames(kMoved.start, kMoved.end); }, 0, {},
                {kWindow, kMoved}),
        gesture("a take begun on a stopped tape", nothing, 0, {}, {}, tapeStop),
        gesture(
            "playback off on a tape that stops", [](Voice& voice, double) { voice.setPlaybackEnabled(false); }, 0, {},
            {}, tapeStop),
        gesture("a take begun just before the loop comes round", nothing, 0, {}, {},
                [](Voice& voice, double rate) {
                    const double phase = rate < 0.0 ? kWindow.start + 100 * -rate : kWindow.end - 100 * rate;
                    voice.cutToPositionAndRate(phase / kSignalRate, rate);
                }),
    };

    const double plain = bendOfATakeWith(gesture("a plain take", nothing), 1.0, 64, 1.0);
    for (const Gesture& made : gestures) {
        for (const double rate : {1.0, -1.0, 0.73, -0.73, 2.5, -3.3}) {
            for (const std::uint32_t block : {1u, 64u, 1000u}) {
                EXPECT_LE(bendOfATakeWith(made, rate, block), 3.0 * plain)
                    << made.name << " at rate " << rate << " in blocks of " << block;
            }
        }
    }
}

TEST(Recording, HoldsOnePassOnceAndMeetsItsStartInOneCrossfade) {
    constexpr double kLevel = 0.5;
    for (const double rate : {1.0, -1.0, 0.73, -0.73, 2.5, -3.3}) {
        for (const std::uint32_t block : {1u, 64u, 1000u}) {
            // From the middle, and from the edge where the head enters the window, where the take ends at the seam.
            for (const double from : {3000.0, 0.0}) {
                SCOPED_TRACE(testing::Message() << "rate " << rate << ", blocks of " << block << ", from " << from);
                VoiceRig rig = overdubber(rate);
                rig.blockFrames = [=] { return block; };
                rig.voice.setPostRollDurationSeconds(0.1);
                rig.cutTo(rate < 0.0 ? kWindow.end - 1 - from : kWindow.start + from);
                const double lapFrames = kWindow.length() / std::abs(rate);
                rig.voice.setRecordMode(RecordMode::FixedSpan);
                rig.voice.setRecordOnceSpanFrames(static_cast<std::uint64_t>(std::round(lapFrames)));
                rig.record(Signal(static_cast<std::size_t>(4 * lapFrames), kLevel));

                const SignalView take = slice(rig.buffer.left, kWindow.start, kWindow.end);
                std::vector<std::size_t> doubled;
                for (std::size_t frame = 0; frame < take.size(); ++frame)
                    if (take[frame] > 1.01 * kLevel)
                        doubled.push_back(frame);
                if (!doubled.empty()) {
                    EXPECT_LE(doubled.back() - doubled.front() + 1, kFadeFrames * std::max(1.0, std::abs(rate)));
                }
                // From the edge, the take fades in there, and goes on past the far edge when it ends at the seam.
                if (from > 0.0) {
                    EXPECT_GT(*std::ranges::min_element(take), 0.99 * kLevel);
                }
            }
        }
    }
}

TEST(Recording, FadesATakeInAndOutAtSpeedWithoutACorner) {
    // Stopped before the take reaches the window's edge, and running on past it.
    constexpr std::size_t kStopFrame = 2400;
    const auto sharpestCorner = [](double rate, bool inputGoesOn) {
        VoiceRig rig = recorder(rate);
        rig.cutTo(rate < 0.0 ? kWindow.end - 1000 : kWindow.start + 1000);
        rig.voice.setPostRollDurationSeconds(0.05);
        Signal input = tone(60.0, 3 * kStopFrame, 0.5);
        if (!inputGoesOn)
            std::fill(input.begin() + kStopFrame, input.end(), 0.0);
        rig.recordUntil(kStopFrame, input);
        return largestBend(rig.buffer.left);
    };
    // The fades move on once per input frame, over several buffer frames above normal speed, and over one or two at a
    // fractional speed below it.
    for (const bool inputGoesOn : {true, false}) {
        const double atNormalSpeed = sharpestCorner(1.0, inputGoesOn);
        for (const double rate : {3.3, -2.7, 2.0, -1.0, 0.73})
            EXPECT_LE(sharpestCorner(rate, inputGoesOn), atNormalSpeed)
                << "rate " << rate << (inputGoesOn ? ", input going on" : ", input falling silent");
    }
}

TEST(Recording, RampsOnFromWhereTheFadeInWasWhenStoppedInsideIt) {
    for (const std::size_t stopFrame : {6u, 100u, 400u}) {
        for (const double postRollSeconds : {0.0, 0.002, 0.05}) {
            VoiceRig rig = recorder(1.0);
            rig.cutTo(14000);
            rig.voice.setPostRollDurationSeconds(postRollSeconds);
            rig.recordUntil(stopFrame, Signal(3000, 1.0));

            // With a steady input the take is the write gain, frame by frame.
            const SignalView take = slice(rig.buffer.left, 14000 - kLagFrames, 14000 - kLagFrames + 3000);
            EXPECT_LT(largestStep(take), 1.1 * std::numbers::pi / 2 / (kFadeFrames - 1))
                << "stopped at " << stopFrame << " with a post-roll of " << postRollSeconds << " s";
        }
    }
}

TEST(Recording, EndsThePassWhenPlaybackIsSwitchedOff) {
    VoiceRig rig = overdubber(1.0);
    rig.record(Signal(3000, 0.5));
    rig.takeEvents();
    rig.voice.setPlaybackEnabled(false);
    rig.run(Signal(1000, 0.5));

    EXPECT_FALSE(rig.voice.isRecordEnabled());
    EXPECT_EQ(rig.voice.recordState(), RecordState::Idle);
    EXPECT_THAT(rig.takeEvents(), testing::IsSupersetOf({TimedEvent{EventType::TransportChanged, 3000},
                                                         TimedEvent{EventType::RecordStopping, 3000},
                                                         TimedEvent{EventType::RecordFinished, 3000 + kFadeFrames}}));
}

TEST(Recording, EndsThePostRollAtTheEdgeOfTheBuffer) {
    for (const double rate : {1.0, -1.0}) {
        VoiceRig rig(Signal(4000), {0, 4000});
        rig.voice.setPostRollDurationSeconds(0.1);
        rig.voice.setPlaybackRate(rate);
        rig.cutTo(2000);
        rig.recordUntil(1000, Signal(9000, 1.0));

        EXPECT_EQ(rate > 0.0 ? rig.buffer.left.back() : rig.buffer.left.front(), 1.0);
        EXPECT_EQ(rate > 0.0 ? rig.buffer.left.front() : rig.buffer.left.back(), 0.0);
    }
}

TEST(Recording, FollowsACutAndAWindowThatMovesDuringTheStop) {
    VoiceRig rig = recorder(1.0);
    rig.voice.setPostRollDurationSeconds(0.1);
    rig.record(Signal(1000, 1.0));
    rig.cutTo(15000);
    rig.recordUntil(1000, Signal(1100, 2.0));
    rig.voice.setLoopBoundariesFrames(1000, 3000);
    rig.run(Signal(100, 3.0));

    // The cut breaks the take off: it goes on with the input that follows while it fades out, and fades in again
    // where the head now is.
    const Signal& audio = rig.buffer.left;
    EXPECT_THAT(slice(audio, 8991, 8993), ElementsAre(1.0, 2.0));
    EXPECT_THAT(slice(audio, 8992 + kFadeFrames - 1, 8992 + kFadeFrames + 1), ElementsAre(testing::Lt(0.01), 0.0));
    EXPECT_THAT(slice(audio, 14991, 14993), ElementsAre(0.0, 0.0));
    EXPECT_EQ(audio[14992 + kFadeFrames], 2.0);
    EXPECT_THAT(slice(audio, 16091, 16093), ElementsAre(2.0, 0.0));
    EXPECT_THAT(slice(audio, 2098, 2100), ElementsAre(0.0, 3.0));
}

TEST(Recording, StopsItselfAfterAFixedSpanAndReportsBothSteps) {
    VoiceRig rig = recorder(1.0);
    EXPECT_EQ(rig.voice.setRecordOnceSpanFrames(0), StatusCode::InvalidArgument);
    rig.voice.setRecordOnceSpanFrames(1000);
    rig.voice.setRecordMode(RecordMode::FixedSpan);
    rig.record(Signal(3000, 1.0));

    EXPECT_FALSE(rig.voice.isRecordEnabled());
    EXPECT_THAT(rig.takeEvents(),
                ElementsAre(TimedEvent{EventType::TransportChanged, 0}, TimedEvent{EventType::RecordStopping, 1000},
                            TimedEvent{EventType::RecordFinished, 1000 + kFadeFrames}));
}

TEST(Recording, CountsEverythingItWritesAsRecorded) {
    VoiceRig rig = recorder(1.0);
    rig.voice.setLoopBoundariesFrames(15000, 25000);
    rig.cutTo(19000);
    rig.record(Signal(3008, 1.0));

    EXPECT_EQ(rig.recordedSpan(), (FrameSpan{kWindow.start, 22000}));
    EXPECT_EQ(rig.voice.contentSpan(), (FrameSpan{19000 - kLagFrames, 22000}));
}

TEST(Recording, WritesNothingMoreOnceItIsAbandoned) {
    VoiceRig rig = recorder(1.0);
    rig.voice.setPostRollDurationSeconds(1.0);
    rig.record(Signal(1000, 1.0));
    const Signal before = rig.buffer.left;
    rig.voice.abandonRecording();
    rig.run(Signal(1000, 1.0));

    EXPECT_EQ(rig.buffer.left, before);
    EXPECT_EQ(rig.voice.recordState(), RecordState::Idle);
}

TEST(Recording, TakesTheRecordInputWhereItIsGivenAndOtherwiseThePreFilteredInput) {
    VoiceRig rig = recorder(1.0);
    rig.voice.preFilterStage().setDryMix(0.5);
    rig.record(Signal(1000));

    const double input = 1.0, routed = 0.25;
    double output[2];
    rig.voice.processBlock({.inputLeft = &input,
                            .inputRight = &input,
                            .recordInputLeft = &routed,
                            .outputLeft = output,
                            .outputRight = output + 1,
                            .frames = 1});
    EXPECT_EQ(rig.buffer.left[9000 - kLagFrames], 0.25);
    EXPECT_EQ(rig.buffer.right[9000 - kLagFrames], 0.5);
}

} // namespace
} // namespace vorn::test
