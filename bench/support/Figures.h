#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vorn::bench {

/// What a figure should be.
struct Target {
    double limit;
    bool isUpperLimit;
};

constexpr Target atMost(double limit) {
    return {limit, true};
}

constexpr Target atLeast(double limit) {
    return {limit, false};
}

/// Adds a row to the table that scripts/bench prints. Google Benchmark calls a benchmark several times to find its
/// iteration count, so a later figure replaces an earlier one with the same label. A benchmark that reports nothing
/// is listed with its time per iteration.
void report(const std::string& label, double value, const std::string& unit, std::optional<Target> target = {});

template <typename Work>
double secondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Runs the benchmark's loop over `work`, and returns the mean wall-clock time of an iteration.
template <typename Work>
double secondsPerIteration(benchmark::State& state, Work&& work) {
    const double seconds = secondsOf([&] {
        for (auto _ : state)
            work();
    });
    return seconds / static_cast<double>(state.iterations());
}

inline double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

} // namespace vorn::bench
