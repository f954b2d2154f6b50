/*
 * Measures the conversion between a host's sample rate and the engine's, as load and as latency,
 * for two host rates. A lambda that merely writes a constant takes the engine's place, so nearly
 * all the time is the adapter's.
 */
#include "processor/HostRateAdapter.h"
#include "support/Figures.h"

#include <algorithm>
#include <vector>

namespace {

void hostRateConversion(benchmark::State& state) {
    constexpr int kBlockFrames = 256;
    const auto rate = static_cast<double>(state.range(0));
    vorn::HostRateAdapter adapter;
    // Must come before process(), as it tells the adapter the host's rate.
    adapter.prepare(rate);
    std::vector<float> left(kBlockFrames, 0.25f), right(left);

    const double seconds = vorn::bench::secondsPerIteration(state, [&] {
        adapter.process(std::array{left.data(), right.data()}, kBlockFrames, [](const auto& slice) {
            for (double* channel : slice.output)
                std::fill_n(channel, slice.frames, 0.25);
        });
    });

    const auto label = "Callback: host at " + std::to_string(state.range(0)) + " Hz, ";
    // At 44100 Hz, 256 frames last 5.8 ms, so 0.058 ms of work is 1% of a core.
    vorn::bench::report(label + "rate conversion", 100.0 * seconds * rate / kBlockFrames, "% of a core");
    vorn::bench::report(label + "latency", 1000.0 * adapter.latencyHostFrames() / rate, "ms", vorn::bench::atMost(2.0));
}

BENCHMARK(hostRateConversion)->Arg(44100)->Arg(96000);

} // namespace
