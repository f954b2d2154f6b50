/*
 * Runs the benchmarks and prints their figures as table rows. While a benchmark runs, its calls to
 * report gather figures in one shared list; once it ends, the reporter prints that list, or a
 * single timing row if it is empty, and clears it. The exit code is 1 for unrecognized arguments
 * or a benchmark that ended in an error, but a missed target only shows in its row.
 */
#include "support/Figures.h"
#include "support/Sandbox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace vorn::bench {
namespace {

struct Figure {
    std::string label;
    double value;
    std::string unit;
    std::optional<Target> target;
};

std::vector<Figure> unprintedFigures;

/// One row, with three significant digits or all the whole ones. scripts/bench prints the heading.
void print(const Figure& figure) {
    const double size = std::abs(figure.value);
    // So 123.4 prints as 123, 45.67 as 45.7, 7.0 as 7 and 0.25 as 0.250.
    const int decimals = size >= 100.0 || size == std::round(size) ? 0 : size >= 10.0 ? 1 : size >= 1.0 ? 2 : 3;
    std::printf("%-64s %10.*f %-14s", figure.label.c_str(), decimals, figure.value, figure.unit.c_str());
    if (const auto& target = figure.target) {
        const bool met = target->isUpperLimit ? figure.value <= target->limit : figure.value >= target->limit;
        std::printf(" %s %-8g %s", target->isUpperLimit ? "<=" : ">=", target->limit, met ? "ok" : "MISSED");
    }
    std::printf("\n");
    // Shows each row as soon as its benchmark ends, even when the output goes to a pipe.
    std::fflush(stdout);
}

class TableReporter final : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        const Run& run = runs.back();
        if (run.error_occurred) {
            std::printf("%-64s FAILED: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
            anyFailed = true;
        } else if (unprintedFigures.empty()) {
            print({run.benchmark_name(), run.GetAdjustedRealTime(), benchmark::GetTimeUnitString(run.time_unit), {}});
        } else {
            std::ranges::for_each(unprintedFigures, print);
        }
        // Figures from a failed run are dropped here too, or they would be printed under the next
        // benchmark.
        unprintedFigures.clear();
    }

    bool anyFailed = false;
};

} // namespace

void report(const std::string& label, double value, const std::string& unit, std::optional<Target> target) {
    std::erase_if(unprintedFigures, [&](const Figure& figure) { return figure.label == label; });
    unprintedFigures.push_back({label, value, unit, target});
}

} // namespace vorn::bench

int main(int argc, char** argv) {
    const vorn::test::Sandbox sandbox;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    vorn::bench::TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.anyFailed ? 1 : 0;
}
