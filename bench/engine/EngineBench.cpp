/*
 * Measures the engine by itself, without plug-in or editor, as processor time per loop and frame.
 * Each benchmark builds one or more performances from noise tapes, with a setup function that puts
 * every loop into the state under test. A shared template then renders them alternately and
 * divides the time by loops, frames and iterations. The loops also run through a plain model,
 * which gives a yardstick on the same machine.
 */
#include "engine/Engine.h"
#include "support/Figures.h"
#include "support/PlainLoop.h"
#include "support/Signals.h"

#include <ctime>
#include <functional>
#include <stdexcept>

namespace vorn::bench {
namespace {

constexpr double kSampleRate = 48000.0;
// Not a whole number, so the playhead mostly falls between two stored frames.
constexpr double kRate = 0.73;
constexpr std::uint32_t kLoops = 16;
constexpr std::uint32_t kBlockFrames = 128;
constexpr std::uint32_t kLongestBlockFrames = 1024;
constexpr std::uint32_t kBufferFrames = 6 * 48000; // Sixteen of these outgrow the processor's caches, as real loops do.
// A multiple of all the block lengths used here, so that each performance renders equally many
// frames: 128 blocks of 32 or 4 blocks of 1024.
constexpr std::uint32_t kFramesPerIteration = 4096;
constexpr int kIterations = 200; // 17 seconds of audio, in which every loop wraps a few times.
constexpr char kUnit[] = "ns/loop-frame";

// A setup step that failed unnoticed would leave a cheaper engine to be measured, so any bad
// status throws.
void require(Status status) {
    if (!status.ok())
        throw std::runtime_error(statusCodeToString(status.code));
}

/// A loop's audio, with a window whose length differs from the others'.
struct Tape {
    // Each channel gets its own number for the noise: loop 3 uses 6 and 7. Lengths run from 3.0 s
    // to 4.5 s, so the loops wrap at different moments, and the longest window ends at 5.0 s,
    // inside the 6 s buffer.
    explicit Tape(unsigned index)
        : left(test::noise(kBufferFrames, 0.3, 2 * index)), right(test::noise(kBufferFrames, 0.3, 2 * index + 1)),
          lengthSeconds(3.0 + 0.1 * index) {}

    test::Signal left;
    test::Signal right;
    double startSeconds = 0.5;
    double lengthSeconds;
};

using LoopSetup = std::function<void(Engine&, VoiceHandle)>;

void play(Engine& engine, VoiceHandle loop) {
    require(engine.setPlaybackRate(loop, kRate));
    require(engine.setPlaybackEnabled(loop, true));
}

void playWithEffects(Engine& engine, VoiceHandle loop) {
    play(engine, loop);
    require(engine.setTapeBassBoost(loop, 6.0));
    require(engine.setPostHighpassCutoffHz(loop, 80.0));
    require(engine.setPostLowpassCutoffHz(loop, 6000.0));
    require(engine.setSendReverb(loop, 0.3));
    // This setting belongs to the engine and not to a loop, so the sixteen calls repeat the same
    // value.
    require(engine.setReverbShimmerAmountPercent(50.0));
}

void overdub(Engine& engine, VoiceHandle loop) {
    play(engine, loop);
    // The gain is in place before recording starts, so no block is recorded at another one.
    require(engine.setBufferKeepGain(loop, 0.7));
    require(engine.setRecordEnabled(loop, true));
}

/// The whole engine, from input to output.
class Performance {
public:
    // The block length must not exceed the longest announced to the engine, which also sizes the
    // input and output. It should divide the frames of an iteration, since render() works in whole
    // blocks while the figures divide by exactly 4096.
    explicit Performance(const LoopSetup& setUp, std::uint32_t loopCount = kLoops, std::uint32_t frames = kBlockFrames)
        : blockFrames(frames) {
        // Room for sixteen loops is requested even when fewer are created, so the loop counts are
        // compared on engines initialised alike.
        require(engine.initialize({kSampleRate, kLoops, kLongestBlockFrames}));
        for (unsigned index = 0; index < loopCount; ++index) {
            Tape& tape = tapes.emplace_back(index);
            // The engine receives bare pointers into the tape, which must therefore stay alive as
            // long as the engine uses them.
            const auto loop = engine.createLoop({.bufferLeft = tape.left.data(),
                                                 .bufferRight = tape.right.data(),
                                                 .bufferFrames = kBufferFrames,
                                                 .loopLengthSeconds = tape.lengthSeconds,
                                                 .loopStartSeconds = tape.startSeconds});
            require(loop.status);
            setUp(engine, loop.value);
        }
    }

    void render() {
        for (std::uint32_t done = 0; done < kFramesPerIteration; done += blockFrames)
            require(engine.processBlock({input.data(), input.data(), left.data(), right.data(), blockFrames}));
        // Collecting the events is part of the measured time, and a failure here throws like one
        // in the audio.
        EventRecord events[kLoops];
        require(engine.popEvents(events, kLoops).status);
    }

    std::size_t loopCount() const { return tapes.size(); }

private:
    std::uint32_t blockFrames;
    std::vector<Tape> tapes;
    test::Signal input = test::noise(kLongestBlockFrames, 0.1);
    test::Signal left = test::Signal(kLongestBlockFrames);
    test::Signal right = test::Signal(kLongestBlockFrames);
    // Declared last and so destroyed first, while the tapes it points into still exist.
    Engine engine;
};

/// The same playing loops through the plain model, a block of each in turn.
class PlainPerformance {
public:
    PlainPerformance() {
        for (unsigned index = 0; index < kLoops; ++index) {
            // The reference holds only until the next emplace_back, which may move the tapes, so
            // it is not kept beyond this pass.
            const Tape& tape = tapes.emplace_back(index);
            loops.emplace_back(
                tape.left, tape.right,
                test::PlainLoop::Settings{.loopStart = tape.startSeconds * kSampleRate,
                                          .loopEnd = (tape.startSeconds + tape.lengthSeconds) * kSampleRate,
                                          .rate = kRate});
        }
    }

    void render() {
        for (std::uint32_t done = 0; done < kFramesPerIteration; done += kBlockFrames) {
            std::array<test::PlainLoop::Frame, kBlockFrames> mix{};
            for (test::PlainLoop& loop : loops)
                for (auto& sum : mix)
                    std::ranges::transform(sum, loop.nextFrame(), sum.begin(), std::plus{});
            // Nobody reads the mix, and the compiler could otherwise drop the work behind it.
            benchmark::DoNotOptimize(mix);
        }
    }

    std::size_t loopCount() const { return loops.size(); }

private:
    std::vector<Tape> tapes;
    std::vector<test::PlainLoop> loops;
};

/// Renders the performances in turn, so that all meet the same noise, and gives the processor time of each.
template <typename... Performances>
auto nanosecondsPerLoopFrame(benchmark::State& state, Performances&&... performances) {
    // One total for each performance, in the order of the arguments.
    std::array<double, sizeof...(Performances)> nanoseconds{};
    const auto measure = [](auto& performance) {
        // This clock counts the processor time of the whole process, so waiting for other programs
        // costs nothing, but work on any other thread of this process would count.
        const std::clock_t start = std::clock();
        performance.render();
        return 1e9 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / performance.loopCount();
    };
    for (auto _ : state) {
        // The fold runs from left to right and moves the pointer once per performance, so each
        // total stays with its own performance.
        double* total = nanoseconds.data();
        ((*total++ += measure(performances)), ...);
    }
    // A render of sixteen loops that takes 1310720 ns adds 81920 ns per loop, and dividing by 4096
    // frames leaves 20 ns.
    for (double& total : nanoseconds)
        total /= static_cast<double>(state.iterations()) * kFramesPerIteration;
    return nanoseconds;
}

void enginePlaying(benchmark::State& state) {
    const auto [engine, plain] = nanosecondsPerLoopFrame(state, Performance(play), PlainPerformance());
    report("Engine: 16 loops playing at rate 0.73", engine, kUnit, atMost(25));
    report("Engine: the same through the plain model", plain, kUnit);
    // Both figures come from the same alternating run, so this ratio depends less on the machine
    // than either does: 100 ns against 20 ns gives 5 times.
    report("Engine: speed against the plain model", plain / engine, "times", atLeast(5));
}

void engineEffects(benchmark::State& state) {
    report("Engine: with bass boost, both filters, reverb and shimmer",
           nanosecondsPerLoopFrame(state, Performance(playWithEffects))[0], kUnit, atMost(45));
}

void engineOverdubbing(benchmark::State& state) {
    report("Engine: overdubbing at rate 0.73", nanosecondsPerLoopFrame(state, Performance(overdub))[0], kUnit,
           atMost(55));
}

void engineStopped(benchmark::State& state) {
    // These loops have played, so their tails have had to die away.
    Performance stopped([](Engine& engine, VoiceHandle loop) {
        play(engine, loop);
        // Nothing has been rendered yet, so the loops play through the first render and stop as
        // the second begins.
        require(engine.scheduleSetPlaybackEnabled(loop, false, kFramesPerIteration));
    });
    // Makes 24 renders, about two seconds, of which the first plays and the rest let the sound
    // fade before measuring.
    for (double frames = 0; frames < 2 * kSampleRate; frames += kFramesPerIteration)
        stopped.render();
    // The performance is passed as an lvalue, so the template measures this same faded engine and
    // not a new one.
    report("Engine: stopped and silent", nanosecondsPerLoopFrame(state, stopped)[0], kUnit, atMost(5));
}

void engineNoteHeads(benchmark::State& state) {
    constexpr std::uint8_t kChord[] = {48, 55, 60, 64, 67, 71, 74, 79};
    const auto playChord = [&](Engine& engine, VoiceHandle loop) {
        play(engine, loop);
        for (const std::uint8_t note : kChord)
            require(engine.noteOn(loop, note, 100));
    };
    const auto [with, without] = nanosecondsPerLoopFrame(state, Performance(playChord), Performance(play));
    // The difference is the cost of eight notes on one loop: 60 ns with the chord and 20 ns
    // without make 5 ns for a note.
    report("Engine: a sounding note head", (with - without) / std::size(kChord), "ns/note-frame");
}

void engineLoopCounts(benchmark::State& state) {
    constexpr std::uint32_t kCounts[] = {1, 4, 8, 16};
    const auto costs = nanosecondsPerLoopFrame(state, Performance(play, kCounts[0]), Performance(play, kCounts[1]),
                                               Performance(play, kCounts[2]), Performance(play, kCounts[3]));
    // Multiplying by the count undoes the division by loops and shows the whole engine's cost,
    // including the part that does not grow with the loops.
    for (std::size_t i = 0; i < costs.size(); ++i)
        report("Engine: " + std::to_string(kCounts[i]) + " playing, in all", costs[i] * kCounts[i], "ns/frame");
}

void engineBlockLengths(benchmark::State& state) {
    constexpr std::uint32_t kLengths[] = {32, 128, 512, 1024};
    // The returned performance is constructed in place in the caller, so the engine and the
    // buffers it points to are not moved.
    const auto inBlocksOf = [](std::uint32_t frames) { return Performance(play, kLoops, frames); };
    const auto costs = nanosecondsPerLoopFrame(state, inBlocksOf(kLengths[0]), inBlocksOf(kLengths[1]),
                                               inBlocksOf(kLengths[2]), inBlocksOf(kLengths[3]));
    for (std::size_t i = 0; i < costs.size(); ++i)
        report("Engine: playing in blocks of " + std::to_string(kLengths[i]), costs[i], kUnit);
}

BENCHMARK(enginePlaying)->Iterations(kIterations);
BENCHMARK(engineEffects)->Iterations(kIterations);
BENCHMARK(engineOverdubbing)->Iterations(kIterations);
BENCHMARK(engineStopped)->Iterations(kIterations);
BENCHMARK(engineNoteHeads)->Iterations(kIterations);
BENCHMARK(engineLoopCounts)->Iterations(kIterations);
BENCHMARK(engineBlockLengths)->Iterations(kIterations);

} // namespace
} // namespace vorn::bench
