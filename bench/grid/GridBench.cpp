/*
 * Measures the grid's work in three situations: drawing an LED frame under full load, taking its
 * step in a block while no key is played, and living briefly in an instance that finds no daemon.
 */
#include "grid/GridSurface.h"
#include "support/Figures.h"
#include "support/ProcessorRig.h"

namespace vorn::bench {
namespace {

constexpr monome::GridSize kSize{16, 16};

/// Four keyboards with ten notes each, sixteen playing loops, and twenty ripples at all stages of their lives.
void gridLedFrame(benchmark::State& state) {
    const juce::ScopedJuceInitialiser_GUI juce;
    test::ProcessorRig rig;
    // The rig brings a loop of its own, which has to go before sixteen new ones fit.
    rig->loops().deleteLoop(rig.loop());
    for (int number = 1; number <= kMaxLoops; ++number) {
        const VoiceHandle loop = rig.addLoopOf(1.0, test::sineSource(440.0));
        rig.play(loop);
        for (int key = 0; key < 10; ++key)
            rig->gate().hold().engine().noteOn(loop, monome::noteOfKey(monome::kPageKeys[key]), 100);
    }
    // Gives the loops and notes some sound, so the envelopes are not read before any audio has
    // run.
    rig.render(0.1);

    monome::LedCanvas canvas(kSize);
    std::vector<float> values;
    int frame = 0;
    const double seconds = secondsPerIteration(state, [&] {
        // A ripple starts on each fifth frame, or every 80 ms at this step, and its place wanders:
        // frame 35 puts it at column 3, row 5.
        if (++frame % 5 == 0)
            canvas.addRipple(frame % kSize.cols, frame / 7 % kSize.rows);
        rig->grid().fillMonomeEnvelopeGrid(kSize.cols, kSize.rows, values);
        canvas.render(values, 0.016f);
    });
    report("Grid: a 16x16 LED frame, 16 loops and 20 ripples", seconds * 1e3, "ms", atMost(0.2));
}

void gridStepWithoutAGrid(benchmark::State& state) {
    const juce::ScopedJuceInitialiser_GUI juce;
    test::ProcessorRig rig;
    // Held across the whole measurement, so taking the gate is not part of the figure.
    const auto hold = rig->gate().hold();
    const double seconds = secondsPerIteration(state, [&] { rig->grid().processBlock(0.0, 0.001); });
    report("Grid: its share of a block while no key is played", seconds * 1e9, "ns");
}

/// The instance is destroyed while its worker is waiting for the daemon, as in a host's plug-in scan.
void gridInstanceWithoutADaemon(benchmark::State& state) {
    const juce::ScopedJuceInitialiser_GUI juce;
    // The pause lies inside the timed part, so at least 1 ms of the figure is sleep.
    const double seconds = secondsPerIteration(state, [] {
        const auto instance = std::make_unique<VORNProcessor>();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    report("Grid: an instance created and destroyed, with no daemon", seconds * 1e3, "ms", atMost(250.0));
}

BENCHMARK(gridLedFrame);
BENCHMARK(gridStepWithoutAGrid);
BENCHMARK(gridInstanceWithoutADaemon)->Iterations(10);

} // namespace
} // namespace vorn::bench
