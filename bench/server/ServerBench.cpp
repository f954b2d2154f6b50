#include "server/RuntimeServer.h"
#include "support/Figures.h"
#include "support/web/WebSocketClient.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace vorn::bench {
namespace {

constexpr int kRuns = 500;

/// From sending a line to its "idle" status. Sent back to back, each line also waits out the worker's rest.
void oneLineRun(benchmark::State& state) {
    zelk::RuntimeServer server({});
    server.start("127.0.0.1", 0);
    test::WebSocketClient client(server.port());

    std::vector<double> roundTripsMs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        client.run("print(1 + 1)");
        roundTripsMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }

    std::ranges::sort(roundTripsMs);
    report("Scripts: round trip of a one-line run, median", roundTripsMs[roundTripsMs.size() / 2], "ms", atMost(3));
}
BENCHMARK(oneLineRun)->Iterations(kRuns);

} // namespace
} // namespace vorn::bench
