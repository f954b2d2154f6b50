/*
 * Plays notes over a loop and checks the pitch, envelope, starting place and looping of the heads
 * that sound them. The instrument helper builds a rig over a steady tone, and the tests then send
 * it notes, run it for a counted number of frames and read the heads from its playhead snapshots.
 * Apart from one test, the loop itself is never started, so what is heard comes from the notes
 * alone.
 */
#include "engine/voice/VoiceRig.h"

#include <gmock/gmock.h>

namespace vorn::test {
namespace {

using testing::ElementsAre;

constexpr FrameSpan kWindow{2000, 42057};

VoiceRig instrument(const NotePlaybackParams& params = {}, FrameSpan window = kWindow) {
    VoiceRig rig(tone(440.0, 48000, 0.05), window);
    rig.voice.setNotePlaybackParams(params);
    return rig;
}

std::vector<int> soundingNotes(const VoiceRig& rig) {
    std::vector<int> notes;
    for (const PlayheadSnapshot& head : rig.playheads())
        if (head.kind == PlayheadSnapshot::Kind::NoteHead)
            notes.push_back(head.note);
    return notes;
}

double notePhase(const VoiceRig& rig, std::size_t index = 0) {
    // The first two snapshots are the loop's own heads, so notes begin at index 2.
    return rig.playheads()[2 + index].positionSeconds * kSignalRate;
}

TEST(NoteHeads, PlayTheLoopTransposedEvenWhileItIsStopped) {
    // Note 60 plays at the loop's rate and each semitone multiplies it by the twelfth root of two,
    // so 67 gives 1.498307. Three octaves up, note 96 would reach 8 but is held at 4.
    const struct {
        std::uint8_t note;
        double loopRate, noteRate;
    } cases[] = {{60, 1.0, 1.0}, {72, 1.0, 2.0}, {48, 1.0, 0.5}, {67, 1.0, 1.498307}, {96, 1.0, 4.0}, {72, -1.0, -2.0}};

    for (const auto& [note, loopRate, noteRate] : cases) {
        VoiceRig rig = instrument();
        rig.voice.setPlaybackRate(loopRate);
        rig.voice.noteOn(note, 100);
        EXPECT_NEAR(dominantFrequency(rig.run(8192)), 440.0 * std::abs(noteRate), 0.5) << int{note};
        EXPECT_NEAR(rig.playheads()[2].playbackRate, noteRate, 1e-6);
    }
}

TEST(NoteHeads, FollowTheEnvelopeAndRetriggerFromWhereTheyAre) {
    // At 48 kHz the attack lasts 480 frames, the decay 960 and the release 1920. The second check
    // falls 480 frames into the decay, halfway from 1 to 0.5, hence 0.75.
    VoiceRig rig =
        instrument({.attackSeconds = 0.01, .decaySeconds = 0.02, .sustainLevel = 0.5, .releaseSeconds = 0.04});
    const auto expectAfter = [&](std::size_t frames, HeadState state, double level) {
        const double loudness = peak(rig.run(frames));
        const PlayheadSnapshot head = rig.playheads()[2];
        EXPECT_EQ(head.state, state);
        EXPECT_EQ(head.releasing, state == HeadState::FadeOut);
        EXPECT_NEAR(head.gain, level, 0.002);
        return loudness;
    };

    rig.voice.noteOn(60, 1);
    expectAfter(240, HeadState::FadeIn, 0.5);
    expectAfter(720, HeadState::Playing, 0.75);
    expectAfter(1000, HeadState::Playing, 0.5);
    EXPECT_NEAR(expectAfter(1000, HeadState::Playing, 0.5), 0.5 * 0.05 / std::numbers::sqrt2, 0.0005);
    rig.voice.noteOff(60);
    expectAfter(480, HeadState::FadeOut, 0.375);
    // A second noteOff must not restart the release: after 960 of its 1920 frames the level is
    // half of 0.5.
    rig.voice.noteOff(60);
    expectAfter(480, HeadState::FadeOut, 0.25);
    // The new attack climbs from the present 0.25, so half of it gives 0.25 + 0.75 / 2 = 0.625.
    // The position counts all 4160 frames run so far, because the head is not sent back to a
    // start.
    rig.voice.noteOn(60, 1);
    expectAfter(240, HeadState::FadeIn, 0.625);
    EXPECT_DOUBLE_EQ(notePhase(rig), kWindow.start + 4160);

    rig.voice.noteOff(60);
    rig.run(1925);
    EXPECT_THAT(soundingNotes(rig), ElementsAre());
}

TEST(NoteHeads, JumpThroughStagesOfNoLength) {
    VoiceRig rig = instrument({.attackSeconds = 0.0, .decaySeconds = 0.0, .sustainLevel = 0.3, .releaseSeconds = 0.0});
    for (const std::uint8_t note : {60, 62, 64})
        rig.voice.noteOn(note, 100);
    for (const double level : {1.0, 0.3}) {
        rig.run(1);
        EXPECT_EQ(rig.playheads()[2].gain, level);
    }
    rig.voice.noteOff(60);
    rig.run(1);
    // The last note, 64, has moved into the place that 60 left, so callers can't count on heads
    // staying in the order they were played.
    EXPECT_THAT(soundingNotes(rig), ElementsAre(64, 62));
}

TEST(NoteHeads, LoopInsideTheWindowWithoutAStep) {
    for (const double rate : {1.0, -1.0}) {
        // The 2020 frames hold about 18.5 periods of 440 Hz, so the ends of the window meet nearly
        // in opposite phase and a bare seam would click.
        VoiceRig rig = instrument({.startFromPlayhead = false}, {2000, 4020});
        rig.voice.setPlaybackRate(rate);
        rig.voice.noteOn(60, 100);
        EXPECT_LT(largestStep(rig.run(7000)), 1.15 * toneStep(440.0, 0.05)) << rate;
        EXPECT_THAT(notePhase(rig), testing::AllOf(testing::Ge(2000), testing::Le(4020)));
    }
}

TEST(NoteHeads, StartAtThePlayheadAndThenWhereTheLastNoteIs) {
    for (const bool fromPlayhead : {true, false}) {
        VoiceRig rig = instrument({.startFromPlayhead = fromPlayhead});
        rig.play(1000);
        rig.voice.noteOn(72, 100);
        rig.run(500);
        rig.voice.noteOn(60, 100);
        // Note 72 covers 1000 frames in 500. With fromPlayhead it goes from 3000 to 4000, and note
        // 60 joins it there although the loop's head is only at 3500; otherwise both begin at
        // 2000.
        EXPECT_DOUBLE_EQ(notePhase(rig, 0), fromPlayhead ? 4000 : 3000);
        EXPECT_DOUBLE_EQ(notePhase(rig, 1), fromPlayhead ? 4000 : 2000);
    }
}

TEST(NoteHeads, AllSoundAtOnceFromStartsScatteredOverTheirShareOfTheWindow) {
    VoiceRig rig = instrument({.startFromPlayhead = false, .noteStartPercent = 25.0});
    for (std::uint8_t note = 0; note < 128; ++note)
        EXPECT_TRUE(rig.voice.noteOn(note, 100).ok());
    EXPECT_EQ(rig.voice.noteOn(128, 100), StatusCode::InvalidArgument);
    EXPECT_EQ(rig.voice.noteOff(128), StatusCode::InvalidArgument);

    // Nothing has run yet, so these positions are the starts themselves, spread over the first
    // quarter of the window.
    const PlayheadList heads = rig.playheads();
    ASSERT_EQ(heads.size(), 130u);
    const auto [first, last] =
        std::ranges::minmax(std::span(heads).subspan(2), {}, &PlayheadSnapshot::normalizedPosition);
    EXPECT_NEAR(first.normalizedPosition, 0.01, 0.01);
    EXPECT_NEAR(last.normalizedPosition, 0.24, 0.01);
}

TEST(NoteHeads, MoveWithTheWindow) {
    VoiceRig rig = instrument();
    rig.voice.noteOn(60, 100);
    rig.run(2500);
    rig.voice.setLoopBoundariesFrames(10000, 11000);
    // The head was 2500 frames into the old window; less two lengths of the new one, that leaves
    // 500 past its start.
    EXPECT_DOUBLE_EQ(notePhase(rig), 10500);
}

} // namespace
} // namespace vorn::test
