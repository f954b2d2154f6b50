#include "grid/GridLayout.h"
#include "grid/device/GridTransport.h"
#include "support/Figures.h"
#include "support/ProcessorRig.h"
#include "support/SerialOscStandIn.h"
#include "support/Signals.h"
#include "support/TestHost.h"
#include "support/WaitUntil.h"

#include <ctime>
#include <numeric>
#include <stdexcept>

namespace vorn::bench {
namespace {

using Id = control::ParameterId;
using monome::MenuRow;
using test::ProcessorRig;

constexpr double kMeasuredSeconds = 20.0; // Every loop wraps a few times.
constexpr monome::GridSize kATileForEachLoop{32, 32};

/// Changes a loop's record before the project is saved.
using LoopSetup = void (*)(RuntimeLoopControlState&);

// Does nothing, but its address also tells projectOfSixteenLoops() to leave the shimmer off.
void plain(RuntimeLoopControlState&) {}

void withEffects(RuntimeLoopControlState& loop) {
    loop.params.tapeBassBoost = 6.0;
    loop.params.postHighpassFrequencyHz = 80.0;
    loop.params.postLowpassFrequencyHz = 6000.0;
    loop.params.sendBus1 = 0.3;
}

void withEverything(RuntimeLoopControlState& loop) {
    withEffects(loop);
    // The chord is sent on one MIDI channel and has to reach every loop.
    loop.params.midiChannelMode = kMidiChannelModeAny;
    loop.lfos[Id::Pan] = {true, true, -1.0, 1.0, 3.0};
    loop.lfos[Id::Volume] = {true, true, -24.0, -12.0, 2.0};
    loop.lfos[Id::Rate] = {true, true, 0.5, 1.5, 5.0};
    loop.lfos[Id::PostLowpass] = {true, true, 1000.0, 8000.0, 4.0};
}

/// The loops of the engine's benchmark: six seconds of noise each, in windows of different lengths, at rate 0.73.
juce::MemoryBlock projectOfSixteenLoops(LoopSetup setUp) {
    constexpr double kBufferSeconds = 6.0;
    ProcessorRig rig;
    rig->loops().deleteLoop(rig.loop());
    for (unsigned index = 0; index < kMaxLoops; ++index) {
        // As long as the loop's buffer, since the source below reads it by frame number without a
        // bounds check.
        const test::Signal tape = test::noise(static_cast<std::size_t>(kBufferSeconds * kEngineSampleRate), 0.3, index);
        const VoiceHandle loop = rig.addLoopOf(kBufferSeconds, [&](std::int64_t frame) { return tape[frame]; });
        rig->mailbox().editLoopControlState(loop, [&](RuntimeLoopControlState& state) {
            state.params.loopStartSeconds = 0.5;
            state.params.loopLengthSeconds = 3.0 + 0.1 * index;
            state.params.playbackRate = 0.73;
            state.params.bufferKeepGain = 0.7;
            // Runs last, so a setup can override the values above.
            setUp(state);
        });
    }
    rig.setGlobal(Id::ReverbShimmer, setUp == plain ? 0.0 : 50.0);
    return rig.saveState();
}

/// Not the wall clock: what else the machine is doing is no part of a block's cost.
double threadSeconds() {
    // Counts the calling thread only, so work that the bundle does on other threads is not in the
    // figures.
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + 1e-9 * static_cast<double>(time.tv_nsec);
}

/// The built bundle in a host, played from a grid.
class Performance {
public:
    Performance(const juce::MemoryBlock& project, int frames) : host({.blockFrames = frames}), block(2, frames) {
        host.restoreProcessorState(project);
        // A lit first LED shows that the bundle has found the grid and draws on it, so later
        // presses will have a listener.
        playUntil([&] { return grid.level(0, 0) > 0; });
    }

    /// The next block finds these presses waiting.
    void pressOnEveryLoop(MenuRow row) {
        // Each key goes down and up again, which makes one complete press on every tile.
        for (const monome::GridKey key : keysOf(row))
            for (const bool pressed : {true, false})
                grid.key(key.x, key.y, pressed);
        if (!grid.awaitDelivery())
            throw std::runtime_error("the bundle does not listen to the grid");
    }

    void playUntilEveryLoopShows(MenuRow row, bool lit) {
        const auto shows = [&](auto key) { return (grid.level(key.x, key.y) == monome::kMaxLedLevel) == lit; };
        playUntil([&] { return std::ranges::all_of(keysOf(row), shows); });
    }

    void holdChord(std::initializer_list<int> notes) {
        // The notes wait at the start of the next block. play() clears the buffer after that
        // block, so they are sent once, and with no note-off they stay held.
        for (const int note : notes)
            midi.addEvent(juce::MidiMessage::noteOn(1, note, 0.5f), 0);
    }

    /// The processor time of each block.
    std::vector<double> play(double seconds) {
        // A part of a block left over at the end is dropped.
        std::vector<double> costs(static_cast<std::size_t>(seconds * kEngineSampleRate / block.getNumSamples()));
        for (double& cost : costs) {
            // The block is processed in place, so the output of the last one has to be replaced by
            // fresh input. This copy stays outside the timed part.
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                std::ranges::copy(input, block.getWritePointer(channel));
            const double start = threadSeconds();
            host.plugin().processBlock(block, midi);
            cost = threadSeconds() - start;
            midi.clear();
        }
        return costs;
    }

private:
    static std::vector<monome::GridKey> keysOf(MenuRow row) {
        std::vector<monome::GridKey> keys;
        // The tiles follow one another across the grid's width, and the wanted key is in the first
        // column of each, at the row's own number.
        for (int tile = 0; tile < kMaxLoops; ++tile)
            keys.push_back(monome::tileOrigin(tile, kATileForEachLoop.cols) +
                           monome::TileKey{0, static_cast<int>(row)});
        return keys;
    }

    void playUntil(const std::function<bool()>& condition) {
        // Plays 10 ms before every look, because the bundle takes in presses only as blocks go by.
        // If the condition is not met in time, this throws, so no figure comes from loops in the
        // wrong state.
        if (!test::waitUntil([&] { return play(0.01), condition(); }))
            throw std::runtime_error("the bundle does not obey the grid");
    }

    // The bundle cannot be told of another port.
    test::SerialOscStandIn grid{{.size = kATileForEachLoop, .daemonPort = monome::GridSearch{}.serialOscPort}};
    test::TestHost host;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    // Must stay below the block, whose length it reads when it is initialised.
    const test::Signal input = test::noise(static_cast<std::size_t>(block.getNumSamples()), 0.1);
};

// The list must not be empty, or this divides zero by zero.
double mean(const std::vector<double>& values) {
    return std::reduce(values.begin(), values.end()) / static_cast<double>(values.size());
}

void engineTargetsInTheBundle(benchmark::State& state) {
    constexpr int kBlockFrames = 128;
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto measure = [](const std::string& what, LoopSetup setUp, std::initializer_list<MenuRow> keys,
                            double limit) {
        Performance performance(projectOfSixteenLoops(setUp), kBlockFrames);
        // Each press toggles, so the expected light alternates. Pressing Play twice waits for lit
        // and then for dark, which leaves loops that have played and stopped.
        for (bool lit = false; const MenuRow key : keys) {
            lit = !lit;
            performance.pressOnEveryLoop(key);
            performance.playUntilEveryLoopShows(key, lit);
        }
        // Discarded, so that starting up or dying away does not weigh on the mean.
        performance.play(2.0);
        // A mean block of 51.2 us over 2048 loop-frames is 25 ns.
        report("Bundle: " + what, 1e9 * mean(performance.play(kMeasuredSeconds)) / (kMaxLoops * kBlockFrames),
               "ns/loop-frame", atMost(limit));
    };
    for (auto _ : state) {
        // The four limits equal those of the engine's own benchmarks, so the bundle gets no
        // allowance for what it adds.
        measure("16 loops playing", plain, {MenuRow::Play}, 25);
        measure("with bass boost, both filters, reverb and shimmer", withEffects, {MenuRow::Play}, 45);
        measure("overdubbing", plain, {MenuRow::Record}, 55);
        measure("stopped and silent", plain, {MenuRow::Play, MenuRow::Play}, 5);
    }
}
BENCHMARK(engineTargetsInTheBundle)->Iterations(1);

/// Sixteen loops overdub, each with four notes, four LFOs and every effect, in blocks of 64. The first block starts
/// them all.
std::vector<double> playTheHeaviestCase(int blockFrames) {
    Performance performance(projectOfSixteenLoops(withEverything), blockFrames);
    // The presses and the chord are both waiting when measuring starts, so the costly first block
    // is among the costs.
    performance.pressOnEveryLoop(MenuRow::Record);
    performance.holdChord({48, 55, 64, 71});
    std::vector<double> costs = performance.play(kMeasuredSeconds);
    // Checked only afterwards, because playing blocks to check it earlier would use up that first
    // block unmeasured.
    performance.playUntilEveryLoopShows(MenuRow::Record, true);
    return costs;
}

/// Even a thread's own clock counts interrupts and, in a virtual machine, the host's pauses. Those fall on other blocks
/// in each run, while a block that is slow in itself is slow in all.
void heaviestCase(benchmark::State& state) {
    constexpr int kBlockFrames = 64;
    // Turns seconds into a share of the time a block may take. If the rate were 48000, 64 frames
    // would last 1.33 ms, and a block costing 1 ms would show as 75%.
    constexpr double kPercentPerSecond = 100.0 * kEngineSampleRate / kBlockFrames;
    const juce::ScopedJuceInitialiser_GUI juce;
    std::vector<double> all, quickest;
    for (auto _ : state) {
        const std::vector<double> costs = playTheHeaviestCase(kBlockFrames);
        all.insert(all.end(), costs.begin(), costs.end());
        // The first run is taken whole, as there is nothing yet to compare it with.
        if (quickest.empty())
            quickest = costs;
        // Keeps the best time for each position in the run: 0.9, 0.4 and 0.5 ms leave 0.4 ms. All
        // runs have equally many blocks, so the positions match.
        std::ranges::transform(quickest, costs, quickest.begin(), std::ranges::min);
    }
    const auto reportBlock = [](const std::string& which, double seconds, std::optional<Target> target = {}) {
        report("Bundle: heaviest case, " + which, kPercentPerSecond * seconds, "% of its time", target);
    };
    reportBlock("mean block of 64", mean(all));
    reportBlock("worst block, each at its best of 3 runs", std::ranges::max(quickest), atMost(100));
    // Taken over the blocks of all runs and reported without a limit, since interruptions from
    // outside can decide it.
    reportBlock("worst block, with the machine's noise", std::ranges::max(all));
}
// The label of the worst block names 3 runs, so the two numbers have to change together.
BENCHMARK(heaviestCase)->Iterations(3);

} // namespace
} // namespace vorn::bench
