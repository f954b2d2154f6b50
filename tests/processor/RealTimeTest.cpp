/*
 * Checks that the audio callback makes no heap calls and that work on another thread does not
 * alter its output. The first test switches on many features at once and counts heap calls around
 * each block. The second renders one performance twice, with and without a thread that keeps
 * making and deleting loops, and compares every sample.
 */
#include "processor/ProcessorTestSupport.h"
#include "support/AllocationTrap.h"

#include <thread>

namespace vorn::test {
namespace {

using RealTime = ProcessorTest;

TEST_F(RealTime, TheCallbackNeverTouchesTheHeap) {
    const VoiceHandle playing = addPlayingTone(440.0, 0.3);
    const VoiceHandle firstTake = addEmptyLoop(0.2);
    const VoiceHandle secondTake = addEmptyLoop(0.2);
    rig->mailbox().setActiveLoop(playing);
    rig->mailbox().editLoopControlState(playing, [](RuntimeLoopControlState& state) {
        state.params.sendBus1 = 0.5;
        state.lfos.fill({true, true, 0.1, 0.3, 0.2});
    });
    rig->mailbox().editGlobalControlState([](RuntimeGlobalControlState& global) {
        global.values.recordChainEnabled = true;
        global.values.recordThresholdDb = -30.0;
        global.lfos[Id::ReverbShimmer] = {true, true, 0.0, 100.0, 0.2};
    });
    pressRecord(firstTake);

    const ProcessorRig::Source input = sineSource(330.0);
    std::size_t heapCalls = 0;
    for (int block = 0; block < 300; ++block) {
        // The edits stay outside the counted call, so only the block that picks them up is
        // measured.
        rig.set(secondTake, Id::Pan, block % 2);
        rig->getParameters()[0]->setValue(static_cast<float>(block % 2));
        // Blocks 0, 50, 100 and so on have 5000 frames and the others 128, which mixes sudden
        // large blocks with small ones.
        heapCalls += heapCallsDuring([&] { rig.renderBlock(block % 50 ? 128 : 5000, input); });
    }
    EXPECT_EQ(heapCalls, 0u);
    // No key started this take, so sound in it proves that the chain handed over and that the
    // count above covers the hand-over.
    EXPECT_GT(rms(rig.audio(secondTake)->left()), 0.1);
}

TEST(RealTimeUnderLoad, WorkOnOtherLoopsCostsAPlayingLoopAndATakeNoSample) {
    constexpr int kRounds = 40;
    constexpr int kBlocksPerRound = 12;
    const auto perform = [](bool disturbed) {
        ProcessorRig rig;
        rig.play(rig.addLoopOf(0.3, sineSource(440.0)));
        const VoiceHandle take = rig->loops().createLoopWithBufferFrames(24000).value();
        rig->gate().hold().recording().startRecordingForLoop(take);

        // Starting at kRounds makes the other thread finish at once and keeps the wait below from
        // spinning.
        std::atomic<int> roundsDone = disturbed ? 0 : kRounds;
        // Declared after the rig and the counter, so it is joined before either is destroyed.
        std::jthread other([&] {
            for (; roundsDone < kRounds; ++roundsDone) {
                const VoiceHandle loop = rig.addLoopOf(0.1, sineSource(700.0));
                rig.set(loop, Id::LoopLength, 0.05);
                const VoiceHandle copy = rig->loops().duplicateLoop(loop).value();
                rig->loops().clearLoopAudio(loop);
                rig->loops().deleteLoop(loop);
                rig->loops().deleteLoop(copy);
            }
        });
        Signal heard;
        for (int round = 0; round < kRounds; ++round) {
            // Keeps the two threads abreast, however the machine schedules them.
            while (roundsDone < round)
                std::this_thread::yield();
            // Each round renders 12 blocks of 128 frames, 1536 in all; 40 rounds make 61440, well
            // past the 24000 frames of the take.
            std::ranges::copy(rig.render(kBlocksPerRound * 128 / kEngineSampleRate, sineSource(330.0)).left,
                              std::back_inserter(heard));
        }
        std::ranges::copy(rig.audio(take)->left(), std::back_inserter(heard));
        return heard;
    };
    EXPECT_EQ(largestDifference(perform(true), perform(false)), 0.0);
}

} // namespace
} // namespace vorn::test
