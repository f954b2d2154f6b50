/*
 * Exercises the life of a set of loops: taking numbers, duplicating, clearing and deleting. The
 * tests act through rig->loops() and then read windows, parameters, stored audio and rendered
 * level. Several duplicate a loop while it plays or records, where the copy must match the source
 * at that moment. One drives LoopDuplication by hand, to let the source change between its prepare
 * and catchUp steps.
 */
#include "processor/ProcessorTestSupport.h"
#include "processor/loops/LoopDuplication.h"

namespace vorn::test {
namespace {

using Loops = ProcessorTest;

TEST_F(Loops, TakeTheLowestFreeNumberOrSayWhyNot) {
    const auto refusal = [&](std::uint32_t frames, std::optional<int> number) {
        juce::String error;
        EXPECT_FALSE(rig->loops().createLoopWithBufferFrames(frames, &error, {}, {}, number));
        return error;
    };
    EXPECT_EQ(refusal(0, {}), "required-frames-zero");
    // Number 1 is in use as well, so this fixes the order of the checks: the frame count is judged
    // first.
    EXPECT_EQ(refusal(0, 1), "required-frames-zero");
    EXPECT_EQ(refusal(100, 17), "invalid-loop-number");
    EXPECT_EQ(refusal(100, 1), "loop-number-in-use");
    while (rig->getLoopHandles().size() < kMaxLoops)
        addEmptyLoop(0.01);
    EXPECT_EQ(refusal(100, {}), "no-free-loop-number");
    EXPECT_FALSE(rig->loops().duplicateLoop(rig.loop(2)));

    const VoiceHandle fifth = rig.loop(5);
    rig->mailbox().setActiveLoop(fifth);
    EXPECT_TRUE(rig->loops().deleteLoop(fifth));
    EXPECT_FALSE(rig->loops().deleteLoop(fifth));
    EXPECT_FALSE(rig->mailbox().published()->activeLoop);
    // With 5 gone, the sources for loop 3 run 1, 2, 4, 6, so slot 3, counted from zero, holds 6.
    EXPECT_EQ(rig->gate().view()->loops.routingSourceLoopNumberForSlot(rig.loop(3), 3), 6);

    const VoiceHandle created = rig->loops().createLoopWithBufferFrames(48000, nullptr, 0.25, 5.0).value();
    EXPECT_EQ(rig->getLoopHandles()[4], created);
    // The requested start of 5 s lies beyond the buffer, so the window is moved back until it ends
    // with the buffer: 0.75 + 0.25 = 1 s.
    expectWindow(created, 0.75, 0.25);
}

TEST_F(Loops, ADuplicatePlaysInUnisonWithItsSourceButHasNoLfos) {
    const VoiceHandle source = addPlayingTone(440.0, 2.0);
    rig.set(source, Id::Volume, -6.0);
    rig.set(source, Id::Rate, -0.5);
    rig.set(source, Id::LoopLength, 1.5);
    rig->mailbox().editLoopControlState(source, [](auto& state) { state.lfos[Id::ResetTo] = {true, true, 5.0, 5.0}; });
    rig.render(0.4);
    const double alone = rms(rig.render(0.1).left);

    const VoiceHandle copy = rig->loops().duplicateLoop(source).value();
    // A sine's peak is the square root of 2 times its RMS, and two in unison double that. The
    // factor 2.1 allows 5 percent more while the copy comes in.
    EXPECT_LT(peak(rig.render(0.15).left), 2.1 * std::numbers::sqrt2 * alone);
    // Only tones in phase double the RMS; a quarter of a cycle apart they would reach about 1.41.
    EXPECT_NEAR(rms(rig.render(0.1).left) / alone, 2.0, 0.01);
    EXPECT_EQ(rig.params(copy), rig.params(source));
    EXPECT_FALSE(rig->mailbox().getRuntimeLoopControlState(copy)->lfos[Id::ResetTo].enabled);
}

TEST_F(Loops, ADuplicateOfARunningTakeHoldsAllOfItAndRecordsOn) {
    const VoiceHandle source = addEmptyLoop(1.0);
    pressRecord(source);
    rig.render(0.3, sineSource(440.0));
    const VoiceHandle copy = rig->loops().duplicateLoop(source).value();
    EXPECT_EQ(largestDifference(rig.audio(copy)->left(), rig.audio(source)->left()), 0.0);
    EXPECT_TRUE(isRecording(copy));
}

TEST_F(Loops, ADuplicateHoldsTheEndOfATakeThatStopsWhileItIsCopied) {
    const VoiceHandle source = addEmptyLoop(1.0);
    rig.set(source, Id::FadeTime, 0.0);
    pressRecord(source);
    rig.render(0.3, sineSource(440.0));
    // The source records on after this for 0.02 s and then ends its take, and catchUp has to bring
    // both into the copy.
    LoopDuplication duplication = LoopDuplication::prepare(rig->gate(), source).value();
    rig.render(0.02, sineSource(440.0));
    pressRecord(source);
    rig.render(0.04, sineSource(440.0));

    ASSERT_TRUE(duplication.catchUp(rig->gate().hold()));
    EXPECT_EQ(largestDifference(duplication.copy().audio->left(), rig.audio(source)->left()), 0.0);
}

TEST_F(Loops, ADuplicateOfAnEmptyLoopIsInStepWithItAndFreeToGrow) {
    const VoiceHandle source = rig.loop(1);
    rig.set(source, Id::LoopLength, 7.0);
    rig.set(source, Id::LoopStart, 62.0);
    rig.play(source);
    rig.render(0.2);
    const VoiceHandle copy = rig->loops().duplicateLoop(source).value();
    rig.set(copy, Id::LoopLength, 9.0);
    rig.render(0.2);
    EXPECT_NEAR(rig.view(copy).snapshot.positionSeconds, rig.view(source).snapshot.positionSeconds, 1e-3);
    // The window ends at 62 + 9 = 71 s, past the source's end at 69 s, so the copy needs buffer
    // beyond the window it was copied with.
    expectWindow(copy, 62.0, 9.0);
}

TEST_F(Loops, CanBeMadeAfterAnyNumberOfWindowChangesWithoutAudio) {
    const VoiceHandle loop = addEmptyLoop(1.0);
    // Nothing is rendered between these changes, so the engine at last refuses one and the loop
    // ends. Creating a loop must still work in that state.
    while (rig->gate().hold().engine().setLoopLength(loop, 0.5).ok()) {
    }
    EXPECT_TRUE(rig->loops().createLoopWithBufferFrames(100));
    rig.renderBlock(128);
    expectWindow(loop, 0.0, 0.5);
}

TEST_F(Loops, AClearedLoopIsSilentKeepsItsSettingsAndGivesItsMemoryBack) {
    const VoiceHandle loop = addPlayingTone(440.0);
    rig.set(loop, Id::LoopLength, 0.5);
    rig.render(0.1);
    // A weak pointer does not keep the audio alive, so its expiry shows that the clear released
    // the last owner without waiting for a render.
    const std::weak_ptr oldAudio = rig.audio(loop);

    EXPECT_TRUE(rig->loops().clearLoopAudio(loop).ok());
    EXPECT_TRUE(oldAudio.expired());
    rig.render(0.5);
    EXPECT_LT(peak(rig.render(0.5).left), 1e-4);
    EXPECT_TRUE(isPlaying(loop));
    expectWindow(loop, 0.0, 0.5);
}

} // namespace
} // namespace vorn::test
