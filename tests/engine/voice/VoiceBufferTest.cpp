/*
 * Checks what happens to a voice's audio memory, and to the spans that describe it, when audio is
 * loaded, cleared or replaced, when the window moves and when a call is refused. Most tests drive
 * the voice through a VoiceRig, which owns the buffer, so the samples can be compared directly
 * after each step. Positions are in frames, and a span ends one past its last frame.
 */
#include "engine/voice/VoiceRig.h"

#include <gmock/gmock.h>

namespace vorn::test {
namespace {

using testing::Each;

constexpr std::uint32_t kBufferFrames = 4000;
constexpr FrameSpan kWindow{1000, 2000};

TEST(VoiceBuffer, IsRefusedWhenItsConfigurationMakesNoSense) {
    double audio[8]{};
    // Each entry breaks one rule: a null left or right channel, a rate of zero or NaN, a window
    // that ends at 9 in 8 frames, and an empty window from 4 to 4.
    const Voice::Configuration bad[] = {{48000, nullptr, audio, 8, 0, 8}, {48000, audio, nullptr, 8, 0, 8},
                                        {0, audio, audio, 8, 0, 8},       {std::nan(""), audio, audio, 8, 0, 8},
                                        {48000, audio, audio, 8, 0, 9},   {48000, audio, audio, 8, 4, 4}};
    Voice voice;
    for (const auto& configuration : bad)
        EXPECT_EQ(voice.initialize(configuration), StatusCode::InvalidArgument);

    ASSERT_TRUE(voice.initialize({48000, audio, audio, 8, 0, 8}).ok());
    EXPECT_EQ(voice.processBlock({.inputLeft = audio, .frames = 1}), StatusCode::NullPointer);

    voice.reset();
    // The list is built in full before the loop starts, so these calls run one after another and
    // none may bring the voice out of its reset state.
    for (const Status status :
         {voice.processBlock({}), voice.noteOn(60, 1), voice.noteOff(60), voice.loadAudioData(audio, audio, 8),
          voice.clearAudioData(), voice.replaceBuffer(audio, audio, 8), voice.setLoopBoundariesFrames(0, 1),
          voice.setRecordedSpan({0, 1}), voice.cutToNormalizedPosition(0.0)})
        EXPECT_EQ(status, StatusCode::InvalidState);
}

TEST(VoiceBuffer, IsLeftAloneByOperationsThatFail) {
    VoiceRig rig(Signal(kBufferFrames, 1.0), kWindow);
    Signal audio(kBufferFrames + 1);
    Voice& voice = rig.voice;
    for (const Status status :
         {voice.loadAudioData(audio.data(), audio.data(), kBufferFrames + 1),
          voice.loadAudioData(audio.data(), audio.data(), 0), voice.replaceBuffer(audio.data(), audio.data(), 0),
          voice.setLoopBoundariesFrames(100, 100), voice.setLoopBoundariesFrames(0, kBufferFrames + 1),
          voice.setRecordedSpan({0, kBufferFrames + 1}), voice.cutToNormalizedPosition(1.0000001),
          voice.cutToNormalizedPosition(std::nan(""))})
        EXPECT_EQ(status, StatusCode::InvalidArgument);
    EXPECT_EQ(voice.loadAudioData(nullptr, audio.data(), 1), StatusCode::NullPointer);
    EXPECT_EQ(voice.replaceBuffer(audio.data(), nullptr, 1), StatusCode::NullPointer);

    EXPECT_THAT(rig.buffer.left, Each(1.0));
    EXPECT_EQ(rig.window(), kWindow);
}

TEST(VoiceBuffer, HoldsLoadedAudioAtItsStartWithSilenceAfter) {
    for (const double rate : {1.0, -1.0}) {
        VoiceRig rig(Signal(kBufferFrames, 1.0), kWindow);
        rig.voice.setPlaybackRate(rate);
        rig.voice.noteOn(60, 1);
        // 1500 frames through a window of 1000 wrap at least once, so the wrap count of 0 below
        // shows that loading resets it.
        rig.play(1500);
        Signal left = noise(700, 1.0, 1), right = noise(700, 1.0, 2);
        ASSERT_TRUE(rig.voice.loadAudioData(left.data(), right.data(), 700).ok());

        left.resize(kBufferFrames);
        right.resize(kBufferFrames);
        EXPECT_EQ(rig.buffer.left, left);
        EXPECT_EQ(rig.buffer.right, right);
        EXPECT_THAT((std::array{rig.window(), rig.recordedSpan(), rig.referenceSpan()}), Each(FrameSpan{0, 700}));
        EXPECT_TRUE(rig.voice.hasRecordedReferenceSpan());
        EXPECT_DOUBLE_EQ(rig.phase(), rate < 0.0 ? 700 : 0);
        EXPECT_EQ(rig.playheads().size(), 2u);
        EXPECT_EQ(rig.voice.wrapCount(), 0u);
    }
}

TEST(VoiceBuffer, TakesAudioThatLiesInItAndSilencesOnlyWhatTheVoiceWroteAfterIt) {
    VoiceRig rig(Signal(kBufferFrames, 1.0), kWindow);
    // The 500 silent frames land from 1100 to 1600, eight frames before the position that is cut
    // to.
    rig.cutTo(1108);
    rig.record(Signal(500));
    // The source is the start of the voice's own buffer. Frames 1000 to 1100 and 1600 to 4000 also
    // lie after the loaded audio, yet keep their ones, since the voice never wrote there.
    ASSERT_TRUE(rig.voice.loadAudioData(rig.buffer.left.data(), rig.buffer.right.data(), 1000).ok());

    EXPECT_THAT(slice(rig.buffer.left, 0, 1100), Each(1.0));
    EXPECT_THAT(slice(rig.buffer.left, 1100, 1600), Each(0.0));
    EXPECT_THAT(slice(rig.buffer.left, 1600, kBufferFrames), Each(1.0));
}

TEST(VoiceBuffer, IsEmptyAfterClearingOrReplacingEvenInTheMiddleOfAStop) {
    for (const bool replace : {false, true}) {
        VoiceRig rig(Signal(kBufferFrames), kWindow);
        rig.voice.setPostRollDurationSeconds(0.1);
        // Recording is switched off after 900 frames and 600 more follow. They are shorter than
        // the post-roll of 0.1 s at any rate above 6000 Hz, so the stop is still under way.
        rig.recordUntil(900, Signal(1500, 1.0));

        StereoSignal fresh{Signal(kBufferFrames), Signal(kBufferFrames)};
        if (replace) {
            std::swap(rig.buffer, fresh);
            rig.voice.replaceBuffer(rig.buffer.left.data(), rig.buffer.right.data(), kBufferFrames);
        } else {
            rig.voice.clearAudioData();
        }
        // After the swap this held the old buffer, which had to live until the voice got its new
        // pointers. A voice that still used it would now touch freed memory.
        fresh = {};
        rig.run(Signal(500, 1.0));

        EXPECT_THAT(rig.buffer.left, Each(0.0));
        EXPECT_THAT((std::array{rig.window(), rig.recordedSpan(), rig.referenceSpan()}), Each(kWindow));
        EXPECT_FALSE(rig.voice.hasRecordedReferenceSpan());
        EXPECT_TRUE(rig.voice.contentSpan().isEmpty());
    }
}

TEST(VoiceBuffer, CanBeReplacedByASmallerOneWhileEveryHeadRunsAndWrites) {
    for (const std::uint32_t frames : {1, 2, 300}) {
        VoiceRig rig(Signal(kBufferFrames), kWindow);
        // A step of 3.3 frames is longer than the whole buffers of 1 and 2 frames, so a single
        // step can cross the window more than once.
        rig.voice.setPlaybackRate(-3.3);
        rig.record(noise(700));
        rig.buffer = {Signal(frames), Signal(frames)};
        ASSERT_TRUE(rig.voice.replaceBuffer(rig.buffer.left.data(), rig.buffer.right.data(), frames).ok());
        rig.voice.noteOn(70, 1);
        rig.recordUntil(700, noise(1500));

        EXPECT_EQ(rig.window(), (FrameSpan{0, frames}));
        EXPECT_GT(peak(rig.buffer.left), 0.0);
        EXPECT_LT(peak(rig.played.left), 1.0);
    }
}

TEST(VoiceBuffer, JoinsOnlyAWindowThatLiesApartToTheRecordedSpan) {
    // The recorded span starts as 1000 to 2000. A window from 100 to 500 lies apart, so the span
    // grows to 100 to 2000, gap included. A window from 1500 overlaps it and one from 2000 touches
    // it, and both leave it alone.
    const std::pair<FrameSpan, FrameSpan> cases[] = {
        {{100, 500}, {100, 2000}}, {{2500, 3000}, {1000, 3000}}, {{1500, 3000}, kWindow}, {{2000, 3000}, kWindow}};
    for (const auto& [window, recorded] : cases) {
        VoiceRig rig(Signal(kBufferFrames), kWindow);
        rig.voice.setLoopBoundariesFrames(window.start, window.end);
        EXPECT_EQ(rig.recordedSpan(), recorded) << window.start;
    }
}

TEST(VoiceBuffer, PullsThePlayheadIntoANewWindowUnlessItIsFadingOut) {
    for (const bool stopping : {false, true}) {
        VoiceRig rig(Signal(kBufferFrames), kWindow);
        rig.play(625);
        rig.voice.setPlaybackEnabled(!stopping);
        rig.voice.setLoopBoundariesFrames(3000, 3500);

        // The playhead moves by whole window lengths: 1625 + 3 * 500 = 3125, a quarter into the
        // new window. While fading out it stays at 1625, but its normalized position is still the
        // wrapped 0.25.
        EXPECT_DOUBLE_EQ(rig.phase(), stopping ? 1625 : 3125);
        EXPECT_DOUBLE_EQ(rig.playheads()[0].normalizedPosition, 0.25);
        EXPECT_EQ(rig.playheads()[1].gain, stopping ? 0.0 : 1.0);
    }
}

} // namespace
} // namespace vorn::test
