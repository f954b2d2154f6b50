#include "state/SessionArchive.h"
#include "support/Figures.h"
#include "support/ProcessorRig.h"
#include "support/ResidentMemory.h"
#include "support/SixteenLoops.h"
#include "support/TemporaryDirectory.h"

#include <atomic>
#include <thread>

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

/// The same archive, stored without deflating, with the first `loopCount` entries of its manifest, and then its first
/// entries again.
juce::File relisted(const juce::File& sixteen, int loopCount) {
    juce::ZipFile zip(sixteen);
    juce::ZipFile::Builder builder;
    for (int index = 0; index < zip.getNumEntries(); ++index)
        if (const juce::String name = zip.getEntry(index)->filename; name != kArchiveManifestPath)
            builder.addEntry(zip.createStreamForEntry(index), 0, name, {});
    const std::unique_ptr<juce::InputStream> manifestStream(
        zip.createStreamForEntry(zip.getIndexOfFileName(kArchiveManifestPath)));
    juce::var manifest = juce::JSON::parse(manifestStream->readEntireStreamAsString());
    juce::Array<juce::var>& loops = *manifest["loops"].getArray();
    const juce::Array<juce::var> all = loops;
    loops.clear();
    for (int loop = 0; loop < loopCount; ++loop)
        loops.add(all[loop % all.size()]);
    const juce::String text = juce::JSON::toString(manifest, true);
    builder.addEntry(new juce::MemoryInputStream(text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 0,
                     kArchiveManifestPath, {});
    const juce::File copy = sixteen.getSiblingFile(juce::String(loopCount) + ".zip");
    builder.writeToStream(*copy.createOutputStream(), nullptr);
    return copy;
}

/// An archive that lists more loops than there can be costs no more to load than one that lists as many as there can.
void archiveOfTooManyLoops(benchmark::State& state) {
    const juce::ScopedJuceInitialiser_GUI juce;
    ProcessorRig rig;
    fillSixteenLoops(rig);
    const test::TemporaryDirectory folder;
    const juce::File saved((folder / "saved.zip").string());
    juce::String error;
    saveSessionArchive(rig->gate(), saved, {}, error);
    const juce::File none = relisted(saved, 0);
    const juce::File sixteen = relisted(saved, kMaxLoops);
    const juce::File eighteen = relisted(saved, kMaxLoops + 2);
    double growth[2]{};
    for (auto _ : state) {
        // Each twice, from no loops, so that the process has once held every loop of either before the growth counts.
        for (const int run : {0, 1, 0, 1}) {
            SessionArchiveLoadResult result;
            loadSessionArchive(rig->loops(), none, result);
            growth[run] =
                peakGrowthBytes([&] { loadSessionArchive(rig->loops(), run == 0 ? sixteen : eighteen, result); });
            if (result.loadedLoopCount != kMaxLoops)
                return state.SkipWithError((error + result.error).toRawUTF8());
        }
    }
    report("Archive: memory to load 16 full loops", growth[0] / (1 << 20), "MB");
    report("Archive: memory to load 18 listed loops, against 16", growth[1] / growth[0], "times", atMost(1.05));
}
BENCHMARK(archiveOfTooManyLoops)->Iterations(1);

/// A sound card's thread of normal priority, as where the audio has no real-time priority: a block of the rig's size
/// every period. A block is late by the time from the moment that it was due to begin until it has been rendered.
class AudioDevice {
public:
    static constexpr double kPeriodMs = 1e3 * 128 / kEngineSampleRate;

    explicit AudioDevice(ProcessorRig& rig)
        : lateness(std::size_t{1} << 20), thread([this, &rig](const std::stop_token& stop) { run(rig, stop); }) {}

    /// How late each block was since the last call, in ms.
    std::vector<double> takeLatenessMs() {
        const std::size_t end = written.load(std::memory_order_acquire);
        std::vector<double> since;
        for (; taken < end; ++taken)
            since.push_back(static_cast<double>(lateness[taken % lateness.size()]) / 1e6);
        return since;
    }

private:
    void run(ProcessorRig& rig, const std::stop_token& stop) {
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::nanoseconds(static_cast<std::int64_t>(1e6 * kPeriodMs));
        for (auto due = Clock::now(); !stop.stop_requested(); due += period) {
            std::this_thread::sleep_until(due);
            rig.renderBlock(128);
            const std::int64_t lateNs = std::chrono::nanoseconds(Clock::now() - due).count();
            const std::size_t index = written.load(std::memory_order_relaxed);
            lateness[index % lateness.size()] = lateNs;
            written.store(index + 1, std::memory_order_release);
            // A device that has missed a block goes on with the next, and does not catch up.
            if (lateNs > period.count())
                due = Clock::now();
        }
    }

    std::vector<std::int64_t> lateness;
    std::atomic<std::size_t> written{0};
    std::size_t taken = 0;
    std::jthread thread;
};

/// Saves and loads run as the window runs them: the slow work on a thread of its own, the capture and the swap here.
void archiveBesideTheAudio(benchmark::State& state) {
    const juce::ScopedJuceInitialiser_GUI juce;
    ProcessorRig rig;
    fillSixteenLoops(rig);
    for (const VoiceHandle loop : rig->getLoopHandles())
        rig.play(loop);
    const test::TemporaryDirectory folder;
    const juce::File file((folder / "set.zip").string());
    const auto inBackground = [](const std::function<void()>& work) {
        const BackgroundWork background(work);
        while (!background.hasEnded())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    std::vector<double> idle, saving, loading;
    const auto append = [](std::vector<double>& to, const std::vector<double>& more) {
        to.insert(to.end(), more.begin(), more.end());
    };
    AudioDevice device(rig);
    for (auto _ : state) {
        device.takeLatenessMs();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        append(idle, device.takeLatenessMs());

        juce::String error;
        const CapturedSession session = captureSession(rig->gate(), {});
        inBackground([&] { writeSessionArchive(session, file, error); });
        append(saving, device.takeLatenessMs());

        DecodedSessionArchive decoded;
        inBackground([&] { decoded = decodeSessionArchive(file); });
        SessionArchiveLoadResult result;
        installSessionArchive(rig->loops(), std::move(decoded), result);
        append(loading, device.takeLatenessMs());
        if (result.loadedLoopCount != kMaxLoops)
            return state.SkipWithError((error + result.error).toRawUTF8());
    }
    const double idleWorst = *std::ranges::max_element(idle);
    for (const auto& [phase, lateness] :
         {std::pair{"idle", &idle}, {"saving 16 full loops", &saving}, {"loading 16 full loops", &loading}}) {
        std::ranges::sort(*lateness);
        const auto isIdle = lateness == &idle;
        const std::string label = std::string("Archive: audio callback's lateness, ") + phase;
        report(label + ", worst", lateness->back(), "ms", isIdle ? std::nullopt : std::optional(atMost(idleWorst)));
        report(label + ", 99.9 %", (*lateness)[lateness->size() * 999 / 1000], "ms");
        const auto missed = std::ranges::count_if(*lateness, [](double ms) { return ms > AudioDevice::kPeriodMs; });
        report(label + ", blocks past their deadline", static_cast<double>(missed), "blocks");
    }
}
BENCHMARK(archiveBesideTheAudio)->Iterations(3);

} // namespace
} // namespace vorn::bench
