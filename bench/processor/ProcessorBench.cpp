/*
 * Measures what the processor adds around the engine. The callback benchmarks compare a full block
 * with the engine's share of it or give its cost with LFOs running. The others take the longest
 * time the callback lock is held during edits to the loops, and the memory a new loop needs beyond
 * its audio. Most start from the same sixteen playing loops.
 */
#include "support/Figures.h"
#include "support/ProcessorRig.h"
#include "support/ResidentMemory.h"

#include <thread>

namespace vorn::bench {
namespace {

using test::ProcessorRig;

constexpr int kBlockFrames = 128;

void playSixteenLoops(ProcessorRig& rig) {
    // The rig's first loop is removed, so that the new ones can fill all the places and loop(1)
    // then names the first of them.
    rig->loops().deleteLoop(rig.loop(1));
    for (int number = 1; number <= kMaxLoops; ++number) {
        const VoiceHandle loop = rig.addLoopOf(4.0, test::sineSource(100.0 * number));
        rig.set(loop, control::ParameterId::Rate, 0.73);
        rig.play(loop);
    }
    rig->mailbox().setActiveLoop(rig.loop(1));
    rig.render(0.5);
}

/// The callback and the engine alone take turns on the same loops, so that the machine's noise meets both alike.
double callbackOverEngine(benchmark::State& state, ProcessorRig& rig) {
    constexpr int kBlocksPerTurn = 200;
    std::array<std::array<double, kBlockFrames>, 4> channels{};
    // The first two channels are a silent input and the last two the output.
    const Engine::DeinterleavedProcessContext block{channels[0].data(), channels[1].data(), channels[2].data(),
                                                    channels[3].data(), kBlockFrames};
    std::vector<double> ratios;
    for (auto _ : state) {
        const double callback = secondsOf([&] {
            for (int turn = 0; turn < kBlocksPerTurn; ++turn)
                rig.renderBlock(kBlockFrames);
        });
        // Taken after the callback's turn and released with the iteration, so the callback does
        // not run under this hold.
        const auto hold = rig->gate().hold();
        ratios.push_back(callback / secondsOf([&] {
                             for (int turn = 0; turn < kBlocksPerTurn; ++turn)
                                 hold.engine().processBlock(block);
                         }));
    }
    // A median ratio of 1.12 is reported as 12%. The median keeps a few disturbed turns from
    // moving the figure.
    return 100.0 * (median(ratios) - 1.0);
}

void callback(benchmark::State& state) {
    const juce::ScopedJuceInitialiser_GUI juce;
    ProcessorRig rig;
    playSixteenLoops(rig);
    report("Callback: cost beyond the engine's, 16 loops", callbackOverEngine(state, rig), "%", atMost(15.0));
}
BENCHMARK(callback)->Iterations(100);

void callbackWithRecordChain(benchmark::State& state) {
    const juce::ScopedJuceInitialiser_GUI juce;
    ProcessorRig rig;
    playSixteenLoops(rig);
    // The chain is switched on first, so the recording toggled next starts with it in force.
    rig.setGlobal(control::ParameterId::RecordChain, 1.0);
    rig->gate().hold().recording().toggleRecordingFromKeyboard(rig.loop(1));
    report("Callback: cost beyond the engine's, 16 loops, one in a record chain", callbackOverEngine(state, rig), "%",
           atMost(15.0));
}
BENCHMARK(callbackWithRecordChain)->Iterations(100);

void callbackWithLfos(benchmark::State& state) {
    const juce::ScopedJuceInitialiser_GUI juce;
    ProcessorRig rig;
    playSixteenLoops(rig);
    for (const VoiceHandle loop : rig->getLoopHandles())
        rig->mailbox().editLoopControlState(loop, [](auto& record) {
            record.lfos[control::ParameterId::Pan] = {true, true, -1.0, 1.0, 3.0};
        });
    const double seconds = secondsPerIteration(state, [&] { rig.renderBlock(kBlockFrames); });
    // One block is 16 times 128, or 2048, loop-frames, so 40.96 us come to 20 ns.
    report("Callback: with an LFO on each of 16 loops", seconds * 1e9 / (kMaxLoops * kBlockFrames), "ns/loop-frame");
}
BENCHMARK(callbackWithLfos);

/// The longest stretch for which another thread finds the callback lock taken while `work` runs.
template <typename Work>
double longestHoldSeconds(const juce::CriticalSection& lock, Work&& work) {
    // Atomic because both threads use it. The plain variable below is written by the watcher alone
    // and read after the join.
    std::atomic<bool> watching = false;
    double longest = 0.0;
    std::jthread watcher([&](std::stop_token stop) {
        for (watching = true; !stop.stop_requested();) {
            // If the lock is free, the first try succeeds and the time is near zero. If it is
            // taken, the spin lasts until its release, which gives the rest of that hold.
            longest = std::max(longest, secondsOf([&] {
                                   while (!lock.tryEnter()) {
                                   }
                               }));
            lock.exit();
            // Leaves the lock free for most of the time, or the work would be measured waiting for it.
            for (int pause = 0; pause < 1000; ++pause)
                benchmark::DoNotOptimize(pause);
        }
    });
    // Work this short could be over before the watcher had begun to look.
    while (!watching) {
    }
    work();
    // Without the stop request the watcher would never end. The join then makes its last result
    // visible here.
    watcher.request_stop();
    watcher.join();
    return longest;
}

void gate(benchmark::State& state) {
    const juce::ScopedJuceInitialiser_GUI juce;
    ProcessorRig rig;
    playSixteenLoops(rig);
    LoopSet& loops = rig->loops();
    // Two places must be free, because each pass has a new loop and a copy alive together.
    loops.deleteLoop(rig.loop(15));
    loops.deleteLoop(rig.loop(16));
    std::vector<double> holds;
    for (auto _ : state)
        holds.push_back(longestHoldSeconds(rig->getCallbackLock(), [&] {
            // Both loops are deleted again at the end, so every pass starts from the same
            // fourteen.
            const VoiceHandle created = loops.createLoop().value();
            const VoiceHandle copy = loops.duplicateLoop(rig.loop(1)).value();
            loops.clearLoopAudio(created);
            loops.deleteLoop(created);
            loops.deleteLoop(copy);
        }));
    report("Loops: longest gate hold in create, duplicate, clear, delete", median(holds) * 1e6, "us", atMost(50.0));
}
BENCHMARK(gate)->Iterations(25);

void memoryPerLoop(benchmark::State& state) {
    const juce::ScopedJuceInitialiser_GUI juce;
    ProcessorRig rig;
    // Taken after the rig is built, so its own memory and first loop are left out.
    const double before = residentBytes();
    for (auto _ : state)
        rig->loops().createLoop();
    // Two channels of doubles. A loop that takes 1.03 times this much is reported as 3%.
    const double bufferBytes = 2.0 * sizeof(double) * kDefaultLoopBufferFrames;
    const double bytesPerLoop = (residentBytes() - before) / static_cast<double>(state.iterations());
    report("Loops: memory of one beyond its buffer", 100.0 * (bytesPerLoop / bufferBytes - 1.0), "%", atMost(5.0));
}
// The rig already has one loop, so fifteen more reach the limit and none is refused.
BENCHMARK(memoryPerLoop)->Iterations(kMaxLoops - 1);

} // namespace
} // namespace vorn::bench
