/*
 * Runs the host against a simulated serialosc grid: a started host must light LEDs and log key
 * presses, and losing the grid or the host must release held keys. The host works in the
 * background, so the tests wait for an LED level, a log line or a request before they go on. The
 * frame timing and poll failure rules are checked apart from that, with computed times and no
 * waiting.
 */
#include "grid/device/JuceMonomeHost.h"

#include "grid/KeyLog.h"
#include "grid/device/WorkerTiming.h"
#include "support/LogCapture.h"
#include "support/SerialOscStandIn.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace {

using namespace std::chrono_literals;

void lightLastKey(int, int, std::vector<float>& values) {
    values.back() = 1.0f;
}

// The host is declared last so that it is destroyed first: its key handler points into the log.
struct GridHost : testing::Test {
    LogCapture lines;
    KeyLog log;
    SerialOscStandIn grid{{.size = {16, 8}}};
    std::optional<JuceMonomeHost> host{std::in_place, log.handler(), lightLastKey};

    bool startsShowing() {
        host->start();
        return waitUntil([&] { return grid.level(15, 7) == 15; });
    }
};

TEST_F(GridHost, ReleasesHeldKeysWhenTheGridIsUnplugged) {
    ASSERT_TRUE(startsShowing());
    EXPECT_EQ(host->getRtConnectionState().size(), (monome::GridSize{16, 8}));
    EXPECT_TRUE(lines.contains("[monome] using serialosc serialosc:m0000001 (16x8)"));

    // Column 16 is outside a 16x8 grid, so this press must not reach the log.
    grid.key(16, 0, true);
    grid.key(3, 2, true);
    grid.unplug();
    ASSERT_TRUE(waitUntil([&] { return lines.contains("[monome] disconnected"); }));
    // The grid sent no release for (3, 2); the host adds it when the connection ends.
    EXPECT_EQ(log.keys(), (Keys{{3, 2, true}, {3, 2, false}}));
    EXPECT_TRUE(host->getConnectionState().reported);
    EXPECT_FALSE(host->getConnectionState().connected || host->getRtConnectionState().connected);
}

TEST_F(GridHost, LeavesTheGridDarkAndFreeForTheInstanceThatWaited) {
    ASSERT_TRUE(startsShowing());
    JuceMonomeHost second({}, {});
    // Starting a host that already runs must not claim the ownership a second time.
    host->start();
    second.start();
    EXPECT_FALSE(second.getConnectionState().reported);
    EXPECT_EQ(lines.count("runtime owner claimed"), 1);
    EXPECT_EQ(lines.count("already owned by another processor instance"), 1);

    grid.key(1, 1, true);
    ASSERT_TRUE(waitUntil([&] { return !log.keys().empty(); }));
    host.reset();
    EXPECT_EQ(log.keys(), (Keys{{1, 1, true}, {1, 1, false}}));
    EXPECT_TRUE(waitUntil([&] { return grid.level(15, 7) == 0; }));

    // The waiting instance gets the grid by calling start again after the owner is gone.
    second.start();
    EXPECT_TRUE(waitUntil([&] { return second.getConnectionState().connected; }));
}

TEST(GridHostStop, EndsAConnectionAttemptWithoutWaitingForItsTimeout) {
    const LogCapture lines;
    const SerialOscStandIn grid({.size = {0, 0}});
    {
        JuceMonomeHost host({}, {});
        host.start();
        ASSERT_TRUE(waitUntil([&] { return grid.receivedCount("/sys/info") > 0; }));
    }
    // Sitting the handshake out takes eight requests.
    EXPECT_LT(grid.receivedCount("/sys/info"), 8);
    EXPECT_FALSE(lines.contains("timed out"));
}

TEST(FrameSchedule, CatchesUpAShortDelayAndForgetsALongOne) {
    const monome::WorkerClock::time_point start;
    // Frames are 16 ms apart. At 66 ms those of 16, 32, 48 and 64 are due, and the next is 14 ms
    // away at 80. At 216 ms one frame is drawn and the schedule restarts from now.
    for (const auto& [late, frames, nextInMs] : {std::tuple{0ms, 1, 16}, {50ms, 4, 14}, {200ms, 1, 16}}) {
        monome::FrameSchedule schedule(start);
        const auto now = start + 16ms + late;
        int rendered = 0;
        for (; schedule.isDue(now); ++rendered)
            schedule.beginFrame(now);
        EXPECT_EQ(rendered, frames) << late.count();
        EXPECT_EQ(schedule.millisecondsUntilDue(now), nextInMs) << late.count();
    }
}

TEST(PollFailures, GiveUpOnlyAfterThreeThatSpanAQuarterOfASecond) {
    const auto givesUp = [](std::initializer_list<int> timesMs) {
        monome::PollFailures failures;
        return std::ranges::any_of(timesMs,
                                   [&](int ms) { return failures.add(monome::WorkerClock::time_point(ms * 1ms)); });
    };
    // Two failures are too few however far apart, and 100 to 349 spans just 249 ms.
    EXPECT_FALSE(givesUp({0, 5000}));
    EXPECT_FALSE(givesUp({100, 200, 300, 349}));
    EXPECT_TRUE(givesUp({100, 101, 350}));
}

} // namespace
} // namespace vorn::test
