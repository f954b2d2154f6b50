#include "state/SessionArchive.h"
#include "support/Figures.h"
#include "support/ProcessorRig.h"
#include "support/ResidentMemory.h"
#include "support/SixteenLoops.h"
#include "support/TemporaryDirectory.h"

namespace vorn::bench {
namespace {

using test::ProcessorRig;

constexpr std::size_t kSamplesPerLoop = std::size_t{2} * kDefaultLoopBufferFrames;

void hostState(benchmark::State& state) {
    const juce::ScopedJuceInitialiser_GUI juce;
    ProcessorRig rig;
    fillSixteenLoops(rig);
    std::vector<double> saves, restores, saveRatios, restoreRatios;
    double memoryOverChunk = 0.0;
    for (auto _ : state) {
        const auto floats = std::make_unique_for_overwrite<float[]>(kMaxLoops * kSamplesPerLoop);
        const auto doubles = std::make_unique_for_overwrite<double[]>(kMaxLoops * kSamplesPerLoop);
        const double plainSave = secondsOf([&] {
            float* end = floats.get();
            for (const VoiceHandle loop : rig->getLoopHandles())
                end = std::ranges::copy(rig.audio(loop)->right(), std::ranges::copy(rig.audio(loop)->left(), end).out)
                          .out;
        });
        const double plainRestore =
            secondsOf([&] { std::copy_n(floats.get(), kMaxLoops * kSamplesPerLoop, doubles.get()); });
        benchmark::DoNotOptimize(doubles.get());

        juce::MemoryBlock chunk;
        const double growth =
            peakGrowthBytes([&] { saves.push_back(secondsOf([&] { rig->getStateInformation(chunk); })); });
        restores.push_back(
            secondsOf([&] { rig->setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize())); }));
        memoryOverChunk = std::max(memoryOverChunk, growth / static_cast<double>(chunk.getSize()) - 1.0);
        saveRatios.push_back(saves.back() / plainSave);
        restoreRatios.push_back(restores.back() / plainRestore);
    }
    report("Project: saving 16 full loops", median(saves) * 1e3, "ms");
    report("Project: saving, against a plain conversion", median(saveRatios), "times", atMost(3.0));
    report("Project: memory to save it, beyond its own size", 100.0 * memoryOverChunk, "%", atMost(10.0));
    report("Project: restoring 16 full loops", median(restores) * 1e3, "ms");
    report("Project: restoring, against a plain conversion", median(restoreRatios), "times", atMost(3.0));
}
BENCHMARK(hostState)->Iterations(3);

/// Each side-by-side run against one thread doing the same, in the same process.
void archive(benchmark::State& state) {
    const juce::ScopedJuceInitialiser_GUI juce;
    ProcessorRig rig;
    fillSixteenLoops(rig);
    const test::TemporaryDirectory folder;
    const juce::File file((folder / "set.zip").string());
    const unsigned threads = availableCores();
    const double loopAudioBytes = sizeof(double) * kSamplesPerLoop;
    for (auto _ : state) {
        double seconds[2][2]{}, growth[2][2]{};
        for (const int run : {0, 1}) {
            const ArchiveWork work{.threads = run == 0 ? 1u : threads};
            juce::String error;
            SessionArchiveLoadResult result;
            growth[run][0] = peakGrowthBytes(
                [&] { seconds[run][0] = secondsOf([&] { saveSessionArchive(rig->gate(), file, {}, error, work); }); });
            growth[run][1] = peakGrowthBytes(
                [&] { seconds[run][1] = secondsOf([&] { loadSessionArchive(rig->loops(), file, result, work); }); });
            if (result.loadedLoopCount != kMaxLoops)
                return state.SkipWithError((error + result.error).toRawUTF8());
        }
        const auto perAddedThread = [&](int operation) {
            return (growth[1][operation] - growth[0][operation]) / (std::max(threads - 1, 1u) * loopAudioBytes);
        };
        report("Archive: saving 16 full loops", seconds[1][0], "s", atMost(3.0));
        report("Archive: saving 16 full loops, against one thread", seconds[1][0] / seconds[0][0], "times",
               atMost(0.3));
        report("Archive: memory to save, per added thread", perAddedThread(0), "loops' audio", atMost(1.0));
        report("Archive: loading 16 full loops", seconds[1][1], "s", atMost(1.5));
        report("Archive: loading 16 full loops, against one thread", seconds[1][1] / seconds[0][1], "times",
               atMost(0.4));
        report("Archive: memory to load, per added thread", perAddedThread(1), "loops' audio", atMost(1.0));
        report("Archive: threads", threads, "threads");
    }
}
BENCHMARK(archive)->Iterations(1);

} // namespace
} // namespace vorn::bench
