#include "state/SessionArchive.h"
#include "support/Figures.h"
#include "support/ProcessorRig.h"
#include "support/ResidentMemory.h"
#include "support/SixteenLoops.h"
#include "support/TemporaryDirectory.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <optional>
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

/// Moves the calling thread to one core, where the system permits it.
bool pinToCore(int core) {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(core, &cores);
    return pthread_setaffinity_np(pthread_self(), sizeof(cores), &cores) == 0;
}

/// At a real-time priority, as a host's audio thread runs, where the system permits it.
bool raiseToRealTime() {
    const sched_param parameters{.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10};
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) == 0;
}

/// A thread that wakes every `period`, as late as the system lets it: up to `capacity` of its wake-ups since the last
/// call are kept, each as the moment it was due and the moment it ran, in ns of the steady clock.
class Waker {
public:
    using Clock = std::chrono::steady_clock;

    struct Wake {
        std::int64_t dueNs;
        std::int64_t endNs;
    };

    Waker(std::chrono::nanoseconds wakePeriod, std::optional<int> core, bool realTime, std::function<void()> onWake)
        : period(wakePeriod), wakes(std::size_t{1} << 20), work(std::move(onWake)),
          thread([this, core, realTime](const std::stop_token& stop) {
              if (core)
                  pinToCore(*core);
              isRealTime.store(realTime && raiseToRealTime());
              started.store(true, std::memory_order_release);
              run(stop);
          }) {
        while (!started.load(std::memory_order_acquire))
            std::this_thread::yield();
    }

    /// Whether it did get a real-time priority.
    bool realTime() const { return isRealTime.load(); }

    std::vector<Wake> take() {
        const std::size_t end = written.load(std::memory_order_acquire);
        std::vector<Wake> since;
        for (; taken < end; ++taken)
            since.push_back(wakes[taken % wakes.size()]);
        return since;
    }

private:
    void run(const std::stop_token& stop) {
        for (auto due = Clock::now(); !stop.stop_requested(); due += period) {
            // An absolute deadline, as a device's interrupt is: no time is lost between reading the clock and sleeping.
            const std::int64_t dueNs = std::chrono::nanoseconds(due.time_since_epoch()).count();
            const timespec until{.tv_sec = static_cast<time_t>(dueNs / 1'000'000'000),
                                 .tv_nsec = static_cast<long>(dueNs % 1'000'000'000)};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
            }
            work();
            const auto end = Clock::now();
            const std::size_t index = written.load(std::memory_order_relaxed);
            wakes[index % wakes.size()] = {dueNs, std::chrono::nanoseconds(end.time_since_epoch()).count()};
            written.store(index + 1, std::memory_order_release);
            // A device that has missed a block goes on with the next, and does not catch up.
            if (end - due > period)
                due = end;
        }
    }

    const std::chrono::nanoseconds period;
    std::vector<Wake> wakes;
    const std::function<void()> work;
    std::atomic<bool> started{false};
    std::atomic<bool> isRealTime{false};
    std::atomic<std::size_t> written{0};
    std::size_t taken = 0;
    std::jthread thread;
};

constexpr double kBlockMs = 1e3 * 128 / kEngineSampleRate;

/// Blocks of one phase: how late each was, and how late each was that the machine did not also stop another core for.
struct Phase {
    std::vector<double> lateMs;
    std::vector<double> ownLateMs;
    std::size_t missedInStops = 0;

    /// A block counts as the machine's when the reference was late over it: a virtual machine whose host takes its
    /// cores stops every thread at once, whatever their priority, and no thread of this process could have caused it.
    void add(const std::vector<Waker::Wake>& blocks, const std::vector<Waker::Wake>& reference) {
        for (const Waker::Wake& block : blocks) {
            const double ms = static_cast<double>(block.endNs - block.dueNs) / 1e6;
            const bool stopped = std::ranges::any_of(reference, [&](const Waker::Wake& wake) {
                return wake.endNs - wake.dueNs > 1'000'000 && wake.dueNs < block.endNs && wake.endNs > block.dueNs;
            });
            lateMs.push_back(ms);
            if (!stopped)
                ownLateMs.push_back(ms);
            else if (ms > kBlockMs)
                ++missedInStops;
        }
    }
};

/// Saves and loads run as the window runs them: the slow work on a thread of its own, the capture and the swap here.
/// The audio runs on a core of its own choosing, with a reference beside it on another core that only wakes: argument 1
/// asks for both at real-time priority, as a host's audio thread is, argument 0 for both at normal priority.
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

    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof(allowed), &allowed);
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &allowed))
            cores.push_back(core);
    const bool realTime = state.range(0) == 1;
    const auto block = std::chrono::nanoseconds(static_cast<std::int64_t>(1e6 * kBlockMs));
    const auto core = [&](std::size_t index) { return cores.size() > 1 ? std::optional(cores[index]) : std::nullopt; };
    Waker reference(std::chrono::milliseconds(1), core(1), realTime, [] {});
    Waker device(block, core(0), realTime, [&rig] { rig.renderBlock(128); });
    if (realTime && !device.realTime())
        return state.SkipWithError("The system refused a real-time priority.");

    Phase idle, saving, loading;
    const auto takeInto = [&](Phase& phase) { phase.add(device.take(), reference.take()); };
    double busySeconds = 2.0;
    for (auto _ : state) {
        device.take();
        reference.take();
        // As long as the archive's work, so that either has as many chances to meet whatever else the machine does.
        std::this_thread::sleep_for(std::chrono::duration<double>(busySeconds));
        takeInto(idle);

        juce::String error;
        SessionArchiveLoadResult result;
        busySeconds = secondsOf([&] {
            const CapturedSession session = captureSession(rig->gate(), {});
            inBackground([&] { writeSessionArchive(session, file, error); });
            takeInto(saving);

            DecodedSessionArchive decoded;
            inBackground([&] { decoded = decodeSessionArchive(file); });
            installSessionArchive(rig->loops(), std::move(decoded), result);
            takeInto(loading);
        });
        if (result.loadedLoopCount != kMaxLoops)
            return state.SkipWithError((error + result.error).toRawUTF8());
    }

    const std::string priority = realTime ? "real-time" : "normal-priority";
    const auto worst = [](std::vector<double> ms) { return ms.empty() ? 0.0 : *std::ranges::max_element(ms); };
    const auto missed = [](const Phase& phase) {
        return static_cast<double>(std::ranges::count_if(phase.ownLateMs, [](double ms) { return ms > kBlockMs; }));
    };
    const double idleWorst = worst(idle.ownLateMs);
    const double idleMissed = missed(idle);
    for (const auto& [name, phase] :
         {std::pair{"idle", &idle}, {"saving 16 full loops", &saving}, {"loading 16 full loops", &loading}}) {
        const bool isIdle = phase == &idle;
        const auto againstIdle = [&](double limit) { return isIdle ? std::nullopt : std::optional(atMost(limit)); };
        std::vector<double> late = phase->lateMs;
        std::ranges::sort(late);
        const std::string label = "Archive: " + priority + " audio's lateness, " + name;
        report(label + ", worst", late.back(), "ms");
        report(label + ", 99.9 %", late[late.size() * 999 / 1000], "ms");
        report(label + ", worst outside the machine's stops", worst(phase->ownLateMs), "ms", againstIdle(idleWorst));
        report(label + ", blocks past their deadline outside the machine's stops", missed(*phase), "blocks",
               againstIdle(idleMissed));
        report(label + ", blocks past their deadline in the machine's stops", static_cast<double>(phase->missedInStops),
               "blocks");
    }
}
BENCHMARK(archiveBesideTheAudio)->Arg(0)->Arg(1)->Iterations(3);

} // namespace
} // namespace vorn::bench
